# The spot-face page of the hole wizard (window 186): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the
# title, 6 the separator, 7 the page number; 8 to 11 the spot, drill, chamfer and spot-face steps;
# 12 the chamfer's outer diameter, 14 its width, 16 the depth, 18 the face diameter (13, 15, 17,
# 19 their frames); 20 the picture, 21 the chamfer angle, 22 the labels, 23 the check.

resource 'DLOG' (16008, "Spot face") {
	{80, 80, 406, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16008,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16008, "Spot face") {
	{	/* array DITLarray: 23 elements */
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
		{120, 300, 136, 470},
		CheckBox {
			enabled,
			"Spot face"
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
		{88, 120, 104, 200},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{86, 118, 106, 202},
		UserItem {
			disabled
		},
		/* [16] */
		{140, 120, 156, 200},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{138, 118, 158, 202},
		UserItem {
			disabled
		},
		/* [18] */
		{60, 120, 76, 200},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{58, 118, 78, 202},
		UserItem {
			disabled
		},
		/* [20] */
		{160, 300, 286, 470},
		UserItem {
			disabled
		},
		/* [21] */
		{170, 120, 188, 200},
		UserItem {
			enabled
		},
		/* [22] */
		{60, 10, 190, 115},
		StaticText {
			disabled,
			"Face diameter, chamfer width, outer diameter, depth, angle"
		},
		/* [23] */
		{140, 216, 160, 296},
		Button {
			enabled,
			"Check"
		}
	}
};
