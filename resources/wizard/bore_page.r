# The blind-bore page of the hole wizard (window 187): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the
# title, 6 the separator, 7 the page number; 8 the chamfer's outer diameter, 10 its width, 12 the
# pre-drill's point depth, 14 its full-diameter depth, 16 the bore depth, 18 the bore diameter, 20
# the pre-hole diameter (9 to 21 odd: their frames); 22 the picture, 23 the passes, 25 the chamfer
# angle, 27 the tip angle with its text 28, 24 and 26 labels; 29 to 37 the steps; 38 the check.

resource 'DLOG' (16009, "Blind bore") {
	{80, 80, 426, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16009,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16009, "Blind bore") {
	{	/* array DITLarray: 38 elements */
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
		{126, 120, 142, 200},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{124, 118, 144, 202},
		UserItem {
			disabled
		},
		/* [10] */
		{104, 120, 120, 200},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{102, 118, 122, 202},
		UserItem {
			disabled
		},
		/* [12] */
		{192, 120, 208, 200},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{190, 118, 210, 202},
		UserItem {
			disabled
		},
		/* [14] */
		{170, 120, 186, 200},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{168, 118, 188, 202},
		UserItem {
			disabled
		},
		/* [16] */
		{82, 120, 98, 200},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{80, 118, 100, 202},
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
		{148, 120, 164, 200},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{146, 118, 166, 202},
		UserItem {
			disabled
		},
		/* [22] */
		{236, 216, 306, 296},
		UserItem {
			disabled
		},
		/* [23] */
		{214, 120, 232, 200},
		UserItem {
			enabled
		},
		/* [24] */
		{60, 10, 250, 115},
		StaticText {
			disabled,
			"Bore diameter, bore depth, chamfer width, outer diameter, pre-hole, pre-drill depth, point depth, passes"
		},
		/* [25] */
		{238, 120, 256, 200},
		UserItem {
			enabled
		},
		/* [26] */
		{262, 10, 278, 115},
		StaticText {
			disabled,
			"Chamfer angle"
		},
		/* [27] */
		{284, 120, 302, 200},
		UserItem {
			enabled
		},
		/* [28] */
		{284, 10, 302, 115},
		UserItem {
			disabled
		},
		/* [29] */
		{60, 300, 76, 470},
		CheckBox {
			enabled,
			"Spot drill"
		},
		/* [30] */
		{78, 300, 94, 470},
		CheckBox {
			enabled,
			"Drill"
		},
		/* [31] */
		{96, 300, 112, 470},
		CheckBox {
			enabled,
			"Rough bore"
		},
		/* [32] */
		{114, 300, 130, 470},
		CheckBox {
			enabled,
			"Finish bore"
		},
		/* [33] */
		{132, 300, 148, 470},
		CheckBox {
			enabled,
			"Rough mill"
		},
		/* [34] */
		{150, 300, 166, 470},
		CheckBox {
			enabled,
			"Chamfer mill"
		},
		/* [35] */
		{168, 300, 184, 470},
		CheckBox {
			enabled,
			"Countersink"
		},
		/* [36] */
		{186, 300, 202, 470},
		CheckBox {
			enabled,
			"Semi-finish bore"
		},
		/* [37] */
		{204, 300, 220, 470},
		CheckBox {
			enabled,
			"Finish mill"
		},
		/* [38] */
		{236, 390, 256, 470},
		Button {
			enabled,
			"Check"
		}
	}
};
