resource 'MENU' (13, "Windows") {
	13,
	textMenuProc,
	allEnabled,
	enabled,
	"Windows",
	{	/* array: 11 elements */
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
		"Operation Manager", noIcon, noKey, noMark, plain
	}
};
