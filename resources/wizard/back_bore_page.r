# The back-bore page of the hole wizard (window 189): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the
# title, 6 the separator, 7 the page number; 8 the pre-hole diameter, 10 the through depth, 12 the
# bore diameter, 14 its depth, 16 the bottom clearance (9 to 17 odd: their frames); 18 the picture,
# 19 the passes, 20 the labels; 21 to 25 the spot, drill and back-bore steps; 26 the check.

resource 'DLOG' (16011, "Back bore") {
	{80, 80, 406, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16011,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16011, "Back bore") {
	{	/* array DITLarray: 26 elements */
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
		{60, 120, 76, 200},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{58, 118, 78, 202},
		UserItem {
			disabled
		},
		/* [10] */
		{86, 120, 102, 200},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{84, 118, 104, 202},
		UserItem {
			disabled
		},
		/* [12] */
		{112, 120, 128, 200},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{110, 118, 130, 202},
		UserItem {
			disabled
		},
		/* [14] */
		{138, 120, 154, 200},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{136, 118, 156, 202},
		UserItem {
			disabled
		},
		/* [16] */
		{164, 120, 180, 200},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{162, 118, 182, 202},
		UserItem {
			disabled
		},
		/* [18] */
		{180, 300, 286, 470},
		UserItem {
			disabled
		},
		/* [19] */
		{190, 120, 208, 200},
		UserItem {
			enabled
		},
		/* [20] */
		{60, 10, 210, 115},
		StaticText {
			disabled,
			"Pre-hole, through depth, bore diameter, bore depth, clearance, passes"
		},
		/* [21] */
		{60, 300, 76, 470},
		CheckBox {
			enabled,
			"Spot drill"
		},
		/* [22] */
		{80, 300, 96, 470},
		CheckBox {
			enabled,
			"Drill"
		},
		/* [23] */
		{100, 300, 116, 470},
		CheckBox {
			enabled,
			"Rough back bore"
		},
		/* [24] */
		{120, 300, 136, 470},
		CheckBox {
			enabled,
			"Finish back bore"
		},
		/* [25] */
		{140, 300, 156, 470},
		CheckBox {
			enabled,
			"Back chamfer"
		},
		/* [26] */
		{222, 120, 242, 200},
		Button {
			enabled,
			"Check"
		}
	}
};
