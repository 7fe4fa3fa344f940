resource 'MENU' (131, "File") {
	131,
	textMenuProc,
	0x7FFFFFFD,
	enabled,
	"File",
	{	/* array: 6 elements */
		/* [1] */
		"New", noIcon, "N", noMark, plain,
		/* [2] */
		"Open, Save", 3, noKey, check, plain,
		/* [3] */
		"Recent", noIcon, hierarchicalMenu, "\0x85", plain,
		/* [4] */
		"Tools", noIcon, hierarchicalMenu, "A", plain,
		/* [5] */
		"Preferences", noIcon, ",", noMark, plain,
		/* [6] */
		"-", noIcon, noKey, noMark, plain
	}
};
