resource 'MENU' (2, "File") {
	2,
	textMenuProc,
	allEnabled,
	enabled,
	"File",
	{	/* array: 27 elements */
		/* [1] */
		"New...", noIcon, "N", noMark, plain,
		/* [2] */
		"Open...", noIcon, "O", noMark, plain,
		/* [3] */
		"Open Recent", noIcon, hierarchicalMenu, "\0xD1", plain,
		/* [4] */
		"Close", noIcon, "W", noMark, plain,
		/* [5] */
		"-", noIcon, noKey, noMark, plain,
		/* [6] */
		"Save", noIcon, "S", noMark, plain,
		/* [7] */
		"Save As...", noIcon, noKey, noMark, plain,
		/* [8] */
		"Save a Copy...", noIcon, noKey, noMark, plain,
		/* [9] */
		"Save as Template...", noIcon, noKey, noMark, plain,
		/* [10] */
		"Save as Older Version", noIcon, hierarchicalMenu, "\0x33", plain,
		/* [11] */
		"Create File Package...", noIcon, noKey, noMark, plain,
		/* [12] */
		"-", noIcon, noKey, noMark, plain,
		/* [13] */
		"Import...", noIcon, "I", noMark, plain,
		/* [14] */
		"Export...", noIcon, "E", noMark, plain,
		/* [15] */
		"Text Export", noIcon, hierarchicalMenu, "\0x14", plain,
		/* [16] */
		"Intermediate Tooling", noIcon, hierarchicalMenu, "\0x40", plain,
		/* [17] */
		"-", noIcon, noKey, noMark, plain,
		/* [18] */
		"Page Setup...", noIcon, noKey, noMark, plain,
		/* [19] */
		"Print Setup Sheet...", noIcon, noKey, noMark, plain,
		/* [20] */
		"Print", noIcon, hierarchicalMenu, "\0x13", plain,
		/* [21] */
		"-", noIcon, noKey, noMark, plain,
		/* [22] */
		"Material Database...", noIcon, noKey, noMark, plain,
		/* [23] */
		"Communications...", noIcon, noKey, noMark, plain,
		/* [24] */
		"Preferences", noIcon, hierarchicalMenu, "\0x10", plain,
		/* [25] */
		"Plug-in Settings...", noIcon, noKey, noMark, plain,
		/* [26] */
		"-", noIcon, noKey, noMark, plain,
		/* [27] */
		"Exit", noIcon, "Q", noMark, plain
	}
};

resource 'MEFU' (2) {
	{	/* array: 28 elements */
		/* [1] */
		3,
		/* [2] */
		4,
		/* [3] */
		34,
		/* [4] */
		5,
		/* [5] */
		30025,
		/* [6] */
		7,
		/* [7] */
		8,
		/* [8] */
		9,
		/* [9] */
		142,
		/* [10] */
		30030,
		/* [11] */
		150,
		/* [12] */
		30032,
		/* [13] */
		11,
		/* [14] */
		12,
		/* [15] */
		30035,
		/* [16] */
		30036,
		/* [17] */
		30037,
		/* [18] */
		13,
		/* [19] */
		14,
		/* [20] */
		30040,
		/* [21] */
		30041,
		/* [22] */
		10,
		/* [23] */
		76,
		/* [24] */
		30044,
		/* [25] */
		140,
		/* [26] */
		30046,
		/* [27] */
		15,
		/* [28] */
		0
	}
};
