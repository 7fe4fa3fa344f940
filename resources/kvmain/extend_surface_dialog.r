# The extend-surface dialog (window slot 224): the listed one-face sheet grown to a point, to a
# box of two corners or by a distance round its own box, or untrimmed when no radio is on.
# Items: 1-3 the radios; 4-12 the point (labels 4, 7, 10, fields 5, 8, 11, their frames 6, 9, 12);
# 13-21 corner 1 and 23-31 corner 2 the same way, 22 and 32 their group labels; 33 the unit of
# the distance 34 (frame 35); 36 Apply.
resource 'DLOG' (15098, "Extend Surface") {
	{60, 60, 304, 430},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15098,
	"Extend Surface",
	alertPositionMainScreen
};

resource 'DITL' (15098, "Extend Surface") {
	{	/* array DITLarray: 36 elements */
		/* [1] */
		{12, 12, 28, 120},
		RadioButton {
			enabled,
			"To a point"
		},
		/* [2] */
		{12, 130, 28, 240},
		RadioButton {
			enabled,
			"To a box"
		},
		/* [3] */
		{12, 250, 28, 370},
		RadioButton {
			enabled,
			"By a distance"
		},
		/* [4] */
		{44, 12, 60, 30},
		StaticText {
			disabled,
			"X"
		},
		/* [5] */
		{44, 32, 60, 112},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{42, 30, 62, 114},
		UserItem {
			disabled
		},
		/* [7] */
		{44, 130, 60, 148},
		StaticText {
			disabled,
			"Y"
		},
		/* [8] */
		{44, 150, 60, 230},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{42, 148, 62, 232},
		UserItem {
			disabled
		},
		/* [10] */
		{44, 248, 60, 266},
		StaticText {
			disabled,
			"Z"
		},
		/* [11] */
		{44, 268, 60, 348},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{42, 266, 62, 350},
		UserItem {
			disabled
		},
		/* [13] */
		{96, 12, 112, 30},
		StaticText {
			disabled,
			"X"
		},
		/* [14] */
		{96, 32, 112, 112},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{94, 30, 114, 114},
		UserItem {
			disabled
		},
		/* [16] */
		{96, 130, 112, 148},
		StaticText {
			disabled,
			"Y"
		},
		/* [17] */
		{96, 150, 112, 230},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{94, 148, 114, 232},
		UserItem {
			disabled
		},
		/* [19] */
		{96, 248, 112, 266},
		StaticText {
			disabled,
			"Z"
		},
		/* [20] */
		{96, 268, 112, 348},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{94, 266, 114, 350},
		UserItem {
			disabled
		},
		/* [22] */
		{76, 12, 92, 200},
		StaticText {
			disabled,
			"Corner 1"
		},
		/* [23] */
		{148, 12, 164, 30},
		StaticText {
			disabled,
			"X"
		},
		/* [24] */
		{148, 32, 164, 112},
		EditText {
			enabled,
			"0"
		},
		/* [25] */
		{146, 30, 166, 114},
		UserItem {
			disabled
		},
		/* [26] */
		{148, 130, 164, 148},
		StaticText {
			disabled,
			"Y"
		},
		/* [27] */
		{148, 150, 164, 230},
		EditText {
			enabled,
			"0"
		},
		/* [28] */
		{146, 148, 166, 232},
		UserItem {
			disabled
		},
		/* [29] */
		{148, 248, 164, 266},
		StaticText {
			disabled,
			"Z"
		},
		/* [30] */
		{148, 268, 164, 348},
		EditText {
			enabled,
			"0"
		},
		/* [31] */
		{146, 266, 166, 350},
		UserItem {
			disabled
		},
		/* [32] */
		{128, 12, 144, 200},
		StaticText {
			disabled,
			"Corner 2"
		},
		/* [33] */
		{184, 120, 200, 160},
		StaticText {
			disabled,
			"in"
		},
		/* [34] */
		{184, 20, 200, 100},
		EditText {
			enabled,
			"0"
		},
		/* [35] */
		{182, 18, 202, 102},
		UserItem {
			disabled
		},
		/* [36] */
		{214, 270, 234, 360},
		Button {
			enabled,
			"Apply"
		}
	}
};
