resource 'MENU' (3, "Edit") {
	3,
	textMenuProc,
	allEnabled,
	enabled,
	"Edit",
	{	/* array: 22 elements */
		/* [1] */
		"Undo", noIcon, "Z", noMark, plain,
		/* [2] */
		"Redo", noIcon, "Y", noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Cut", noIcon, "X", noMark, plain,
		/* [5] */
		"Copy", noIcon, "C", noMark, plain,
		/* [6] */
		"Paste", noIcon, "V", noMark, plain,
		/* [7] */
		"Clear Selection", noIcon, noKey, noMark, plain,
		/* [8] */
		"-", noIcon, noKey, noMark, plain,
		/* [9] */
		"Select All", noIcon, "A", noMark, plain,
		/* [10] */
		"Invert Selection", noIcon, noKey, noMark, plain,
		/* [11] */
		"Delete Selected", noIcon, noKey, noMark, plain,
		/* [12] */
		"-", noIcon, noKey, noMark, plain,
		/* [13] */
		"Select", noIcon, hierarchicalMenu, "\0xC8", plain,
		/* [14] */
		"Deselect", noIcon, hierarchicalMenu, "\0xC9", plain,
		/* [15] */
		"-", noIcon, noKey, noMark, plain,
		/* [16] */
		"Insert Row", noIcon, noKey, noMark, plain,
		/* [17] */
		"Delete Row", noIcon, noKey, noMark, plain,
		/* [18] */
		"Flip Row", noIcon, noKey, noMark, plain,
		/* [19] */
		"Renumber Rows", noIcon, noKey, noMark, plain,
		/* [20] */
		"-", noIcon, noKey, noMark, plain,
		/* [21] */
		"Regenerate All Operations", noIcon, "R", noMark, plain,
		/* [22] */
		"Feature Colours...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (3) {
	{	/* array: 23 elements */
		/* [1] */
		16,
		/* [2] */
		141,
		/* [3] */
		30033,
		/* [4] */
		17,
		/* [5] */
		18,
		/* [6] */
		19,
		/* [7] */
		21,
		/* [8] */
		30038,
		/* [9] */
		20,
		/* [10] */
		98,
		/* [11] */
		30041,
		/* [12] */
		30042,
		/* [13] */
		30043,
		/* [14] */
		30044,
		/* [15] */
		30045,
		/* [16] */
		22,
		/* [17] */
		23,
		/* [18] */
		75,
		/* [19] */
		78,
		/* [20] */
		30050,
		/* [21] */
		73,
		/* [22] */
		145,
		/* [23] */
		0
	}
};
