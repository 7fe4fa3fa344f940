resource 'MENU' (13, "Windows") {
	13,
	textMenuProc,
	allEnabled,
	enabled,
	"Windows",
	{	/* array: 13 elements */
		/* [1] */
		"Close All", noIcon, noKey, noMark, plain,
		/* [2] */
		"Restore All", noIcon, noKey, noMark, plain,
		/* [3] */
		"Collapse All", noIcon, noKey, noMark, plain,
		/* [4] */
		"-", noIcon, noKey, noMark, plain,
		/* [5] */
		"Workgroups", noIcon, noKey, noMark, plain,
		/* [6] */
		"Tool Summary", noIcon, noKey, noMark, plain,
		/* [7] */
		"Summary", noIcon, noKey, noMark, plain,
		/* [8] */
		"-", noIcon, noKey, noMark, plain,
		/* [9] */
		"Tool Manager", noIcon, noKey, noMark, plain,
		/* [10] */
		"Process Manager", noIcon, noKey, noMark, plain,
		/* [11] */
		"Operation Manager", noIcon, noKey, noMark, plain,
		/* [12] */
		"-", noIcon, noKey, noMark, plain,
		/* [13] */
		"Arrange", noIcon, hierarchicalMenu, "\0xD2", plain
	}
};

resource 'MENU' (210, "Window") {
	210,
	textMenuProc,
	allEnabled,
	enabled,
	"Window",
	{	/* array: 5 elements */
		/* [1] */
		"Arrange Windows", noIcon, noKey, noMark, plain,
		/* [2] */
		"-", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Park All Windows", noIcon, noKey, noMark, plain,
		/* [5] */
		"Close All Windows", noIcon, noKey, noMark, plain
	}
};
