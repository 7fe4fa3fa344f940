# The drill page of the hole wizard (window 182): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the title,
# 6 the separator, 7 the page number; 8 to 10 the spot, drill and chamfer steps; 11 the chamfer's
# outer diameter, 13 its width, 15 the depth to the full diameter, 17 to the point, 19 the hole
# diameter (12, 14, 16, 18, 20 their frames); 21 the tip angle with its text 22, 23 the chamfer
# angle; 25 the check; 28 and 29 which depth is given; 30 the picture; 24, 26, 27 labels.

resource 'DLOG' (16005, "Drill hole") {
	{80, 80, 406, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16005,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16005, "Drill hole") {
	{	/* array DITLarray: 30 elements */
		/* [1] */
		{296, 250, 316, 320},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{296, 400, 316, 470},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{296, 325, 316, 395},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{296, 175, 316, 245},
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
		{60, 300, 76, 470},
		CheckBox {
			enabled,
			"Spot drill"
		},
		/* [9] */
		{80, 300, 96, 470},
		CheckBox {
			enabled,
			"Drill"
		},
		/* [10] */
		{100, 300, 116, 470},
		CheckBox {
			enabled,
			"Chamfer"
		},
		/* [11] */
		{112, 120, 128, 200},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{110, 118, 130, 202},
		UserItem {
			disabled
		},
		/* [13] */
		{88, 120, 104, 200},
		EditText {
			enabled,
			"0"
		},
		/* [14] */
		{86, 118, 106, 202},
		UserItem {
			disabled
		},
		/* [15] */
		{140, 120, 156, 200},
		EditText {
			enabled,
			"0"
		},
		/* [16] */
		{138, 118, 158, 202},
		UserItem {
			disabled
		},
		/* [17] */
		{164, 120, 180, 200},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{162, 118, 182, 202},
		UserItem {
			disabled
		},
		/* [19] */
		{60, 120, 76, 200},
		EditText {
			enabled,
			"0"
		},
		/* [20] */
		{58, 118, 78, 202},
		UserItem {
			disabled
		},
		/* [21] */
		{194, 120, 212, 200},
		UserItem {
			enabled
		},
		/* [22] */
		{194, 10, 212, 115},
		UserItem {
			disabled
		},
		/* [23] */
		{220, 120, 238, 200},
		UserItem {
			enabled
		},
		/* [24] */
		{60, 10, 76, 115},
		StaticText {
			disabled,
			"Hole diameter"
		},
		/* [25] */
		{124, 300, 144, 380},
		Button {
			enabled,
			"Check"
		},
		/* [26] */
		{88, 10, 104, 115},
		StaticText {
			disabled,
			"Chamfer width"
		},
		/* [27] */
		{112, 10, 128, 115},
		StaticText {
			disabled,
			"Outer diameter"
		},
		/* [28] */
		{140, 10, 156, 115},
		RadioButton {
			enabled,
			"Full depth"
		},
		/* [29] */
		{164, 10, 180, 115},
		RadioButton {
			enabled,
			"Point depth"
		},
		/* [30] */
		{150, 300, 286, 470},
		UserItem {
			disabled
		}
	}
};
