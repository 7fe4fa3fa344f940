resource 'MENU' (128, "Solids") {
	128,
	textMenuProc,
	allEnabled,
	enabled,
	"Solids",
	{	/* array: 5 elements */
		/* [1] */
		"Rebuild Solids...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Automatic Rebuild", noIcon, noKey, check, plain,
		/* [3] */
		"Solid History...", noIcon, noKey, noMark, plain,
		/* [4] */
		"-", noIcon, noKey, noMark, plain,
		/* [5] */
		"Diagnostics", noIcon, hierarchicalMenu, "\0x8A", plain
	}
};
