resource 'MENU' (37, "Machining") {
	37,
	textMenuProc,
	allEnabled,
	enabled,
	"Machining",
	{	/* array: 4 elements */
		/* [1] */
		"Save Process File...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Load Process File...", noIcon, noKey, noMark, plain,
		/* [3] */
		"Rebuild Process Menus", noIcon, noKey, noMark, plain,
		/* [4] */
		"-", noIcon, noKey, noMark, plain
	}
};
