# The coordinate-system creation dialogs of the CS palette: 222 by origin (window 157), 223 and
# 226 by a horizontal or a vertical axis (windows 158 and 161), 224 by three points or by a plane
# and an angle (window 159), 225 the CS creation preferences (window 160). Every numeric field
# has its frame item beside it; item 1 makes the CS.
resource 'DLOG' (222, "CS Origin") {
	{80, 80, 260, 370},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	222,
	"CS Origin",
	noAutoCenter
};

resource 'DITL' (222, "CS Origin") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{150, 200, 170, 270},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{10, 20, 26, 130},
		RadioButton {
			enabled,
			"Work piece"
		},
		/* [3] */
		{10, 140, 26, 270},
		RadioButton {
			enabled,
			"Current CS"
		},
		/* [4] */
		{40, 66, 56, 146},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{37, 63, 59, 149},
		UserItem {
			disabled
		},
		/* [6] */
		{40, 20, 56, 60},
		StaticText {
			disabled,
			"X"
		},
		/* [7] */
		{64, 66, 80, 146},
		EditText {
			enabled,
			"0"
		},
		/* [8] */
		{61, 63, 83, 149},
		UserItem {
			disabled
		},
		/* [9] */
		{64, 20, 80, 60},
		StaticText {
			disabled,
			"Y"
		},
		/* [10] */
		{88, 66, 104, 146},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{85, 63, 107, 149},
		UserItem {
			disabled
		},
		/* [12] */
		{88, 20, 104, 60},
		StaticText {
			disabled,
			"Z"
		},
		/* [13] */
		{118, 20, 134, 100},
		CheckBox {
			enabled,
			"Repeat"
		},
		/* [14] */
		{118, 156, 134, 206},
		EditText {
			enabled,
			"1"
		},
		/* [15] */
		{115, 153, 137, 209},
		UserItem {
			disabled
		},
		/* [16] */
		{118, 110, 134, 150},
		StaticText {
			disabled,
			"Count"
		}
	}
};

resource 'DLOG' (223, "CS Horizontal Axis") {
	{80, 80, 296, 400},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	223,
	"CS Horizontal Axis",
	noAutoCenter
};

resource 'DITL' (223, "CS Horizontal Axis") {
	{	/* array DITLarray: 24 elements */
		/* [1] */
		{186, 230, 206, 300},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{10, 20, 26, 130},
		RadioButton {
			enabled,
			"Angle"
		},
		/* [3] */
		{10, 150, 26, 290},
		RadioButton {
			enabled,
			"Two points"
		},
		/* [4] */
		{34, 66, 50, 146},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{31, 63, 53, 149},
		UserItem {
			disabled
		},
		/* [6] */
		{84, 66, 100, 146},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{81, 63, 103, 149},
		UserItem {
			disabled
		},
		/* [8] */
		{84, 20, 100, 60},
		StaticText {
			disabled,
			"X"
		},
		/* [9] */
		{108, 66, 124, 146},
		EditText {
			enabled,
			"0"
		},
		/* [10] */
		{105, 63, 127, 149},
		UserItem {
			disabled
		},
		/* [11] */
		{108, 20, 124, 60},
		StaticText {
			disabled,
			"Y"
		},
		/* [12] */
		{62, 160, 78, 290},
		StaticText {
			disabled,
			"To"
		},
		/* [13] */
		{84, 206, 100, 286},
		EditText {
			enabled,
			"0"
		},
		/* [14] */
		{81, 203, 103, 289},
		UserItem {
			disabled
		},
		/* [15] */
		{84, 160, 100, 200},
		StaticText {
			disabled,
			"X"
		},
		/* [16] */
		{108, 206, 124, 286},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{105, 203, 127, 289},
		UserItem {
			disabled
		},
		/* [18] */
		{108, 160, 124, 200},
		StaticText {
			disabled,
			"Y"
		},
		/* [19] */
		{62, 20, 78, 150},
		StaticText {
			disabled,
			"From"
		},
		/* [20] */
		{134, 20, 150, 200},
		CheckBox {
			enabled,
			"Through the points"
		},
		/* [21] */
		{158, 20, 174, 100},
		CheckBox {
			enabled,
			"Repeat"
		},
		/* [22] */
		{158, 156, 174, 206},
		EditText {
			enabled,
			"1"
		},
		/* [23] */
		{155, 153, 177, 209},
		UserItem {
			disabled
		},
		/* [24] */
		{158, 110, 174, 150},
		StaticText {
			disabled,
			"Count"
		}
	}
};

resource 'DLOG' (226, "CS Vertical Axis") {
	{80, 80, 296, 400},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	226,
	"CS Vertical Axis",
	noAutoCenter
};

resource 'DITL' (226, "CS Vertical Axis") {
	{	/* array DITLarray: 24 elements */
		/* [1] */
		{186, 230, 206, 300},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{10, 20, 26, 130},
		RadioButton {
			enabled,
			"Angle"
		},
		/* [3] */
		{10, 150, 26, 290},
		RadioButton {
			enabled,
			"Two points"
		},
		/* [4] */
		{34, 66, 50, 146},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{31, 63, 53, 149},
		UserItem {
			disabled
		},
		/* [6] */
		{84, 66, 100, 146},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{81, 63, 103, 149},
		UserItem {
			disabled
		},
		/* [8] */
		{84, 20, 100, 60},
		StaticText {
			disabled,
			"X"
		},
		/* [9] */
		{108, 66, 124, 146},
		EditText {
			enabled,
			"0"
		},
		/* [10] */
		{105, 63, 127, 149},
		UserItem {
			disabled
		},
		/* [11] */
		{108, 20, 124, 60},
		StaticText {
			disabled,
			"Y"
		},
		/* [12] */
		{62, 160, 78, 290},
		StaticText {
			disabled,
			"To"
		},
		/* [13] */
		{84, 206, 100, 286},
		EditText {
			enabled,
			"0"
		},
		/* [14] */
		{81, 203, 103, 289},
		UserItem {
			disabled
		},
		/* [15] */
		{84, 160, 100, 200},
		StaticText {
			disabled,
			"X"
		},
		/* [16] */
		{108, 206, 124, 286},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{105, 203, 127, 289},
		UserItem {
			disabled
		},
		/* [18] */
		{108, 160, 124, 200},
		StaticText {
			disabled,
			"Y"
		},
		/* [19] */
		{62, 20, 78, 150},
		StaticText {
			disabled,
			"From"
		},
		/* [20] */
		{134, 20, 150, 200},
		CheckBox {
			enabled,
			"Through the points"
		},
		/* [21] */
		{158, 20, 174, 100},
		CheckBox {
			enabled,
			"Repeat"
		},
		/* [22] */
		{158, 156, 174, 206},
		EditText {
			enabled,
			"1"
		},
		/* [23] */
		{155, 153, 177, 209},
		UserItem {
			disabled
		},
		/* [24] */
		{158, 110, 174, 150},
		StaticText {
			disabled,
			"Count"
		}
	}
};

resource 'DLOG' (224, "CS Set") {
	{80, 80, 440, 500},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	224,
	"CS Set",
	noAutoCenter
};

resource 'DITL' (224, "CS Set") {
	{	/* array DITLarray: 59 elements */
		/* [1] */
		{330, 330, 350, 400},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{82, 66, 98, 126},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{79, 63, 101, 129},
		UserItem {
			disabled
		},
		/* [4] */
		{82, 20, 98, 60},
		StaticText {
			disabled,
			"X"
		},
		/* [5] */
		{106, 66, 122, 126},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{103, 63, 125, 129},
		UserItem {
			disabled
		},
		/* [7] */
		{106, 20, 122, 60},
		StaticText {
			disabled,
			"Y"
		},
		/* [8] */
		{130, 66, 146, 126},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{127, 63, 149, 129},
		UserItem {
			disabled
		},
		/* [10] */
		{130, 20, 146, 60},
		StaticText {
			disabled,
			"Z"
		},
		/* [11] */
		{58, 20, 74, 140},
		StaticText {
			disabled,
			"Point 1"
		},
		/* [12] */
		{82, 196, 98, 256},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{79, 193, 101, 259},
		UserItem {
			disabled
		},
		/* [14] */
		{82, 150, 98, 190},
		StaticText {
			disabled,
			"X"
		},
		/* [15] */
		{106, 196, 122, 256},
		EditText {
			enabled,
			"0"
		},
		/* [16] */
		{103, 193, 125, 259},
		UserItem {
			disabled
		},
		/* [17] */
		{106, 150, 122, 190},
		StaticText {
			disabled,
			"Y"
		},
		/* [18] */
		{130, 196, 146, 256},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{127, 193, 149, 259},
		UserItem {
			disabled
		},
		/* [20] */
		{130, 150, 146, 190},
		StaticText {
			disabled,
			"Z"
		},
		/* [21] */
		{58, 150, 74, 270},
		StaticText {
			disabled,
			"Point 2"
		},
		/* [22] */
		{82, 326, 98, 386},
		EditText {
			enabled,
			"0"
		},
		/* [23] */
		{79, 323, 101, 389},
		UserItem {
			disabled
		},
		/* [24] */
		{82, 280, 98, 320},
		StaticText {
			disabled,
			"X"
		},
		/* [25] */
		{106, 326, 122, 386},
		EditText {
			enabled,
			"0"
		},
		/* [26] */
		{103, 323, 125, 389},
		UserItem {
			disabled
		},
		/* [27] */
		{106, 280, 122, 320},
		StaticText {
			disabled,
			"Y"
		},
		/* [28] */
		{130, 326, 146, 386},
		EditText {
			enabled,
			"0"
		},
		/* [29] */
		{127, 323, 149, 389},
		UserItem {
			disabled
		},
		/* [30] */
		{130, 280, 146, 320},
		StaticText {
			disabled,
			"Z"
		},
		/* [31] */
		{58, 280, 74, 400},
		StaticText {
			disabled,
			"Point 3"
		},
		/* [32] */
		{156, 20, 172, 220},
		CheckBox {
			enabled,
			"Level at the first point"
		},
		/* [33] */
		{10, 20, 26, 150},
		RadioButton {
			enabled,
			"Three points"
		},
		/* [34] */
		{10, 160, 26, 300},
		RadioButton {
			enabled,
			"Plane and angle"
		},
		/* [35] */
		{186, 20, 202, 82},
		RadioButton {
			enabled,
			"WP YZ"
		},
		/* [36] */
		{186, 84, 202, 146},
		RadioButton {
			enabled,
			"WP XZ"
		},
		/* [37] */
		{186, 148, 202, 210},
		RadioButton {
			enabled,
			"WP XY"
		},
		/* [38] */
		{186, 212, 202, 274},
		RadioButton {
			enabled,
			"CS YZ"
		},
		/* [39] */
		{186, 276, 202, 338},
		RadioButton {
			enabled,
			"CS XZ"
		},
		/* [40] */
		{186, 340, 202, 402},
		RadioButton {
			enabled,
			"CS XY"
		},
		/* [41] */
		{212, 66, 228, 146},
		EditText {
			enabled,
			"0"
		},
		/* [42] */
		{209, 63, 231, 149},
		UserItem {
			disabled
		},
		/* [43] */
		{212, 20, 228, 60},
		StaticText {
			disabled,
			"A"
		},
		/* [44] */
		{212, 246, 228, 326},
		EditText {
			enabled,
			"0"
		},
		/* [45] */
		{209, 243, 231, 329},
		UserItem {
			disabled
		},
		/* [46] */
		{212, 200, 228, 240},
		StaticText {
			disabled,
			"B"
		},
		/* [47] */
		{180, 16, 260, 404},
		UserItem {
			disabled
		},
		/* [48] */
		{240, 16, 300, 404},
		UserItem {
			disabled
		},
		/* [49] */
		{250, 160, 266, 200},
		RadioButton {
			enabled,
			"-"
		},
		/* [50] */
		{250, 210, 266, 250},
		RadioButton {
			enabled,
			"+"
		},
		/* [51] */
		{250, 66, 266, 146},
		EditText {
			enabled,
			"0"
		},
		/* [52] */
		{247, 63, 269, 149},
		UserItem {
			disabled
		},
		/* [53] */
		{250, 20, 266, 60},
		StaticText {
			disabled,
			"Angle"
		},
		/* [54] */
		{306, 20, 322, 100},
		CheckBox {
			enabled,
			"Repeat"
		},
		/* [55] */
		{306, 156, 322, 206},
		EditText {
			enabled,
			"1"
		},
		/* [56] */
		{303, 153, 325, 209},
		UserItem {
			disabled
		},
		/* [57] */
		{306, 110, 322, 150},
		StaticText {
			disabled,
			"Count"
		},
		/* [58] */
		{34, 20, 50, 150},
		RadioButton {
			enabled,
			"Work piece"
		},
		/* [59] */
		{34, 160, 50, 300},
		RadioButton {
			enabled,
			"Current CS"
		}
	}
};

resource 'DLOG' (225, "CS Preferences") {
	{80, 80, 240, 480},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	225,
	"CS Preferences",
	noAutoCenter
};

resource 'DITL' (225, "CS Preferences") {
	{	/* array DITLarray: 7 elements */
		/* [1] */
		{30, 20, 46, 380},
		CheckBox {
			enabled,
			"Copy the CS when the selected geometry lies in it"
		},
		/* [2] */
		{52, 20, 68, 380},
		CheckBox {
			enabled,
			"Copy the CS when geometry, solids or workgroups use it"
		},
		/* [3] */
		{74, 20, 90, 380},
		CheckBox {
			enabled,
			"Copy the CS when operations use it"
		},
		/* [4] */
		{96, 20, 112, 380},
		CheckBox {
			enabled,
			"Move coordinate systems with geometry"
		},
		/* [5] */
		{20, 10, 124, 390},
		UserItem {
			disabled
		},
		/* [6] */
		{8, 16, 24, 200},
		StaticText {
			disabled,
			"Changing a coordinate system"
		},
		/* [7] */
		{134, 20, 150, 380},
		CheckBox {
			enabled,
			"Show the axes of new coordinate systems"
		}
	}
};
