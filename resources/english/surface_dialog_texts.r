resource 'MENU' (41, "Surface entry modes") {
	41,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Entry",
	{	/* array: 2 elements */
		/* [1] */
		"Plunge", noIcon, noKey, noMark, plain,
		/* [2] */
		"User plunge", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (43, "Surfacing methods") {
	43,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Method",
	{	/* array: 6 elements */
		/* [1] */
		"Lace", noIcon, noKey, noMark, plain,
		/* [2] */
		"Two-curve flow", noIcon, noKey, noMark, plain,
		/* [3] */
		"Flow", noIcon, noKey, noMark, plain,
		/* [4] */
		"Intersection along", noIcon, noKey, noMark, plain,
		/* [5] */
		"Intersection both", noIcon, noKey, noMark, plain,
		/* [6] */
		"Intersection across", noIcon, noKey, noMark, plain
	}
};
