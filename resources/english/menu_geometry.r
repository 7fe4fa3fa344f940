resource 'MENU' (5, "Geometry") {
	5,
	textMenuProc,
	allEnabled,
	enabled,
	"Geometry",
	{	/* array: 26 elements */
		/* [1] */
		"Duplicate", noIcon, "D", noMark, plain,
		/* [2] */
		"Transform...", noIcon, "T", noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Wrap", noIcon, noKey, noMark, plain,
		/* [5] */
		"Force Direction", noIcon, noKey, noMark, plain,
		/* [6] */
		"Mirror", noIcon, noKey, noMark, plain,
		/* [7] */
		"Rotate", noIcon, noKey, noMark, plain,
		/* [8] */
		"Scale", noIcon, noKey, noMark, plain,
		/* [9] */
		"Translate", noIcon, noKey, noMark, plain,
		/* [10] */
		"Absolute Rotate...", noIcon, noKey, noMark, plain,
		/* [11] */
		"Absolute Translate...", noIcon, noKey, noMark, plain,
		/* [12] */
		"-", noIcon, noKey, noMark, plain,
		/* [13] */
		"Reverse Direction", noIcon, noKey, noMark, plain,
		/* [14] */
		"Convert to Current CS", noIcon, noKey, noMark, plain,
		/* [15] */
		"Assign to Current CS", noIcon, noKey, noMark, plain,
		/* [16] */
		"Unwrap from Cylinder", noIcon, noKey, noMark, plain,
		/* [17] */
		"Wrap onto Cylinder", noIcon, noKey, noMark, plain,
		/* [18] */
		"-", noIcon, noKey, noMark, plain,
		/* [19] */
		"Stock Setup...", noIcon, noKey, noMark, plain,
		/* [20] */
		"Spline Segments...", noIcon, noKey, noMark, plain,
		/* [21] */
		"Edit Operation...", noIcon, noKey, noMark, plain,
		/* [22] */
		"Chain Options...", noIcon, noKey, noMark, plain,
		/* [23] */
		"Geometry Options...", noIcon, noKey, noMark, plain,
		/* [24] */
		"Invert Solids", noIcon, noKey, noMark, plain,
		/* [25] */
		"Toggle Line Flag", noIcon, noKey, noMark, plain,
		/* [26] */
		"Mark Geometry", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (5) {
	{	/* array: 27 elements */
		/* [1] */
		53,
		/* [2] */
		54,
		/* [3] */
		30053,
		/* [4] */
		30054,
		/* [5] */
		56,
		/* [6] */
		57,
		/* [7] */
		58,
		/* [8] */
		59,
		/* [9] */
		60,
		/* [10] */
		129,
		/* [11] */
		130,
		/* [12] */
		30062,
		/* [13] */
		61,
		/* [14] */
		62,
		/* [15] */
		63,
		/* [16] */
		114,
		/* [17] */
		115,
		/* [18] */
		30068,
		/* [19] */
		64,
		/* [20] */
		96,
		/* [21] */
		65,
		/* [22] */
		71,
		/* [23] */
		94,
		/* [24] */
		92,
		/* [25] */
		109,
		/* [26] */
		117,
		/* [27] */
		0
	}
};
