# The body properties window (window 124): one solid's name, comment, role, work piece, CS,
# family, body id and operation, scale state, facet tolerance with its slider, thumbnail (item
# 11) and mass properties at an accuracy chosen by slider 47. Items 16 to 21 are not used.
resource 'DLOG' (15016, "Body properties") {
	{40, 40, 466, 440},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15016,
	"Body Properties",
	alertPositionMainScreen
};

resource 'DITL' (15016, "Body properties") {
	{	/* array DITLarray: 58 elements */
		/* [1] */
		{206, 300, 226, 390},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{12, 90, 28, 390},
		EditText {
			enabled,
			""
		},
		/* [3] */
		{8, 86, 32, 394},
		UserItem {
			disabled
		},
		/* [4] */
		{300, 10, 316, 120},
		StaticText {
			disabled,
			"Surface area"
		},
		/* [5] */
		{40, 90, 56, 390},
		EditText {
			enabled,
			""
		},
		/* [6] */
		{36, 86, 60, 394},
		UserItem {
			disabled
		},
		/* [7] */
		{12, 10, 28, 84},
		StaticText {
			disabled,
			"Name"
		},
		/* [8] */
		{178, 120, 194, 220},
		EditText {
			enabled,
			"0.001"
		},
		/* [9] */
		{40, 10, 56, 84},
		StaticText {
			disabled,
			"Comment"
		},
		/* [10] */
		{174, 116, 198, 224},
		UserItem {
			disabled
		},
		/* [11] */
		{70, 300, 170, 390},
		UserItem {
			disabled
		},
		/* [12] */
		{206, 10, 222, 290},
		UserItem {
			enabled
		},
		/* [13] */
		{226, 10, 246, 30},
		Picture {
			disabled,
			31500
		},
		/* [14] */
		{226, 270, 246, 290},
		Picture {
			disabled,
			31501
		},
		/* [15] */
		{178, 10, 194, 116},
		StaticText {
			disabled,
			"Facet tolerance"
		},
		/* [16] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [17] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [18] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [19] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [20] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [21] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [22] */
		{70, 10, 86, 84},
		StaticText {
			disabled,
			"CS"
		},
		/* [23] */
		{70, 90, 86, 150},
		StaticText {
			disabled,
			"1"
		},
		/* [24] */
		{70, 160, 86, 220},
		StaticText {
			disabled,
			"Family"
		},
		/* [25] */
		{70, 226, 86, 290},
		StaticText {
			disabled,
			"-"
		},
		/* [26] */
		{94, 10, 110, 84},
		StaticText {
			disabled,
			"Role"
		},
		/* [27] */
		{94, 90, 110, 190},
		RadioButton {
			enabled,
			"Part"
		},
		/* [28] */
		{130, 90, 146, 190},
		RadioButton {
			enabled,
			"Fixture"
		},
		/* [29] */
		{112, 90, 128, 190},
		RadioButton {
			enabled,
			"Stock"
		},
		/* [30] */
		{154, 10, 170, 84},
		StaticText {
			disabled,
			"Scale"
		},
		/* [31] */
		{154, 90, 170, 290},
		StaticText {
			disabled,
			""
		},
		/* [32] */
		{284, 10, 300, 120},
		StaticText {
			disabled,
			"Value and bound"
		},
		/* [33] */
		{300, 126, 316, 190},
		StaticText {
			disabled,
			""
		},
		/* [34] */
		{300, 196, 316, 210},
		StaticText {
			disabled,
			"+/-"
		},
		/* [35] */
		{300, 214, 316, 278},
		StaticText {
			disabled,
			""
		},
		/* [36] */
		{300, 284, 316, 340},
		StaticText {
			disabled,
			"in"
		},
		/* [37] */
		{320, 196, 336, 210},
		StaticText {
			disabled,
			"+/-"
		},
		/* [38] */
		{320, 10, 336, 120},
		StaticText {
			disabled,
			"Volume"
		},
		/* [39] */
		{320, 126, 336, 190},
		StaticText {
			disabled,
			""
		},
		/* [40] */
		{300, 342, 316, 356},
		StaticText {
			disabled,
			"2"
		},
		/* [41] */
		{320, 214, 336, 278},
		StaticText {
			disabled,
			""
		},
		/* [42] */
		{320, 284, 336, 340},
		StaticText {
			disabled,
			"in"
		},
		/* [43] */
		{320, 342, 336, 356},
		StaticText {
			disabled,
			"3"
		},
		/* [44] */
		{348, 200, 364, 240},
		StaticText {
			disabled,
			"51"
		},
		/* [45] */
		{348, 10, 364, 90},
		StaticText {
			disabled,
			"Accuracy"
		},
		/* [46] */
		{370, 300, 390, 390},
		Button {
			enabled,
			"Compute"
		},
		/* [47] */
		{348, 96, 364, 196},
		UserItem {
			enabled
		},
		/* [48] */
		{348, 242, 364, 262},
		StaticText {
			disabled,
			"%"
		},
		/* [49] */
		{276, 6, 396, 396},
		UserItem {
			disabled
		},
		/* [50] */
		{268, 12, 284, 140},
		StaticText {
			disabled,
			"Mass properties"
		},
		/* [51] */
		{250, 120, 270, 290},
		UserItem {
			enabled
		},
		/* [52] */
		{250, 10, 266, 116},
		StaticText {
			disabled,
			"Work piece"
		},
		/* [53] */
		{130, 196, 146, 290},
		RadioButton {
			enabled,
			"Fixture 2"
		},
		/* [54] */
		{112, 196, 128, 290},
		RadioButton {
			enabled,
			"Stock 2"
		},
		/* [55] */
		{402, 10, 418, 84},
		StaticText {
			disabled,
			"Body id"
		},
		/* [56] */
		{402, 180, 418, 250},
		StaticText {
			disabled,
			"Operation"
		},
		/* [57] */
		{402, 90, 418, 170},
		StaticText {
			disabled,
			""
		},
		/* [58] */
		{402, 256, 418, 390},
		StaticText {
			disabled,
			""
		}
	}
};

