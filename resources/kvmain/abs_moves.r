# The absolute moves: translate (window 220, dialog 12003: 2, 5, 8 the from-point and 11, 14, 17
# the to-point, each with its axis label before it and its frame after it; 19 and 20 the column
# headings, 21 the frame, 22 Apply, 23 the all-workgroups check) and rotate (window 221, dialog
# 12004: 2 and 5 the from and to angles, 9 and 12 the centre with the axis labels 8 and 11, 14 and
# 19 the frames, 17 Apply, 18 the all-workgroups check). The window is fitted below Apply when
# the dialog stands alone and below the frame beside the transform palette.

resource 'DLOG' (12003, "Absolute translate") {
	{60, 60, 230, 350},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	12003,
	"Absolute Translate",
	alertPositionMainScreen
};

resource 'DITL' (12003, "Absolute translate") {
	{	/* array DITLarray: 23 elements */
		/* [1] */
		{30, 20, 46, 40},
		StaticText {
			disabled,
			"X"
		},
		/* [2] */
		{30, 45, 46, 135},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [4] */
		{54, 20, 70, 40},
		StaticText {
			disabled,
			"Y"
		},
		/* [5] */
		{54, 45, 70, 135},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [7] */
		{78, 20, 94, 40},
		StaticText {
			disabled,
			"Z"
		},
		/* [8] */
		{78, 45, 94, 135},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [10] */
		{30, 150, 46, 170},
		StaticText {
			disabled,
			"X"
		},
		/* [11] */
		{30, 175, 46, 265},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [13] */
		{54, 150, 70, 170},
		StaticText {
			disabled,
			"Y"
		},
		/* [14] */
		{54, 175, 70, 265},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [16] */
		{78, 150, 94, 170},
		StaticText {
			disabled,
			"Z"
		},
		/* [17] */
		{78, 175, 94, 265},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [19] */
		{8, 20, 24, 135},
		StaticText {
			disabled,
			"From"
		},
		/* [20] */
		{8, 150, 24, 265},
		StaticText {
			disabled,
			"To"
		},
		/* [21] */
		{4, 10, 130, 280},
		UserItem {
			disabled
		},
		/* [22] */
		{140, 190, 160, 270},
		Button {
			enabled,
			"Apply"
		},
		/* [23] */
		{104, 20, 120, 200},
		CheckBox {
			enabled,
			"All workgroups"
		}
	}
};

resource 'DLOG' (12004, "Absolute rotate") {
	{60, 60, 260, 300},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	12004,
	"Absolute Rotate",
	alertPositionMainScreen
};

resource 'DITL' (12004, "Absolute rotate") {
	{	/* array DITLarray: 20 elements */
		/* [1] */
		{12, 20, 28, 110},
		StaticText {
			disabled,
			"From angle"
		},
		/* [2] */
		{12, 120, 28, 210},
		EditText {
			enabled,
			"90"
		},
		/* [3] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [4] */
		{36, 20, 52, 110},
		StaticText {
			disabled,
			"To angle"
		},
		/* [5] */
		{36, 120, 52, 210},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [7] */
		{64, 20, 80, 200},
		StaticText {
			disabled,
			"Centre"
		},
		/* [8] */
		{86, 20, 102, 50},
		StaticText {
			disabled,
			"X"
		},
		/* [9] */
		{86, 60, 102, 150},
		EditText {
			enabled,
			"0"
		},
		/* [10] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [11] */
		{110, 20, 126, 50},
		StaticText {
			disabled,
			"Y"
		},
		/* [12] */
		{110, 60, 126, 150},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [14] */
		{4, 10, 134, 230},
		UserItem {
			disabled
		},
		/* [15] */
		{86, 160, 102, 225},
		StaticText {
			disabled,
			""
		},
		/* [16] */
		{110, 160, 126, 225},
		StaticText {
			disabled,
			""
		},
		/* [17] */
		{170, 130, 190, 220},
		Button {
			enabled,
			"Apply"
		},
		/* [18] */
		{144, 20, 160, 200},
		CheckBox {
			enabled,
			"All workgroups"
		},
		/* [19] */
		{138, 10, 164, 230},
		UserItem {
			disabled
		},
		/* [20] */
		{64, 120, 80, 225},
		StaticText {
			disabled,
			""
		}
	}
};
