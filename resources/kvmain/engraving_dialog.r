# The engraving dialog (window 96, dialog 63): 1 the text type, 2-5 directions, 6-8 the alignment,
# 9-10 the line order, 11 Engrave, 12-17 spacing and base point, 18 the font pop-up, 19 the height,
# 20-22 justification, 23-26 angle and radius, 27-53 and 57-83 the anchor grids, 54-56 and 84-86
# their pictures, 87-98 the placement indicators, 99 the text, 100-130 frames and labels.
# Each anchor grid is a picture of its text layout (54-56 across, 84-86 upward) with its nine
# anchor buttons beside it, three rows of three in the order of their anchor index (0 top left,
# 8 bottom right); only one grid shows at a time, yet none overlaps another item.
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
		{290, 70, 302, 82},
		UserItem {
			enabled
		},
		/* [28] */
		{290, 84, 302, 96},
		UserItem {
			enabled
		},
		/* [29] */
		{290, 98, 302, 110},
		UserItem {
			enabled
		},
		/* [30] */
		{304, 70, 316, 82},
		UserItem {
			enabled
		},
		/* [31] */
		{304, 84, 316, 96},
		UserItem {
			enabled
		},
		/* [32] */
		{304, 98, 316, 110},
		UserItem {
			enabled
		},
		/* [33] */
		{318, 70, 330, 82},
		UserItem {
			enabled
		},
		/* [34] */
		{318, 84, 330, 96},
		UserItem {
			enabled
		},
		/* [35] */
		{318, 98, 330, 110},
		UserItem {
			enabled
		},
		/* [36] */
		{290, 170, 302, 182},
		UserItem {
			enabled
		},
		/* [37] */
		{290, 198, 302, 210},
		UserItem {
			enabled
		},
		/* [38] */
		{304, 198, 316, 210},
		UserItem {
			enabled
		},
		/* [39] */
		{304, 170, 316, 182},
		UserItem {
			enabled
		},
		/* [40] */
		{318, 184, 330, 196},
		UserItem {
			enabled
		},
		/* [41] */
		{318, 198, 330, 210},
		UserItem {
			enabled
		},
		/* [42] */
		{318, 170, 330, 182},
		UserItem {
			enabled
		},
		/* [43] */
		{290, 270, 302, 282},
		UserItem {
			enabled
		},
		/* [44] */
		{290, 298, 302, 310},
		UserItem {
			enabled
		},
		/* [45] */
		{304, 270, 316, 282},
		UserItem {
			enabled
		},
		/* [46] */
		{318, 298, 330, 310},
		UserItem {
			enabled
		},
		/* [47] */
		{304, 298, 316, 310},
		UserItem {
			enabled
		},
		/* [48] */
		{318, 270, 330, 282},
		UserItem {
			enabled
		},
		/* [49] */
		{290, 284, 302, 296},
		UserItem {
			enabled
		},
		/* [50] */
		{304, 184, 316, 196},
		UserItem {
			enabled
		},
		/* [51] */
		{290, 184, 302, 196},
		UserItem {
			enabled
		},
		/* [52] */
		{304, 284, 316, 296},
		UserItem {
			enabled
		},
		/* [53] */
		{318, 284, 330, 296},
		UserItem {
			enabled
		},
		/* [54] */
		{286, 14, 334, 62},
		Picture {
			disabled,
			8041
		},
		/* [55] */
		{286, 114, 334, 162},
		Picture {
			disabled,
			8042
		},
		/* [56] */
		{286, 214, 334, 262},
		Picture {
			disabled,
			8043
		},
		/* [57] */
		{350, 70, 362, 82},
		UserItem {
			enabled
		},
		/* [58] */
		{350, 84, 362, 96},
		UserItem {
			enabled
		},
		/* [59] */
		{350, 98, 362, 110},
		UserItem {
			enabled
		},
		/* [60] */
		{364, 70, 376, 82},
		UserItem {
			enabled
		},
		/* [61] */
		{364, 84, 376, 96},
		UserItem {
			enabled
		},
		/* [62] */
		{364, 98, 376, 110},
		UserItem {
			enabled
		},
		/* [63] */
		{378, 70, 390, 82},
		UserItem {
			enabled
		},
		/* [64] */
		{378, 84, 390, 96},
		UserItem {
			enabled
		},
		/* [65] */
		{378, 98, 390, 110},
		UserItem {
			enabled
		},
		/* [66] */
		{350, 170, 362, 182},
		UserItem {
			enabled
		},
		/* [67] */
		{350, 184, 362, 196},
		UserItem {
			enabled
		},
		/* [68] */
		{350, 198, 362, 210},
		UserItem {
			enabled
		},
		/* [69] */
		{364, 170, 376, 182},
		UserItem {
			enabled
		},
		/* [70] */
		{364, 184, 376, 196},
		UserItem {
			enabled
		},
		/* [71] */
		{364, 198, 376, 210},
		UserItem {
			enabled
		},
		/* [72] */
		{378, 170, 390, 182},
		UserItem {
			enabled
		},
		/* [73] */
		{378, 184, 390, 196},
		UserItem {
			enabled
		},
		/* [74] */
		{378, 198, 390, 210},
		UserItem {
			enabled
		},
		/* [75] */
		{350, 270, 362, 282},
		UserItem {
			enabled
		},
		/* [76] */
		{350, 284, 362, 296},
		UserItem {
			enabled
		},
		/* [77] */
		{364, 284, 376, 296},
		UserItem {
			enabled
		},
		/* [78] */
		{364, 298, 376, 310},
		UserItem {
			enabled
		},
		/* [79] */
		{378, 270, 390, 282},
		UserItem {
			enabled
		},
		/* [80] */
		{378, 284, 390, 296},
		UserItem {
			enabled
		},
		/* [81] */
		{364, 270, 376, 282},
		UserItem {
			enabled
		},
		/* [82] */
		{350, 298, 362, 310},
		UserItem {
			enabled
		},
		/* [83] */
		{378, 298, 390, 310},
		UserItem {
			enabled
		},
		/* [84] */
		{346, 14, 394, 62},
		Picture {
			disabled,
			8044
		},
		/* [85] */
		{346, 114, 394, 162},
		Picture {
			disabled,
			8045
		},
		/* [86] */
		{346, 214, 394, 262},
		Picture {
			disabled,
			8046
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
