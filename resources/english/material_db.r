resource 'STR#' (8, "Material database comments") {
	{	/* array StringArray: 26 elements */
		/* [1] */
		"No comment",
		/* [2] */
		"Tap",
		/* [3] */
		"R",
		/* [4] */
		"Bore",
		/* [5] */
		"Ream",
		/* [6] */
		"T",
		/* [7] */
		"Face mill",
		/* [8] */
		"AX",
		/* [9] */
		"Pocket",
		/* [10] */
		"DP",
		/* [11] */
		"Contour",
		/* [12] */
		"Drill",
		/* [13] */
		"Saw",
		/* [14] */
		"Center drill",
		/* [15] */
		"",
		/* [16] */
		"",
		/* [17] */
		"",
		/* [18] */
		"",
		/* [19] */
		"",
		/* [20] */
		"The tool of this process is not suited to any cutting data of the material.",
		/* [21] */
		"Turn",
		/* [22] */
		"DC",
		/* [23] */
		"Groove",
		/* [24] */
		"DC",
		/* [25] */
		"Thread",
		/* [26] */
		"D "
	}
};

resource 'STR#' (11, "Default material entry") {
	{	/* array StringArray: 10 elements */
		/* [1] */
		"Aluminium",
		/* [2] */
		"6061",
		/* [3] */
		"150 BHN",
		/* [4] */
		"",
		/* [5] */
		" 4",
		/* [6] */
		".100000",
		/* [7] */
		" 1",
		/* [8] */
		".50000",
		/* [9] */
		"800",
		/* [10] */
		".0040"
	}
};

resource 'STR#' (90, "Cutting data operation kinds") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"CENTER DRILL",
		/* [2] */
		"SAW",
		/* [3] */
		"DRILL",
		/* [4] */
		"CONTOUR",
		/* [5] */
		"POCKET",
		/* [6] */
		"FACE MILL",
		/* [7] */
		"REAM",
		/* [8] */
		"BORE",
		/* [9] */
		"TAP",
		/* [10] */
		"TURN",
		/* [11] */
		"GROOVE",
		/* [12] */
		"THREAD"
	}
};

resource 'STR#' (91, "Tool materials") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"HSS",
		/* [2] */
		"COBALT HSS",
		/* [3] */
		"CARBIDE",
		/* [4] */
		"COATED CARBIDE",
		/* [5] */
		"CARBIDE INSERT",
		/* [6] */
		"CERMET",
		/* [7] */
		"CERAMIC",
		/* [8] */
		"CBN",
		/* [9] */
		"PCD",
		/* [10] */
		"DIAMOND COATED",
		/* [11] */
		"POWDER HSS",
		/* [12] */
		"OTHER"
	}
};

resource 'MENU' (11, "Tool materials") {
	11,
	textMenuProc,
	allEnabled,
	enabled,
	"Tool material",
	{	/* array: 12 elements */
		/* [1] */
		"HSS", noIcon, noKey, noMark, plain,
		/* [2] */
		"Cobalt HSS", noIcon, noKey, noMark, plain,
		/* [3] */
		"Carbide", noIcon, noKey, noMark, plain,
		/* [4] */
		"Coated carbide", noIcon, noKey, noMark, plain,
		/* [5] */
		"Carbide insert", noIcon, noKey, noMark, plain,
		/* [6] */
		"Cermet", noIcon, noKey, noMark, plain,
		/* [7] */
		"Ceramic", noIcon, noKey, noMark, plain,
		/* [8] */
		"CBN", noIcon, noKey, noMark, plain,
		/* [9] */
		"PCD", noIcon, noKey, noMark, plain,
		/* [10] */
		"Diamond coated", noIcon, noKey, noMark, plain,
		/* [11] */
		"Powder HSS", noIcon, noKey, noMark, plain,
		/* [12] */
		"Other", noIcon, noKey, noMark, plain
	}
};

# The material editor's pop-ups: a row's kind (item 7) and its tool material (item 15).
resource 'MENU' (17, "Material editor kinds") {
	17,
	textMenuProc,
	allEnabled,
	enabled,
	"Kind",
	{	/* array: 12 elements */
		/* [1] */
		"Center drill", noIcon, noKey, noMark, plain,
		/* [2] */
		"Saw", noIcon, noKey, noMark, plain,
		/* [3] */
		"Drill", noIcon, noKey, noMark, plain,
		/* [4] */
		"Contour", noIcon, noKey, noMark, plain,
		/* [5] */
		"Pocket", noIcon, noKey, noMark, plain,
		/* [6] */
		"Face mill", noIcon, noKey, noMark, plain,
		/* [7] */
		"Ream", noIcon, noKey, noMark, plain,
		/* [8] */
		"Bore", noIcon, noKey, noMark, plain,
		/* [9] */
		"Tap", noIcon, noKey, noMark, plain,
		/* [10] */
		"Turn", noIcon, noKey, noMark, plain,
		/* [11] */
		"Groove", noIcon, noKey, noMark, plain,
		/* [12] */
		"Thread", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (35, "Material editor tool materials") {
	35,
	textMenuProc,
	allEnabled,
	enabled,
	"Tool material",
	{	/* array: 12 elements */
		/* [1] */
		"HSS", noIcon, noKey, noMark, plain,
		/* [2] */
		"Cobalt HSS", noIcon, noKey, noMark, plain,
		/* [3] */
		"Carbide", noIcon, noKey, noMark, plain,
		/* [4] */
		"Coated carbide", noIcon, noKey, noMark, plain,
		/* [5] */
		"Carbide insert", noIcon, noKey, noMark, plain,
		/* [6] */
		"Cermet", noIcon, noKey, noMark, plain,
		/* [7] */
		"Ceramic", noIcon, noKey, noMark, plain,
		/* [8] */
		"CBN", noIcon, noKey, noMark, plain,
		/* [9] */
		"PCD", noIcon, noKey, noMark, plain,
		/* [10] */
		"Diamond coated", noIcon, noKey, noMark, plain,
		/* [11] */
		"Powder HSS", noIcon, noKey, noMark, plain,
		/* [12] */
		"Other", noIcon, noKey, noMark, plain
	}
};

resource 'SUMF' (8, "Cutting data columns") {
	{	/* array: 8 elements */
		/* [1] */
		0,
		"Operation",
		"Operation",
		90, 12, 12, 12, 12,
		1,
		"",
		/* [2] */
		1,
		"Hardness",
		"Hardness",
		70, 11, 11, 11, 11,
		1,
		"",
		/* [3] */
		2,
		"Label",
		"Label",
		60, 9, 9, 9, 9,
		1,
		"",
		/* [4] */
		3,
		"Depth",
		"Depth",
		60, 6, 3, 6, 2,
		1,
		"",
		/* [5] */
		4,
		"Tool",
		"Tool",
		90, 14, 14, 14, 14,
		1,
		"",
		/* [6] */
		5,
		"Dia (in)",
		"Dia (mm)",
		55, 6, 4, 6, 2,
		1,
		"",
		/* [7] */
		6,
		"SFM",
		"m/min",
		50, 5, 0, 5, 0,
		1,
		"",
		/* [8] */
		7,
		"Chip (in)",
		"Chip (mm)",
		60, 6, 4, 6, 3,
		1,
		""
	}
};
