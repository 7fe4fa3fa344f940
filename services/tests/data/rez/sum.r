resource 'SUMF' (5, "Mill") {
	{	/* array: 2 elements */
		/* [1] */
		3,
		"Tool\0x20#",
		"Tool #",
		60, 4, 0, 4, 0,
		1,
		"x",
		/* [2] */
		7,
		"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLLL",
		"Feed",
		80,
		8,
		2,
		9,
		3,
		0,
		""
	}
};
