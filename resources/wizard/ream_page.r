# The ream page of the hole wizard (window 184): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the title,
# 6 the separator, 7 the page number; 8 to 12 the spot, drill, chamfer, ream and pre-drill steps;
# 13 the chamfer's outer diameter, 15 its width, 17 the ream depth, 19 the pre-drill's depth to the
# full diameter, 21 to the point, 23 the ream diameter, 25 the pre-drill diameter (14 to 26 even:
# their frames); 27 the tip angle with its text 28, 29 the chamfer angle; 31 the check; 34 and 35
# which pre-drill depth is given; 36 the picture; 30, 32, 33 labels.

resource 'DLOG' (16006, "Ream") {
	{80, 80, 426, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16006,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16006, "Ream") {
	{	/* array DITLarray: 36 elements */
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
			"Ream"
		},
		/* [12] */
		{140, 300, 156, 470},
		CheckBox {
			enabled,
			"Pre-drill"
		},
		/* [13] */
		{104, 120, 120, 200},
		EditText {
			enabled,
			"0"
		},
		/* [14] */
		{102, 118, 122, 202},
		UserItem {
			disabled
		},
		/* [15] */
		{82, 120, 98, 200},
		EditText {
			enabled,
			"0"
		},
		/* [16] */
		{80, 118, 100, 202},
		UserItem {
			disabled
		},
		/* [17] */
		{126, 120, 142, 200},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{124, 118, 144, 202},
		UserItem {
			disabled
		},
		/* [19] */
		{170, 120, 186, 200},
		EditText {
			enabled,
			"0"
		},
		/* [20] */
		{168, 118, 188, 202},
		UserItem {
			disabled
		},
		/* [21] */
		{192, 120, 208, 200},
		EditText {
			enabled,
			"0"
		},
		/* [22] */
		{190, 118, 210, 202},
		UserItem {
			disabled
		},
		/* [23] */
		{60, 120, 76, 200},
		EditText {
			enabled,
			"0"
		},
		/* [24] */
		{58, 118, 78, 202},
		UserItem {
			disabled
		},
		/* [25] */
		{148, 120, 164, 200},
		EditText {
			enabled,
			"0"
		},
		/* [26] */
		{146, 118, 166, 202},
		UserItem {
			disabled
		},
		/* [27] */
		{236, 120, 254, 200},
		UserItem {
			enabled
		},
		/* [28] */
		{236, 10, 254, 115},
		UserItem {
			disabled
		},
		/* [29] */
		{260, 120, 278, 200},
		UserItem {
			enabled
		},
		/* [30] */
		{60, 10, 210, 115},
		StaticText {
			disabled,
			"Ream diameter, chamfer width, outer diameter, ream depth, pre-drill, depths"
		},
		/* [31] */
		{166, 300, 186, 380},
		Button {
			enabled,
			"Check"
		},
		/* [32] */
		{260, 10, 276, 115},
		StaticText {
			disabled,
			"Chamfer angle"
		},
		/* [33] */
		{214, 10, 230, 115},
		StaticText {
			disabled,
			"Pre-drill depth"
		},
		/* [34] */
		{214, 120, 230, 210},
		RadioButton {
			enabled,
			"Full diameter"
		},
		/* [35] */
		{214, 212, 230, 300},
		RadioButton {
			enabled,
			"Point"
		},
		/* [36] */
		{196, 300, 306, 470},
		UserItem {
			disabled
		}
	}
};
