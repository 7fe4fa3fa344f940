# The engraving dialog (window 96, dialog 63): 1 the text type, 2-5 directions, 6-8 the alignment,
# 9-10 the line order, 11 Engrave, 12-17 spacing and base point, 18 the font pop-up, 19 the height,
# 20-22 justification, 23-26 angle and radius, 27-53 and 57-83 the anchor grids, 54-56 and 84-86
# their pictures, 87-98 the placement indicators, 99 the text, 100-130 frames and labels.
resource 'DLOG' (63, "Engraving") {
	{60, 60, 560, 560},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	63,
	"Engraving",
	alertPositionMainScreen
};

resource 'DITL' (63, "Engraving") {
	{	/* array DITLarray: 130 elements */
		/* [1] */
		{8, 10, 28, 170},
		UserItem {
			enabled
		},
		/* [2] */
		{40, 200, 72, 232},
		UserItem {
			enabled
		},
		/* [3] */
		{40, 234, 72, 266},
		UserItem {
			enabled
		},
		/* [4] */
		{40, 268, 72, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{40, 302, 72, 334},
		UserItem {
			enabled
		},
		/* [6] */
		{80, 200, 112, 232},
		UserItem {
			enabled
		},
		/* [7] */
		{80, 234, 112, 266},
		UserItem {
			enabled
		},
		/* [8] */
		{80, 268, 112, 300},
		UserItem {
			enabled
		},
		/* [9] */
		{120, 200, 152, 232},
		UserItem {
			enabled
		},
		/* [10] */
		{120, 234, 152, 266},
		UserItem {
			enabled
		},
		/* [11] */
		{470, 400, 490, 480},
		Button {
			enabled,
			"Engrave"
		},
		/* [12] */
		{170, 280, 186, 360},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{194, 280, 210, 360},
		EditText {
			enabled,
			"0"
		},
		/* [14] */
		{218, 280, 234, 360},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{40, 60, 56, 140},
		EditText {
			enabled,
			"0"
		},
		/* [16] */
		{64, 60, 80, 140},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{88, 60, 104, 140},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{120, 10, 140, 190},
		UserItem {
			enabled
		},
		/* [19] */
		{150, 60, 166, 140},
		EditText {
			enabled,
			"0"
		},
		/* [20] */
		{180, 10, 212, 42},
		UserItem {
			enabled
		},
		/* [21] */
		{180, 44, 212, 76},
		UserItem {
			enabled
		},
		/* [22] */
		{180, 78, 212, 110},
		UserItem {
			enabled
		},
		/* [23] */
		{230, 60, 246, 140},
		EditText {
			enabled,
			"0"
		},
		/* [24] */
		{254, 60, 270, 140},
		EditText {
			enabled,
			"0"
		},
		/* [25] */
		{230, 60, 246, 140},
		EditText {
			enabled,
			"0"
		},
		/* [26] */
		{254, 60, 270, 140},
		EditText {
			enabled,
			"0"
		},
		/* [27] */
		{290, 20, 302, 32},
		UserItem {
			enabled
		},
		/* [28] */
		{290, 34, 302, 46},
		UserItem {
			enabled
		},
		/* [29] */
		{290, 48, 302, 60},
		UserItem {
			enabled
		},
		/* [30] */
		{304, 20, 316, 32},
		UserItem {
			enabled
		},
		/* [31] */
		{304, 34, 316, 46},
		UserItem {
			enabled
		},
		/* [32] */
		{304, 48, 316, 60},
		UserItem {
			enabled
		},
		/* [33] */
		{318, 20, 330, 32},
		UserItem {
			enabled
		},
		/* [34] */
		{318, 34, 330, 46},
		UserItem {
			enabled
		},
		/* [35] */
		{318, 48, 330, 60},
		UserItem {
			enabled
		},
		/* [36] */
		{290, 80, 302, 92},
		UserItem {
			enabled
		},
		/* [37] */
		{290, 94, 302, 106},
		UserItem {
			enabled
		},
		/* [38] */
		{290, 108, 302, 120},
		UserItem {
			enabled
		},
		/* [39] */
		{304, 80, 316, 92},
		UserItem {
			enabled
		},
		/* [40] */
		{304, 94, 316, 106},
		UserItem {
			enabled
		},
		/* [41] */
		{304, 108, 316, 120},
		UserItem {
			enabled
		},
		/* [42] */
		{318, 80, 330, 92},
		UserItem {
			enabled
		},
		/* [43] */
		{290, 140, 302, 152},
		UserItem {
			enabled
		},
		/* [44] */
		{290, 154, 302, 166},
		UserItem {
			enabled
		},
		/* [45] */
		{290, 168, 302, 180},
		UserItem {
			enabled
		},
		/* [46] */
		{304, 140, 316, 152},
		UserItem {
			enabled
		},
		/* [47] */
		{304, 154, 316, 166},
		UserItem {
			enabled
		},
		/* [48] */
		{304, 168, 316, 180},
		UserItem {
			enabled
		},
		/* [49] */
		{318, 140, 330, 152},
		UserItem {
			enabled
		},
		/* [50] */
		{318, 94, 330, 106},
		UserItem {
			enabled
		},
		/* [51] */
		{318, 108, 330, 120},
		UserItem {
			enabled
		},
		/* [52] */
		{318, 154, 330, 166},
		UserItem {
			enabled
		},
		/* [53] */
		{318, 168, 330, 180},
		UserItem {
			enabled
		},
		/* [54] */
		{286, 16, 334, 64},
		UserItem {
			disabled
		},
		/* [55] */
		{286, 76, 334, 124},
		UserItem {
			disabled
		},
		/* [56] */
		{286, 136, 334, 184},
		UserItem {
			disabled
		},
		/* [57] */
		{350, 20, 362, 32},
		UserItem {
			enabled
		},
		/* [58] */
		{350, 34, 362, 46},
		UserItem {
			enabled
		},
		/* [59] */
		{350, 48, 362, 60},
		UserItem {
			enabled
		},
		/* [60] */
		{364, 20, 376, 32},
		UserItem {
			enabled
		},
		/* [61] */
		{364, 34, 376, 46},
		UserItem {
			enabled
		},
		/* [62] */
		{364, 48, 376, 60},
		UserItem {
			enabled
		},
		/* [63] */
		{378, 20, 390, 32},
		UserItem {
			enabled
		},
		/* [64] */
		{378, 34, 390, 46},
		UserItem {
			enabled
		},
		/* [65] */
		{378, 48, 390, 60},
		UserItem {
			enabled
		},
		/* [66] */
		{350, 80, 362, 92},
		UserItem {
			enabled
		},
		/* [67] */
		{350, 94, 362, 106},
		UserItem {
			enabled
		},
		/* [68] */
		{350, 108, 362, 120},
		UserItem {
			enabled
		},
		/* [69] */
		{364, 80, 376, 92},
		UserItem {
			enabled
		},
		/* [70] */
		{364, 94, 376, 106},
		UserItem {
			enabled
		},
		/* [71] */
		{364, 108, 376, 120},
		UserItem {
			enabled
		},
		/* [72] */
		{378, 80, 390, 92},
		UserItem {
			enabled
		},
		/* [73] */
		{378, 94, 390, 106},
		UserItem {
			enabled
		},
		/* [74] */
		{378, 108, 390, 120},
		UserItem {
			enabled
		},
		/* [75] */
		{350, 140, 362, 152},
		UserItem {
			enabled
		},
		/* [76] */
		{350, 154, 362, 166},
		UserItem {
			enabled
		},
		/* [77] */
		{350, 168, 362, 180},
		UserItem {
			enabled
		},
		/* [78] */
		{364, 140, 376, 152},
		UserItem {
			enabled
		},
		/* [79] */
		{364, 154, 376, 166},
		UserItem {
			enabled
		},
		/* [80] */
		{364, 168, 376, 180},
		UserItem {
			enabled
		},
		/* [81] */
		{378, 140, 390, 152},
		UserItem {
			enabled
		},
		/* [82] */
		{378, 154, 390, 166},
		UserItem {
			enabled
		},
		/* [83] */
		{378, 168, 390, 180},
		UserItem {
			enabled
		},
		/* [84] */
		{346, 16, 394, 64},
		UserItem {
			disabled
		},
		/* [85] */
		{346, 76, 394, 124},
		UserItem {
			disabled
		},
		/* [86] */
		{346, 136, 394, 184},
		UserItem {
			disabled
		},
		/* [87] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8011
		},
		/* [88] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8012
		},
		/* [89] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8015
		},
		/* [90] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8016
		},
		/* [91] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8017
		},
		/* [92] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8018
		},
		/* [93] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8013
		},
		/* [94] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8014
		},
		/* [95] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8019
		},
		/* [96] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8020
		},
		/* [97] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8021
		},
		/* [98] */
		{410, 200, 442, 232},
		Picture {
			disabled,
			8022
		},
		/* [99] */
		{8, 190, 24, 480},
		EditText {
			enabled,
			""
		},
		/* [100] */
		{36, 196, 156, 340},
		UserItem {
			disabled
		},
		/* [101] */
		{36, 350, 52, 440},
		StaticText {
			disabled,
			"Direction"
		},
		/* [102] */
		{166, 196, 240, 480},
		UserItem {
			disabled
		},
		/* [103] */
		{166, 370, 182, 440},
		StaticText {
			disabled,
			"Spacing"
		},
		/* [104] */
		{250, 200, 266, 300},
		StaticText {
			disabled,
			"Block text"
		},
		/* [105] */
		{218, 365, 234, 420},
		StaticText {
			disabled,
			"line"
		},
		/* [106] */
		{194, 365, 210, 420},
		StaticText {
			disabled,
			"word"
		},
		/* [107] */
		{170, 365, 186, 420},
		StaticText {
			disabled,
			"char"
		},
		/* [108] */
		{40, 145, 56, 170},
		StaticText {
			disabled,
			"X"
		},
		/* [109] */
		{64, 145, 80, 170},
		StaticText {
			disabled,
			"Y"
		},
		/* [110] */
		{88, 145, 104, 170},
		StaticText {
			disabled,
			"Z"
		},
		/* [111] */
		{40, 20, 56, 55},
		StaticText {
			disabled,
			""
		},
		/* [112] */
		{64, 20, 80, 55},
		StaticText {
			disabled,
			""
		},
		/* [113] */
		{88, 20, 104, 55},
		StaticText {
			disabled,
			""
		},
		/* [114] */
		{36, 14, 112, 176},
		UserItem {
			disabled
		},
		/* [115] */
		{112, 20, 128, 120},
		StaticText {
			disabled,
			"Straight"
		},
		/* [116] */
		{146, 14, 170, 176},
		UserItem {
			disabled
		},
		/* [117] */
		{150, 145, 166, 170},
		StaticText {
			disabled,
			"Height"
		},
		/* [118] */
		{150, 14, 166, 58},
		StaticText {
			disabled,
			"Height"
		},
		/* [119] */
		{176, 6, 216, 120},
		UserItem {
			disabled
		},
		/* [120] */
		{230, 145, 246, 175},
		StaticText {
			disabled,
			"deg"
		},
		/* [121] */
		{254, 145, 270, 175},
		StaticText {
			disabled,
			"radius"
		},
		/* [122] */
		{230, 14, 246, 58},
		StaticText {
			disabled,
			"Angle"
		},
		/* [123] */
		{254, 14, 270, 58},
		StaticText {
			disabled,
			"Radius"
		},
		/* [124] */
		{230, 145, 246, 175},
		StaticText {
			disabled,
			"deg"
		},
		/* [125] */
		{254, 145, 270, 175},
		StaticText {
			disabled,
			"radius"
		},
		/* [126] */
		{230, 14, 246, 58},
		StaticText {
			disabled,
			"Angle"
		},
		/* [127] */
		{254, 14, 270, 58},
		StaticText {
			disabled,
			"Radius"
		},
		/* [128] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [129] */
		{116, 196, 156, 280},
		UserItem {
			disabled
		},
		/* [130] */
		{116, 290, 132, 340},
		StaticText {
			disabled,
			"Lines"
		}
	}
};
