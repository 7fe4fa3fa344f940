# The bolt page of the hole wizard (window 185): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the title,
# 6 the separator, 7 the page number; 8 the head style (menu 321) with its text 9, 10 the bolt
# size (menu 324) with its text 11; 12 to 15 the spot, drill, chamfer and counterbore steps; 16
# the counterbore diameter, 18 the chamfer width, 20 its outer diameter, 22 the counterbore depth,
# 24 the hole diameter, 26 its depth, 37 the point depth (17 to 27 odd and 38: their frames); 28
# the chamfer angle, 39 the tip angle with its text 40; 30 to 33 the frames shown in place of
# hidden counterbore and chamfer items; 34 the table dialog, 35 the check; 42 and 43 which depth
# is given; 44 the picture; 29, 36, 41 labels.

resource 'DLOG' (16007, "Bolt") {
	{80, 80, 436, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16007,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16007, "Bolt") {
	{	/* array DITLarray: 44 elements */
		/* [1] */
		{326, 250, 346, 320},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{326, 400, 346, 470},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{326, 325, 346, 395},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{326, 175, 346, 245},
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
		{60, 120, 78, 290},
		UserItem {
			enabled
		},
		/* [9] */
		{60, 10, 76, 115},
		UserItem {
			disabled
		},
		/* [10] */
		{82, 120, 100, 230},
		UserItem {
			enabled
		},
		/* [11] */
		{82, 10, 98, 115},
		UserItem {
			disabled
		},
		/* [12] */
		{60, 300, 76, 470},
		CheckBox {
			enabled,
			"Spot drill"
		},
		/* [13] */
		{80, 300, 96, 470},
		CheckBox {
			enabled,
			"Drill"
		},
		/* [14] */
		{100, 300, 116, 470},
		CheckBox {
			enabled,
			"Chamfer"
		},
		/* [15] */
		{120, 300, 136, 470},
		CheckBox {
			enabled,
			"Counterbore"
		},
		/* [16] */
		{106, 120, 122, 200},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{104, 118, 124, 202},
		UserItem {
			disabled
		},
		/* [18] */
		{128, 120, 144, 200},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{126, 118, 146, 202},
		UserItem {
			disabled
		},
		/* [20] */
		{150, 120, 166, 200},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{148, 118, 168, 202},
		UserItem {
			disabled
		},
		/* [22] */
		{172, 120, 188, 200},
		EditText {
			enabled,
			"0"
		},
		/* [23] */
		{170, 118, 190, 202},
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
		{282, 120, 300, 200},
		UserItem {
			enabled
		},
		/* [29] */
		{282, 10, 298, 115},
		StaticText {
			disabled,
			"Chamfer angle"
		},
		/* [30] */
		{104, 118, 124, 202},
		UserItem {
			disabled
		},
		/* [31] */
		{126, 118, 146, 202},
		UserItem {
			disabled
		},
		/* [32] */
		{148, 118, 168, 202},
		UserItem {
			disabled
		},
		/* [33] */
		{170, 118, 190, 202},
		UserItem {
			disabled
		},
		/* [34] */
		{146, 300, 166, 380},
		Button {
			enabled,
			"Table"
		},
		/* [35] */
		{146, 385, 166, 465},
		Button {
			enabled,
			"Check"
		},
		/* [36] */
		{106, 10, 234, 115},
		StaticText {
			disabled,
			"Sizes"
		},
		/* [37] */
		{260, 120, 276, 200},
		EditText {
			enabled,
			"0"
		},
		/* [38] */
		{258, 118, 278, 202},
		UserItem {
			disabled
		},
		/* [39] */
		{304, 120, 320, 200},
		UserItem {
			enabled
		},
		/* [40] */
		{304, 10, 320, 115},
		UserItem {
			disabled
		},
		/* [41] */
		{238, 10, 254, 115},
		StaticText {
			disabled,
			"Drill depth"
		},
		/* [42] */
		{238, 120, 254, 210},
		RadioButton {
			enabled,
			"Full diameter"
		},
		/* [43] */
		{238, 212, 254, 300},
		RadioButton {
			enabled,
			"Point"
		},
		/* [44] */
		{176, 300, 306, 470},
		UserItem {
			disabled
		}
	}
};
