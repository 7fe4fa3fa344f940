# The through-bore page of the hole wizard (window 188): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the
# title, 6 the separator, 7 the page number; 8 the chamfer's outer diameter, 10 its width, 12 the
# through depth, 14 the pre-hole diameter, 16 the bore diameter, 18 the bottom clearance (9 to 19
# odd: their frames); 20 the picture, 21 the chamfer angle, 23 the passes, 22 and 24 labels; 25 to
# 33 the spot, drill and bore steps; 34 the check.

resource 'DLOG' (16010, "Through bore") {
	{80, 80, 406, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16010,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16010, "Through bore") {
	{	/* array DITLarray: 34 elements */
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
		{108, 120, 124, 200},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{106, 118, 126, 202},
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
		{156, 120, 172, 200},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{154, 118, 174, 202},
		UserItem {
			disabled
		},
		/* [14] */
		{132, 120, 148, 200},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{130, 118, 150, 202},
		UserItem {
			disabled
		},
		/* [16] */
		{60, 120, 76, 200},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{58, 118, 78, 202},
		UserItem {
			disabled
		},
		/* [18] */
		{180, 120, 196, 200},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{178, 118, 198, 202},
		UserItem {
			disabled
		},
		/* [20] */
		{216, 216, 286, 296},
		UserItem {
			disabled
		},
		/* [21] */
		{204, 120, 222, 200},
		UserItem {
			enabled
		},
		/* [22] */
		{60, 10, 230, 115},
		StaticText {
			disabled,
			"Bore diameter, chamfer width, outer diameter, pre-hole, through depth, clearance, chamfer angle"
		},
		/* [23] */
		{228, 120, 246, 200},
		UserItem {
			enabled
		},
		/* [24] */
		{250, 10, 266, 200},
		StaticText {
			disabled,
			"Passes"
		},
		/* [25] */
		{60, 300, 76, 470},
		CheckBox {
			enabled,
			"Spot drill"
		},
		/* [26] */
		{78, 300, 94, 470},
		CheckBox {
			enabled,
			"Drill"
		},
		/* [27] */
		{96, 300, 112, 470},
		CheckBox {
			enabled,
			"Rough bore"
		},
		/* [28] */
		{114, 300, 130, 470},
		CheckBox {
			enabled,
			"Finish bore"
		},
		/* [29] */
		{132, 300, 148, 470},
		CheckBox {
			enabled,
			"Rough mill"
		},
		/* [30] */
		{150, 300, 166, 470},
		CheckBox {
			enabled,
			"Chamfer mill"
		},
		/* [31] */
		{168, 300, 184, 470},
		CheckBox {
			enabled,
			"Countersink"
		},
		/* [32] */
		{186, 300, 202, 470},
		CheckBox {
			enabled,
			"Semi-finish bore"
		},
		/* [33] */
		{204, 300, 220, 470},
		CheckBox {
			enabled,
			"Finish mill"
		},
		/* [34] */
		{230, 300, 250, 380},
		Button {
			enabled,
			"Check"
		}
	}
};
