resource 'pltt' (180) {
	{	/* array ColorInfo: 2 elements */
		/* [1] */
		65535, 32768, 0, 2, 7, 9, 11,
		/* [2] */
		1, 2, 3, 4, 5
	}
};
