resource 'MENU' (16, "Preferences") {
	16,
	textMenuProc,
	allEnabled,
	enabled,
	"Preferences",
	{	/* array: 11 elements */
		/* [1] */
		"Communications...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Fonts Folder...", noIcon, noKey, noMark, plain,
		/* [3] */
		"Machine Preferences...", noIcon, noKey, noMark, plain,
		/* [4] */
		"Display...", noIcon, noKey, noMark, plain,
		/* [5] */
		"Part Defaults...", noIcon, noKey, noMark, plain,
		/* [6] */
		"General...", noIcon, noKey, noMark, plain,
		/* [7] */
		"Units...", noIcon, noKey, noMark, plain,
		/* [8] */
		"Graphics...", noIcon, noKey, noMark, plain,
		/* [9] */
		"File Input and Output...", noIcon, noKey, noMark, plain,
		/* [10] */
		"Digitizer Calibration...", noIcon, noKey, noMark, plain,
		/* [11] */
		"Selection...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (16) {
	{	/* array: 12 elements */
		/* [1] */
		33,
		/* [2] */
		84,
		/* [3] */
		74,
		/* [4] */
		85,
		/* [5] */
		77,
		/* [6] */
		35,
		/* [7] */
		36,
		/* [8] */
		80,
		/* [9] */
		107,
		/* [10] */
		113,
		/* [11] */
		134,
		/* [12] */
		0
	}
};

resource 'MENU' (51, "Save as Older Version") {
	51,
	textMenuProc,
	allEnabled,
	enabled,
	"Save as Older Version",
	{	/* array: 2 elements */
		/* [1] */
		"Version 5...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Version 4...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (51) {
	{	/* array: 3 elements */
		/* [1] */
		143,
		/* [2] */
		144,
		/* [3] */
		0
	}
};

resource 'MENU' (20, "Text Export") {
	20,
	textMenuProc,
	allEnabled,
	enabled,
	"Text Export",
	{	/* array: 4 elements */
		/* [1] */
		"Workgroups...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Operations...", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Part Report...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (20) {
	{	/* array: 5 elements */
		/* [1] */
		30201,
		/* [2] */
		30202,
		/* [3] */
		30203,
		/* [4] */
		30204,
		/* [5] */
		0
	}
};

resource 'MENU' (19, "Print") {
	19,
	textMenuProc,
	allEnabled,
	enabled,
	"Print",
	{	/* array: 4 elements */
		/* [1] */
		"Workgroup List", noIcon, noKey, noMark, plain,
		/* [2] */
		"Operation List", noIcon, noKey, noMark, plain,
		/* [3] */
		"Post Output", noIcon, noKey, noMark, plain,
		/* [4] */
		"Geometry", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (19) {
	{	/* array: 5 elements */
		/* [1] */
		30191,
		/* [2] */
		30192,
		/* [3] */
		30193,
		/* [4] */
		30194,
		/* [5] */
		0
	}
};

resource 'MENU' (64, "Intermediate Tooling") {
	64,
	textMenuProc,
	allEnabled,
	enabled,
	"Intermediate Tooling",
	{	/* array: 4 elements */
		/* [1] */
		"Create Intermediate Tools", noIcon, noKey, noMark, plain,
		/* [2] */
		"Update Intermediate Tools", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Remove Intermediate Tools", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (64) {
	{	/* array: 5 elements */
		/* [1] */
		30641,
		/* [2] */
		30642,
		/* [3] */
		30643,
		/* [4] */
		30644,
		/* [5] */
		0
	}
};

resource 'MENU' (200, "Select") {
	200,
	textMenuProc,
	allEnabled,
	enabled,
	"Select",
	{	/* array: 26 elements */
		/* [1] */
		"Select All", noIcon, noKey, noMark, plain,
		/* [2] */
		"Select by Picking", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Points", noIcon, hierarchicalMenu, "\0xCA", plain,
		/* [5] */
		"Lines", noIcon, hierarchicalMenu, "\0xCB", plain,
		/* [6] */
		"Circles", noIcon, hierarchicalMenu, "\0xCC", plain,
		/* [7] */
		"-", noIcon, noKey, noMark, plain,
		/* [8] */
		"Solid Bodies", noIcon, noKey, noMark, plain,
		/* [9] */
		"Solid Faces", noIcon, noKey, noMark, plain,
		/* [10] */
		"Solid Edges", noIcon, noKey, noMark, plain,
		/* [11] */
		"All Solids", noIcon, noKey, noMark, plain,
		/* [12] */
		"Shown Solids", noIcon, noKey, noMark, plain,
		/* [13] */
		"Solid Entities", noIcon, noKey, noMark, plain,
		/* [14] */
		"-", noIcon, noKey, noMark, plain,
		/* [15] */
		"Splines", noIcon, noKey, noMark, plain,
		/* [16] */
		"Text", noIcon, noKey, noMark, plain,
		/* [17] */
		"Dimensions", noIcon, noKey, noMark, plain,
		/* [18] */
		"-", noIcon, noKey, noMark, plain,
		/* [19] */
		"By Depth...", noIcon, noKey, noMark, plain,
		/* [20] */
		"By Reference...", noIcon, noKey, noMark, plain,
		/* [21] */
		"By Name...", noIcon, noKey, noMark, plain,
		/* [22] */
		"By Comment...", noIcon, noKey, noMark, plain,
		/* [23] */
		"By Body ID...", noIcon, noKey, noMark, plain,
		/* [24] */
		"-", noIcon, noKey, noMark, plain,
		/* [25] */
		"Profiler Markers", noIcon, noKey, noMark, plain,
		/* [26] */
		"Path Markers", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (200) {
	{	/* array: 27 elements */
		/* [1] */
		31,
		/* [2] */
		32,
		/* [3] */
		32003,
		/* [4] */
		32004,
		/* [5] */
		32005,
		/* [6] */
		32006,
		/* [7] */
		32007,
		/* [8] */
		93,
		/* [9] */
		95,
		/* [10] */
		108,
		/* [11] */
		103,
		/* [12] */
		104,
		/* [13] */
		133,
		/* [14] */
		32014,
		/* [15] */
		97,
		/* [16] */
		110,
		/* [17] */
		111,
		/* [18] */
		32018,
		/* [19] */
		99,
		/* [20] */
		100,
		/* [21] */
		101,
		/* [22] */
		128,
		/* [23] */
		148,
		/* [24] */
		32024,
		/* [25] */
		131,
		/* [26] */
		132,
		/* [27] */
		0
	}
};

resource 'MENU' (201, "Deselect") {
	201,
	textMenuProc,
	allEnabled,
	enabled,
	"Deselect",
	{	/* array: 26 elements */
		/* [1] */
		"Deselect All", noIcon, noKey, noMark, plain,
		/* [2] */
		"Deselect by Picking", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Points", noIcon, hierarchicalMenu, "\0xCD", plain,
		/* [5] */
		"Lines", noIcon, hierarchicalMenu, "\0xCE", plain,
		/* [6] */
		"Circles", noIcon, hierarchicalMenu, "\0xCF", plain,
		/* [7] */
		"-", noIcon, noKey, noMark, plain,
		/* [8] */
		"Solid Bodies", noIcon, noKey, noMark, plain,
		/* [9] */
		"Solid Faces", noIcon, noKey, noMark, plain,
		/* [10] */
		"Solid Edges", noIcon, noKey, noMark, plain,
		/* [11] */
		"All Solids", noIcon, noKey, noMark, plain,
		/* [12] */
		"Shown Solids", noIcon, noKey, noMark, plain,
		/* [13] */
		"Solid Entities", noIcon, noKey, noMark, plain,
		/* [14] */
		"-", noIcon, noKey, noMark, plain,
		/* [15] */
		"Splines", noIcon, noKey, noMark, plain,
		/* [16] */
		"Text", noIcon, noKey, noMark, plain,
		/* [17] */
		"Dimensions", noIcon, noKey, noMark, plain,
		/* [18] */
		"-", noIcon, noKey, noMark, plain,
		/* [19] */
		"By Depth...", noIcon, noKey, noMark, plain,
		/* [20] */
		"By Reference...", noIcon, noKey, noMark, plain,
		/* [21] */
		"By Name...", noIcon, noKey, noMark, plain,
		/* [22] */
		"By Comment...", noIcon, noKey, noMark, plain,
		/* [23] */
		"By Body ID...", noIcon, noKey, noMark, plain,
		/* [24] */
		"-", noIcon, noKey, noMark, plain,
		/* [25] */
		"Profiler Markers", noIcon, noKey, noMark, plain,
		/* [26] */
		"Path Markers", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (201) {
	{	/* array: 27 elements */
		/* [1] */
		31,
		/* [2] */
		32,
		/* [3] */
		32013,
		/* [4] */
		32014,
		/* [5] */
		32015,
		/* [6] */
		32016,
		/* [7] */
		32017,
		/* [8] */
		93,
		/* [9] */
		95,
		/* [10] */
		108,
		/* [11] */
		103,
		/* [12] */
		104,
		/* [13] */
		133,
		/* [14] */
		32024,
		/* [15] */
		97,
		/* [16] */
		110,
		/* [17] */
		111,
		/* [18] */
		32028,
		/* [19] */
		99,
		/* [20] */
		100,
		/* [21] */
		101,
		/* [22] */
		128,
		/* [23] */
		148,
		/* [24] */
		32034,
		/* [25] */
		131,
		/* [26] */
		132,
		/* [27] */
		0
	}
};

resource 'MENU' (202, "Points") {
	202,
	textMenuProc,
	allEnabled,
	enabled,
	"Points",
	{	/* array: 3 elements */
		/* [1] */
		"All Points", noIcon, noKey, noMark, plain,
		/* [2] */
		"Construction Points", noIcon, noKey, noMark, plain,
		/* [3] */
		"Drill Points", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (202) {
	{	/* array: 4 elements */
		/* [1] */
		24,
		/* [2] */
		29,
		/* [3] */
		30,
		/* [4] */
		0
	}
};

resource 'MENU' (203, "Lines") {
	203,
	textMenuProc,
	allEnabled,
	enabled,
	"Lines",
	{	/* array: 3 elements */
		/* [1] */
		"All Lines", noIcon, noKey, noMark, plain,
		/* [2] */
		"Horizontal Lines", noIcon, noKey, noMark, plain,
		/* [3] */
		"Vertical Lines", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (203) {
	{	/* array: 4 elements */
		/* [1] */
		25,
		/* [2] */
		27,
		/* [3] */
		28,
		/* [4] */
		0
	}
};

resource 'MENU' (204, "Circles") {
	204,
	textMenuProc,
	allEnabled,
	enabled,
	"Circles",
	{	/* array: 3 elements */
		/* [1] */
		"All Circles", noIcon, noKey, noMark, plain,
		/* [2] */
		"By Size...", noIcon, noKey, noMark, plain,
		/* [3] */
		"By Diameter Range...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (204) {
	{	/* array: 4 elements */
		/* [1] */
		26,
		/* [2] */
		72,
		/* [3] */
		116,
		/* [4] */
		0
	}
};

resource 'MENU' (205, "Points") {
	205,
	textMenuProc,
	allEnabled,
	enabled,
	"Points",
	{	/* array: 3 elements */
		/* [1] */
		"All Points", noIcon, noKey, noMark, plain,
		/* [2] */
		"Construction Points", noIcon, noKey, noMark, plain,
		/* [3] */
		"Drill Points", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (205) {
	{	/* array: 4 elements */
		/* [1] */
		24,
		/* [2] */
		29,
		/* [3] */
		30,
		/* [4] */
		0
	}
};

resource 'MENU' (206, "Lines") {
	206,
	textMenuProc,
	allEnabled,
	enabled,
	"Lines",
	{	/* array: 3 elements */
		/* [1] */
		"All Lines", noIcon, noKey, noMark, plain,
		/* [2] */
		"Horizontal Lines", noIcon, noKey, noMark, plain,
		/* [3] */
		"Vertical Lines", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (206) {
	{	/* array: 4 elements */
		/* [1] */
		25,
		/* [2] */
		27,
		/* [3] */
		28,
		/* [4] */
		0
	}
};

resource 'MENU' (207, "Circles") {
	207,
	textMenuProc,
	allEnabled,
	enabled,
	"Circles",
	{	/* array: 3 elements */
		/* [1] */
		"All Circles", noIcon, noKey, noMark, plain,
		/* [2] */
		"By Size...", noIcon, noKey, noMark, plain,
		/* [3] */
		"By Diameter Range...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (207) {
	{	/* array: 4 elements */
		/* [1] */
		26,
		/* [2] */
		72,
		/* [3] */
		116,
		/* [4] */
		0
	}
};

resource 'MENU' (138, "Diagnostics") {
	138,
	textMenuProc,
	allEnabled,
	enabled,
	"Diagnostics",
	{	/* array: 18 elements */
		/* [1] */
		"Check Bodies", noIcon, noKey, noMark, plain,
		/* [2] */
		"Check Faces", noIcon, noKey, noMark, plain,
		/* [3] */
		"Surface Report", noIcon, noKey, noMark, plain,
		/* [4] */
		"Repair Solids", noIcon, noKey, noMark, plain,
		/* [5] */
		"Simplify Solids", noIcon, noKey, noMark, plain,
		/* [6] */
		"Verbose Checks", noIcon, noKey, noMark, plain,
		/* [7] */
		"-", noIcon, noKey, noMark, plain,
		/* [8] */
		"Face Report", noIcon, noKey, noMark, plain,
		/* [9] */
		"Edge Report", noIcon, noKey, noMark, plain,
		/* [10] */
		"Test Toolpath Against Solids", noIcon, noKey, noMark, plain,
		/* [11] */
		"Test Stored Paths", noIcon, noKey, noMark, plain,
		/* [12] */
		"Test Toolpath Offset", noIcon, noKey, noMark, plain,
		/* [13] */
		"Write Stock Test File...", noIcon, noKey, noMark, plain,
		/* [14] */
		"Write Operation Data", noIcon, noKey, noMark, plain,
		/* [15] */
		"Write Spreadsheet Dump", noIcon, noKey, noMark, plain,
		/* [16] */
		"-", noIcon, noKey, noMark, plain,
		/* [17] */
		"Check Solids for Rebuild", noIcon, noKey, noMark, plain,
		/* [18] */
		"Debug Values...", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (208, "Palettes") {
	208,
	textMenuProc,
	allEnabled,
	enabled,
	"Palettes",
	{	/* array: 4 elements */
		/* [1] */
		"Actions", noIcon, noKey, noMark, plain,
		/* [2] */
		"Machining", noIcon, noKey, noMark, plain,
		/* [3] */
		"Tiles", noIcon, noKey, noMark, plain,
		/* [4] */
		"Views", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (209, "Open Recent") {
	209,
	textMenuProc,
	allEnabled,
	enabled,
	"Open Recent",
	{	/* array: 0 elements */
	}
};
