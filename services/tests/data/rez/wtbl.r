resource 'WTBL' (0) {
	{	/* array: 2 elements */
		/* [1] */
		128,
		8364,
		/* [2] */
		-1,
		65535
	}
};
