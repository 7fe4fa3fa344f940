resource 'MEFU' (131) {
	{	/* array: 3 elements */
		/* [1] */
		1001,
		/* [2] */
		-1,
		/* [3] */
		100000
	}
};
