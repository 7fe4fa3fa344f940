# The tap page of the hole wizard (window 183): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the title,
# 6 the separator, 7 the page number; 8 the thread size (menu 324) with its text 9; 10 the pitch
# with its unit labels 12 (metric) and 35 (inch); 13 to 16 the spot, drill, chamfer and tap steps,
# 17 rigid tapping; 18 the major diameter, 20 the chamfer width, 22 the thread depth, 24 the
# drill's depth to the full diameter, 26 to the point, 28 the tap drill (11 to 29 odd: their
# frames); 30 the tip angle with its text 31, 32 the chamfer angle; 34 the table dialog, 36 the
# check; 39 and 40 which drill depth is given; 41 the picture; 33, 37, 38 labels. Menu 324 holds
# the sizes of the thread and bolt tables (filled by the pages), menu 321 the bolt head styles.

resource 'DLOG' (16002, "Tap") {
	{80, 80, 426, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16002,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16002, "Tap") {
	{	/* array DITLarray: 41 elements */
		/* [1] */
		{316, 250, 336, 320},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{316, 400, 336, 470},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{316, 325, 336, 395},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{316, 175, 336, 245},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 420},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 470},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 428, 38, 468},
		UserItem {
			disabled
		},
		/* [8] */
		{60, 120, 78, 230},
		UserItem {
			enabled
		},
		/* [9] */
		{60, 10, 76, 115},
		UserItem {
			disabled
		},
		/* [10] */
		{84, 120, 100, 200},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{82, 118, 102, 202},
		UserItem {
			disabled
		},
		/* [12] */
		{84, 205, 100, 240},
		StaticText {
			disabled,
			"mm"
		},
		/* [13] */
		{60, 300, 76, 470},
		CheckBox {
			enabled,
			"Spot drill"
		},
		/* [14] */
		{80, 300, 96, 470},
		CheckBox {
			enabled,
			"Drill"
		},
		/* [15] */
		{100, 300, 116, 470},
		CheckBox {
			enabled,
			"Chamfer"
		},
		/* [16] */
		{120, 300, 136, 470},
		CheckBox {
			enabled,
			"Tap"
		},
		/* [17] */
		{140, 316, 156, 470},
		CheckBox {
			enabled,
			"Rigid tapping"
		},
		/* [18] */
		{106, 120, 122, 200},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{104, 118, 124, 202},
		UserItem {
			disabled
		},
		/* [20] */
		{128, 120, 144, 200},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{126, 118, 146, 202},
		UserItem {
			disabled
		},
		/* [22] */
		{150, 120, 166, 200},
		EditText {
			enabled,
			"0"
		},
		/* [23] */
		{148, 118, 168, 202},
		UserItem {
			disabled
		},
		/* [24] */
		{194, 120, 210, 200},
		EditText {
			enabled,
			"0"
		},
		/* [25] */
		{192, 118, 212, 202},
		UserItem {
			disabled
		},
		/* [26] */
		{216, 120, 232, 200},
		EditText {
			enabled,
			"0"
		},
		/* [27] */
		{214, 118, 234, 202},
		UserItem {
			disabled
		},
		/* [28] */
		{172, 120, 188, 200},
		EditText {
			enabled,
			"0"
		},
		/* [29] */
		{170, 118, 190, 202},
		UserItem {
			disabled
		},
		/* [30] */
		{258, 120, 276, 200},
		UserItem {
			enabled
		},
		/* [31] */
		{258, 10, 276, 115},
		UserItem {
			disabled
		},
		/* [32] */
		{282, 120, 300, 200},
		UserItem {
			enabled
		},
		/* [33] */
		{282, 10, 298, 115},
		StaticText {
			disabled,
			"Chamfer angle"
		},
		/* [34] */
		{166, 300, 186, 380},
		Button {
			enabled,
			"Table"
		},
		/* [35] */
		{84, 205, 100, 240},
		StaticText {
			disabled,
			"TPI"
		},
		/* [36] */
		{166, 385, 186, 465},
		Button {
			enabled,
			"Check"
		},
		/* [37] */
		{84, 10, 250, 115},
		StaticText {
			disabled,
			"Sizes"
		},
		/* [38] */
		{236, 10, 252, 115},
		StaticText {
			disabled,
			"Drill depth"
		},
		/* [39] */
		{236, 120, 252, 210},
		RadioButton {
			enabled,
			"Full diameter"
		},
		/* [40] */
		{236, 212, 252, 300},
		RadioButton {
			enabled,
			"Point"
		},
		/* [41] */
		{196, 300, 306, 470},
		UserItem {
			disabled
		}
	}
};

resource 'MENU' (324, "Table sizes") {
	324,
	textMenuProc,
	allEnabled,
	enabled,
	"Size",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (321, "Bolt head styles") {
	321,
	textMenuProc,
	allEnabled,
	enabled,
	"Head Style",
	{	/* array: 7 elements */
		/* [1] */
		"Socket head, counterbore and chamfer", noIcon, noKey, noMark, plain,
		/* [2] */
		"Flat head, chamfer only", noIcon, noKey, noMark, plain,
		/* [3] */
		"Plain hole", noIcon, noKey, noMark, plain,
		/* [4] */
		"Counterbore only", noIcon, noKey, noMark, plain,
		/* [5] */
		"Counterbore, no chamfer", noIcon, noKey, noMark, plain,
		/* [6] */
		"Hex head counterbore", noIcon, noKey, noMark, plain,
		/* [7] */
		"Countersunk, chamfer to the row's diameter", noIcon, noKey, noMark, plain
	}
};

# The hole pictures of the tap page (drill depth to the full diameter, to the point) and of the
# bolt page (the same), drawn by hole_pictures/make_hole_pictures.py.
resource 'PICT' (18229) {
	"hole_pictures/tap_full.png"
};

resource 'PICT' (18329) {
	"hole_pictures/tap_point.png"
};

resource 'PICT' (18622) {
	"hole_pictures/bolt_full.png"
};

resource 'PICT' (18722) {
	"hole_pictures/bolt_point.png"
};
