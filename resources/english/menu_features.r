resource 'MENU' (320, "Features") {
	320,
	textMenuProc,
	allEnabled,
	enabled,
	"Features",
	{	/* array: 5 elements */
		/* [1] */
		"Find Holes...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Hole Recognition...", noIcon, noKey, noMark, plain,
		/* [3] */
		"Hole Wizard...", noIcon, noKey, noMark, plain,
		/* [4] */
		"Hole Attributes...", noIcon, noKey, noMark, plain,
		/* [5] */
		"Hole Colours...", noIcon, noKey, noMark, plain
	}
};
