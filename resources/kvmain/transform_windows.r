# The transform windows: the duplicate-and-transform palette (window 31, dialog 15) and the
# parameter windows of force depth (32, dialog 14), mirror (33, 16), rotate (34, 17), scale (35,
# 18) and translate (36, 19). Item 1 is the Do-it button (a push button in the parameter windows,
# whose title an edit changes; a picture in the palette); user items after the value items are
# the companions the toolkit frames around them; the last check of each is the all-workgroups
# check. Windows are fitted below their last shown item when they open.

resource 'DLOG' (15, "Duplicate and transform") {
	{60, 60, 250, 260},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15,
	"Duplicate and Transform",
	alertPositionMainScreen
};

resource 'DITL' (15, "Duplicate and transform") {
	{	/* array DITLarray: 12 elements */
		/* [1] */
		{160, 100, 182, 180},
		UserItem {
			enabled
		},
		/* [2] */
		{12, 110, 28, 170},
		EditText {
			enabled,
			"1"
		},
		/* [3] */
		{40, 16, 58, 180},
		RadioButton {
			enabled,
			"Force depth"
		},
		/* [4] */
		{58, 16, 76, 180},
		RadioButton {
			enabled,
			"Mirror"
		},
		/* [5] */
		{76, 16, 94, 180},
		RadioButton {
			enabled,
			"Rotate"
		},
		/* [6] */
		{94, 16, 112, 180},
		RadioButton {
			enabled,
			"Scale"
		},
		/* [7] */
		{112, 16, 130, 180},
		RadioButton {
			enabled,
			"Translate"
		},
		/* [8] */
		{12, 16, 28, 104},
		StaticText {
			disabled,
			"Copies"
		},
		/* [9] */
		{10, 108, 30, 172},
		UserItem {
			enabled
		},
		/* [10] */
		{136, 16, 154, 190},
		CheckBox {
			enabled,
			"All workgroups"
		},
		/* [11] */
		{40, 100, 58, 190},
		RadioButton {
			enabled,
			"Move from/to"
		},
		/* [12] */
		{58, 100, 76, 190},
		RadioButton {
			enabled,
			"Turn from/to"
		}
	}
};

resource 'DLOG' (14, "Force depth") {
	{60, 60, 140, 240},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	14,
	"Force Depth",
	alertPositionMainScreen
};

resource 'DITL' (14, "Force depth") {
	{	/* array DITLarray: 5 elements */
		/* [1] */
		{80, 70, 102, 160},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{12, 60, 28, 150},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{12, 16, 28, 54},
		StaticText {
			disabled,
			"Z"
		},
		/* [4] */
		{10, 58, 30, 152},
		UserItem {
			enabled
		},
		/* [5] */
		{40, 16, 58, 170},
		CheckBox {
			enabled,
			"All workgroups"
		}
	}
};

resource 'DLOG' (16, "Mirror") {
	{60, 60, 220, 270},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16,
	"Mirror",
	alertPositionMainScreen
};

resource 'DITL' (16, "Mirror") {
	{	/* array DITLarray: 14 elements */
		/* [1] */
		{160, 110, 182, 200},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{30, 16, 48, 60},
		CheckBox {
			enabled,
			"X"
		},
		/* [3] */
		{30, 110, 46, 190},
		EditText {
			enabled,
			"0"
		},
		/* [4] */
		{56, 16, 74, 60},
		CheckBox {
			enabled,
			"Y"
		},
		/* [5] */
		{56, 110, 72, 190},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{82, 16, 100, 60},
		CheckBox {
			enabled,
			"Z"
		},
		/* [7] */
		{82, 110, 98, 190},
		EditText {
			enabled,
			"0"
		},
		/* [8] */
		{108, 16, 126, 200},
		CheckBox {
			enabled,
			"Keep in history"
		},
		/* [9] */
		{28, 108, 48, 192},
		UserItem {
			enabled
		},
		/* [10] */
		{54, 108, 74, 192},
		UserItem {
			enabled
		},
		/* [11] */
		{80, 108, 100, 192},
		UserItem {
			enabled
		},
		/* [12] */
		{4, 8, 130, 202},
		UserItem {
			enabled
		},
		/* [13] */
		{8, 16, 24, 200},
		StaticText {
			disabled,
			"Mirror through the point"
		},
		/* [14] */
		{136, 16, 154, 200},
		CheckBox {
			enabled,
			"All workgroups"
		}
	}
};

resource 'DLOG' (17, "Rotate") {
	{60, 60, 250, 270},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	17,
	"Rotate",
	alertPositionMainScreen
};

resource 'DITL' (17, "Rotate") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{190, 110, 212, 200},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{30, 60, 46, 150},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{30, 16, 46, 54},
		StaticText {
			disabled,
			"X"
		},
		/* [4] */
		{56, 60, 72, 150},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{56, 16, 72, 54},
		StaticText {
			disabled,
			"Y"
		},
		/* [6] */
		{82, 16, 100, 120},
		RadioButton {
			enabled,
			"Counter-clockwise"
		},
		/* [7] */
		{100, 16, 118, 120},
		RadioButton {
			enabled,
			"Clockwise"
		},
		/* [8] */
		{126, 60, 142, 150},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{126, 156, 142, 200},
		StaticText {
			disabled,
			"degrees"
		},
		/* [10] */
		{150, 16, 168, 200},
		CheckBox {
			enabled,
			"Keep in history"
		},
		/* [11] */
		{28, 58, 48, 152},
		UserItem {
			enabled
		},
		/* [12] */
		{54, 58, 74, 152},
		UserItem {
			enabled
		},
		/* [13] */
		{124, 58, 144, 152},
		UserItem {
			enabled
		},
		/* [14] */
		{4, 8, 176, 202},
		UserItem {
			enabled
		},
		/* [15] */
		{8, 16, 24, 200},
		StaticText {
			disabled,
			"Rotate about the centre"
		},
		/* [16] */
		{176, 16, 194, 200},
		CheckBox {
			enabled,
			"All workgroups"
		}
	}
};

resource 'DLOG' (18, "Scale") {
	{60, 60, 230, 270},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	18,
	"Scale",
	alertPositionMainScreen
};

resource 'DITL' (18, "Scale") {
	{	/* array DITLarray: 13 elements */
		/* [1] */
		{160, 110, 182, 200},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{30, 70, 46, 160},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{30, 16, 46, 64},
		StaticText {
			disabled,
			"Factor"
		},
		/* [4] */
		{60, 16, 80, 100},
		UserItem {
			enabled
		},
		/* [5] */
		{60, 110, 80, 194},
		UserItem {
			enabled
		},
		/* [6] */
		{90, 16, 108, 200},
		CheckBox {
			enabled,
			"Scale Z too"
		},
		/* [7] */
		{112, 16, 130, 200},
		CheckBox {
			enabled,
			"Keep in history"
		},
		/* [8] */
		{28, 68, 48, 162},
		UserItem {
			enabled
		},
		/* [9] */
		{4, 8, 86, 202},
		UserItem {
			enabled
		},
		/* [10] */
		{8, 16, 24, 200},
		StaticText {
			disabled,
			"Scale about the origin"
		},
		/* [11] */
		{86, 8, 134, 202},
		UserItem {
			enabled
		},
		/* [12] */
		{88, 120, 104, 200},
		StaticText {
			disabled,
			"Options"
		},
		/* [13] */
		{138, 16, 156, 200},
		CheckBox {
			enabled,
			"All workgroups"
		}
	}
};

resource 'DLOG' (19, "Translate") {
	{60, 60, 220, 270},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	19,
	"Translate",
	alertPositionMainScreen
};

resource 'DITL' (19, "Translate") {
	{	/* array DITLarray: 14 elements */
		/* [1] */
		{160, 110, 182, 200},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{30, 60, 46, 150},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{30, 16, 46, 54},
		StaticText {
			disabled,
			"X"
		},
		/* [4] */
		{56, 60, 72, 150},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{56, 16, 72, 54},
		StaticText {
			disabled,
			"Y"
		},
		/* [6] */
		{82, 60, 98, 150},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{82, 16, 98, 54},
		StaticText {
			disabled,
			"Z"
		},
		/* [8] */
		{108, 16, 126, 200},
		CheckBox {
			enabled,
			"Keep in history"
		},
		/* [9] */
		{28, 58, 48, 152},
		UserItem {
			enabled
		},
		/* [10] */
		{54, 58, 74, 152},
		UserItem {
			enabled
		},
		/* [11] */
		{80, 58, 100, 152},
		UserItem {
			enabled
		},
		/* [12] */
		{4, 8, 130, 202},
		UserItem {
			enabled
		},
		/* [13] */
		{8, 16, 24, 200},
		StaticText {
			disabled,
			"Move by"
		},
		/* [14] */
		{136, 16, 154, 200},
		CheckBox {
			enabled,
			"All workgroups"
		}
	}
};
