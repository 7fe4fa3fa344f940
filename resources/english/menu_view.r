resource 'MENU' (4, "View") {
	4,
	textMenuProc,
	allEnabled,
	enabled,
	"View",
	{	/* array: 26 elements */
		/* [1] */
		"Top", noIcon, noKey, noMark, plain,
		/* [2] */
		"Front", noIcon, noKey, noMark, plain,
		/* [3] */
		"Right", noIcon, noKey, noMark, plain,
		/* [4] */
		"Isometric", noIcon, noKey, noMark, plain,
		/* [5] */
		"Normal to Coordinate System", noIcon, noKey, noMark, plain,
		/* [6] */
		"-", noIcon, noKey, noMark, plain,
		/* [7] */
		"Zoom to Fit", noIcon, "F", noMark, plain,
		/* [8] */
		"Restore View", noIcon, noKey, noMark, plain,
		/* [9] */
		"Zoom In", noIcon, "+", noMark, plain,
		/* [10] */
		"Zoom Out", noIcon, "-", noMark, plain,
		/* [11] */
		"Shrink Wrap", noIcon, noKey, noMark, plain,
		/* [12] */
		"Geometry Extents", noIcon, noKey, noMark, plain,
		/* [13] */
		"-", noIcon, noKey, noMark, plain,
		/* [14] */
		"Show Axes", noIcon, noKey, check, plain,
		/* [15] */
		"Show Points", noIcon, noKey, noMark, plain,
		/* [16] */
		"Show Coordinate Systems", noIcon, noKey, noMark, plain,
		/* [17] */
		"Display Options Bar", noIcon, noKey, noMark, plain,
		/* [18] */
		"Rendered View", noIcon, noKey, noMark, plain,
		/* [19] */
		"Redraw", noIcon, noKey, noMark, plain,
		/* [20] */
		"-", noIcon, noKey, noMark, plain,
		/* [21] */
		"Mouse Position", noIcon, noKey, noMark, plain,
		/* [22] */
		"Annotations", noIcon, noKey, noMark, plain,
		/* [23] */
		"Show Toolpaths", noIcon, noKey, noMark, plain,
		/* [24] */
		"Show Stock", noIcon, noKey, noMark, plain,
		/* [25] */
		"View Along Tool Axis", noIcon, noKey, noMark, plain,
		/* [26] */
		"Palettes", noIcon, hierarchicalMenu, "\0xD0", plain
	}
};

resource 'MEFU' (4) {
	{	/* array: 27 elements */
		/* [1] */
		37,
		/* [2] */
		38,
		/* [3] */
		39,
		/* [4] */
		40,
		/* [5] */
		41,
		/* [6] */
		30046,
		/* [7] */
		42,
		/* [8] */
		44,
		/* [9] */
		45,
		/* [10] */
		46,
		/* [11] */
		147,
		/* [12] */
		52,
		/* [13] */
		30053,
		/* [14] */
		47,
		/* [15] */
		48,
		/* [16] */
		50,
		/* [17] */
		51,
		/* [18] */
		79,
		/* [19] */
		43,
		/* [20] */
		30060,
		/* [21] */
		105,
		/* [22] */
		112,
		/* [23] */
		118,
		/* [24] */
		152,
		/* [25] */
		151,
		/* [26] */
		30066,
		/* [27] */
		0
	}
};
