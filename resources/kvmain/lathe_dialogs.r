# The lathe process dialogs, opened by the process dialog code into their windows: roughing
# (window 69, dialog 142), its pattern-shift sub-dialog (window 77, dialog 145), threading
# (window 70, dialog 143) and drilling (window 71, dialog 140). The item numbers are those the
# dialogs' set-up and item handlers use: numeric fields are edit texts (the roughing and
# threading ones in the dialogs' own tab order), pop-ups and picture buttons user items; the
# items between them are labels.

resource 'DLOG' (142, "Lathe Rough") {
	{40, 40, 698, 700},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	142,
	"Lathe Roughing",
	alertPositionMainScreen
};

resource 'DITL' (142, "Lathe Rough") {
	{	/* array DITLarray: 114 elements */
		/* [1] */
		{10, 10, 28, 160},
		CheckBox {
			enabled,
			"Face"
		},
		/* [2] */
		{10, 170, 28, 320},
		CheckBox {
			enabled,
			"X side"
		},
		/* [3] */
		{10, 330, 28, 480},
		StaticText {
			disabled,
			" "
		},
		/* [4] */
		{10, 490, 28, 640},
		CheckBox {
			enabled,
			"Both sides"
		},
		/* [5] */
		{32, 10, 50, 160},
		RadioButton {
			enabled,
			"Outside"
		},
		/* [6] */
		{32, 170, 50, 320},
		RadioButton {
			enabled,
			"Inside"
		},
		/* [7] */
		{32, 330, 50, 480},
		RadioButton {
			enabled,
			"Face"
		},
		/* [8] */
		{32, 490, 50, 640},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{54, 10, 72, 160},
		StaticText {
			disabled,
			" "
		},
		/* [10] */
		{54, 170, 72, 320},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{54, 330, 72, 480},
		StaticText {
			disabled,
			" "
		},
		/* [12] */
		{54, 490, 72, 640},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{76, 10, 94, 160},
		StaticText {
			disabled,
			" "
		},
		/* [14] */
		{76, 170, 94, 320},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{76, 330, 94, 480},
		StaticText {
			disabled,
			" "
		},
		/* [16] */
		{76, 490, 94, 640},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{98, 10, 116, 160},
		StaticText {
			disabled,
			" "
		},
		/* [18] */
		{98, 170, 116, 320},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{98, 330, 116, 480},
		StaticText {
			disabled,
			" "
		},
		/* [20] */
		{98, 490, 116, 640},
		StaticText {
			disabled,
			" "
		},
		/* [21] */
		{120, 10, 138, 160},
		StaticText {
			disabled,
			" "
		},
		/* [22] */
		{120, 170, 138, 320},
		StaticText {
			disabled,
			" "
		},
		/* [23] */
		{120, 330, 138, 480},
		UserItem {
			enabled
		},
		/* [24] */
		{120, 490, 138, 640},
		RadioButton {
			enabled,
			"Lines"
		},
		/* [25] */
		{142, 10, 160, 160},
		RadioButton {
			enabled,
			"Plunge"
		},
		/* [26] */
		{142, 170, 160, 320},
		RadioButton {
			enabled,
			"Pattern"
		},
		/* [27] */
		{142, 330, 160, 480},
		EditText {
			enabled,
			"0"
		},
		/* [28] */
		{142, 490, 160, 640},
		StaticText {
			disabled,
			" "
		},
		/* [29] */
		{164, 10, 182, 160},
		StaticText {
			disabled,
			" "
		},
		/* [30] */
		{164, 170, 182, 320},
		StaticText {
			disabled,
			" "
		},
		/* [31] */
		{164, 330, 182, 480},
		EditText {
			enabled,
			"0"
		},
		/* [32] */
		{164, 490, 182, 640},
		StaticText {
			disabled,
			" "
		},
		/* [33] */
		{186, 10, 204, 160},
		StaticText {
			disabled,
			" "
		},
		/* [34] */
		{186, 170, 204, 320},
		StaticText {
			disabled,
			" "
		},
		/* [35] */
		{186, 330, 204, 480},
		StaticText {
			disabled,
			" "
		},
		/* [36] */
		{186, 490, 204, 640},
		EditText {
			enabled,
			"0"
		},
		/* [37] */
		{208, 10, 226, 160},
		StaticText {
			disabled,
			" "
		},
		/* [38] */
		{208, 170, 226, 320},
		StaticText {
			disabled,
			" "
		},
		/* [39] */
		{208, 330, 226, 480},
		EditText {
			enabled,
			"0"
		},
		/* [40] */
		{208, 490, 226, 640},
		StaticText {
			disabled,
			" "
		},
		/* [41] */
		{230, 10, 248, 160},
		StaticText {
			disabled,
			" "
		},
		/* [42] */
		{230, 170, 248, 320},
		StaticText {
			disabled,
			" "
		},
		/* [43] */
		{230, 330, 248, 480},
		EditText {
			enabled,
			"0"
		},
		/* [44] */
		{230, 490, 248, 640},
		StaticText {
			disabled,
			" "
		},
		/* [45] */
		{252, 10, 270, 160},
		StaticText {
			disabled,
			" "
		},
		/* [46] */
		{252, 170, 270, 320},
		EditText {
			enabled,
			"0"
		},
		/* [47] */
		{252, 330, 270, 480},
		StaticText {
			disabled,
			" "
		},
		/* [48] */
		{252, 490, 270, 640},
		StaticText {
			disabled,
			" "
		},
		/* [49] */
		{274, 10, 292, 160},
		CheckBox {
			enabled,
			"Option"
		},
		/* [50] */
		{274, 170, 292, 320},
		UserItem {
			enabled
		},
		/* [51] */
		{274, 330, 292, 480},
		EditText {
			enabled,
			"0"
		},
		/* [52] */
		{274, 490, 292, 640},
		StaticText {
			disabled,
			" "
		},
		/* [53] */
		{296, 10, 314, 160},
		StaticText {
			disabled,
			" "
		},
		/* [54] */
		{296, 170, 314, 320},
		EditText {
			enabled,
			"0"
		},
		/* [55] */
		{296, 330, 314, 480},
		StaticText {
			disabled,
			" "
		},
		/* [56] */
		{296, 490, 314, 640},
		StaticText {
			disabled,
			" "
		},
		/* [57] */
		{318, 10, 336, 160},
		EditText {
			enabled,
			"0"
		},
		/* [58] */
		{318, 170, 336, 320},
		StaticText {
			disabled,
			" "
		},
		/* [59] */
		{318, 330, 336, 480},
		StaticText {
			disabled,
			" "
		},
		/* [60] */
		{318, 490, 336, 640},
		StaticText {
			disabled,
			" "
		},
		/* [61] */
		{340, 10, 358, 160},
		RadioButton {
			enabled,
			"Down"
		},
		/* [62] */
		{340, 170, 358, 320},
		RadioButton {
			enabled,
			"Shift"
		},
		/* [63] */
		{340, 330, 358, 480},
		EditText {
			enabled,
			"0"
		},
		/* [64] */
		{340, 490, 358, 640},
		StaticText {
			disabled,
			" "
		},
		/* [65] */
		{362, 10, 380, 160},
		StaticText {
			disabled,
			" "
		},
		/* [66] */
		{362, 170, 380, 320},
		CheckBox {
			enabled,
			"Option"
		},
		/* [67] */
		{362, 330, 380, 480},
		StaticText {
			disabled,
			" "
		},
		/* [68] */
		{362, 490, 380, 640},
		CheckBox {
			enabled,
			"Option"
		},
		/* [69] */
		{384, 10, 402, 160},
		CheckBox {
			enabled,
			"Option"
		},
		/* [70] */
		{384, 170, 402, 320},
		CheckBox {
			enabled,
			"Option"
		},
		/* [71] */
		{384, 330, 402, 480},
		UserItem {
			enabled
		},
		/* [72] */
		{384, 490, 402, 640},
		CheckBox {
			enabled,
			"Option"
		},
		/* [73] */
		{406, 10, 424, 160},
		CheckBox {
			enabled,
			"Option"
		},
		/* [74] */
		{406, 170, 424, 320},
		CheckBox {
			enabled,
			"Option"
		},
		/* [75] */
		{406, 330, 424, 480},
		CheckBox {
			enabled,
			"Option"
		},
		/* [76] */
		{406, 490, 424, 640},
		StaticText {
			disabled,
			" "
		},
		/* [77] */
		{428, 10, 446, 160},
		StaticText {
			disabled,
			" "
		},
		/* [78] */
		{428, 170, 446, 320},
		StaticText {
			disabled,
			" "
		},
		/* [79] */
		{428, 330, 446, 480},
		CheckBox {
			enabled,
			"Option"
		},
		/* [80] */
		{428, 490, 446, 640},
		StaticText {
			disabled,
			" "
		},
		/* [81] */
		{450, 10, 468, 160},
		StaticText {
			disabled,
			" "
		},
		/* [82] */
		{450, 170, 468, 320},
		Button {
			enabled,
			"Look up"
		},
		/* [83] */
		{450, 330, 468, 480},
		Button {
			enabled,
			"Look up"
		},
		/* [84] */
		{450, 490, 468, 640},
		CheckBox {
			enabled,
			"Option"
		},
		/* [85] */
		{472, 10, 490, 160},
		UserItem {
			enabled
		},
		/* [86] */
		{472, 170, 490, 320},
		StaticText {
			disabled,
			" "
		},
		/* [87] */
		{472, 330, 490, 480},
		EditText {
			enabled,
			"0"
		},
		/* [88] */
		{472, 490, 490, 640},
		StaticText {
			disabled,
			" "
		},
		/* [89] */
		{494, 10, 512, 160},
		RadioButton {
			enabled,
			"Back"
		},
		/* [90] */
		{494, 170, 512, 320},
		StaticText {
			disabled,
			" "
		},
		/* [91] */
		{494, 330, 512, 480},
		CheckBox {
			enabled,
			"Option"
		},
		/* [92] */
		{494, 490, 512, 640},
		CheckBox {
			enabled,
			"Option"
		},
		/* [93] */
		{516, 10, 534, 160},
		EditText {
			enabled,
			"0"
		},
		/* [94] */
		{516, 170, 534, 320},
		StaticText {
			disabled,
			" "
		},
		/* [95] */
		{516, 330, 534, 480},
		StaticText {
			disabled,
			" "
		},
		/* [96] */
		{516, 490, 534, 640},
		EditText {
			enabled,
			"0"
		},
		/* [97] */
		{538, 10, 556, 160},
		StaticText {
			disabled,
			" "
		},
		/* [98] */
		{538, 170, 556, 320},
		Button {
			enabled,
			"Look up"
		},
		/* [99] */
		{538, 330, 556, 480},
		StaticText {
			disabled,
			" "
		},
		/* [100] */
		{538, 490, 556, 640},
		CheckBox {
			enabled,
			"Option"
		},
		/* [101] */
		{560, 10, 578, 160},
		EditText {
			enabled,
			"0"
		},
		/* [102] */
		{560, 170, 578, 320},
		StaticText {
			disabled,
			" "
		},
		/* [103] */
		{560, 330, 578, 480},
		StaticText {
			disabled,
			" "
		},
		/* [104] */
		{560, 490, 578, 640},
		StaticText {
			disabled,
			" "
		},
		/* [105] */
		{582, 10, 600, 160},
		EditText {
			enabled,
			"0"
		},
		/* [106] */
		{582, 170, 600, 320},
		StaticText {
			disabled,
			" "
		},
		/* [107] */
		{582, 330, 600, 480},
		StaticText {
			disabled,
			" "
		},
		/* [108] */
		{582, 490, 600, 640},
		StaticText {
			disabled,
			" "
		},
		/* [109] */
		{604, 10, 622, 160},
		RadioButton {
			enabled,
			"Pocket"
		},
		/* [110] */
		{604, 170, 622, 320},
		StaticText {
			disabled,
			" "
		},
		/* [111] */
		{604, 330, 622, 480},
		StaticText {
			disabled,
			" "
		},
		/* [112] */
		{604, 490, 622, 640},
		EditText {
			enabled,
			"0"
		},
		/* [113] */
		{626, 10, 644, 160},
		StaticText {
			disabled,
			" "
		},
		/* [114] */
		{626, 170, 644, 320},
		CheckBox {
			enabled,
			"Option"
		}
	}
};

resource 'DLOG' (145, "Pattern Shift") {
	{40, 40, 170, 700},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	145,
	"Pattern Shift",
	alertPositionMainScreen
};

resource 'DITL' (145, "Pattern Shift") {
	{	/* array DITLarray: 18 elements */
		/* [1] */
		{10, 10, 28, 160},
		EditText {
			enabled,
			"0"
		},
		/* [2] */
		{10, 170, 28, 320},
		StaticText {
			disabled,
			" "
		},
		/* [3] */
		{10, 330, 28, 480},
		StaticText {
			disabled,
			" "
		},
		/* [4] */
		{10, 490, 28, 640},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{32, 10, 50, 160},
		StaticText {
			disabled,
			" "
		},
		/* [6] */
		{32, 170, 50, 320},
		StaticText {
			disabled,
			" "
		},
		/* [7] */
		{32, 330, 50, 480},
		UserItem {
			enabled
		},
		/* [8] */
		{32, 490, 50, 640},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{54, 10, 72, 160},
		StaticText {
			disabled,
			" "
		},
		/* [10] */
		{54, 170, 72, 320},
		StaticText {
			disabled,
			" "
		},
		/* [11] */
		{54, 330, 72, 480},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{54, 490, 72, 640},
		StaticText {
			disabled,
			" "
		},
		/* [13] */
		{76, 10, 94, 160},
		StaticText {
			disabled,
			" "
		},
		/* [14] */
		{76, 170, 94, 320},
		CheckBox {
			enabled,
			"Shift each level"
		},
		/* [15] */
		{76, 330, 94, 480},
		EditText {
			enabled,
			"0"
		},
		/* [16] */
		{76, 490, 94, 640},
		StaticText {
			disabled,
			" "
		},
		/* [17] */
		{98, 10, 116, 160},
		StaticText {
			disabled,
			" "
		},
		/* [18] */
		{98, 170, 116, 320},
		CheckBox {
			enabled,
			"Turn the levels"
		}
	}
};

resource 'DLOG' (143, "Lathe Thread") {
	{40, 40, 588, 700},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	143,
	"Lathe Threading",
	alertPositionMainScreen
};

resource 'DITL' (143, "Lathe Thread") {
	{	/* array DITLarray: 96 elements */
		/* [1] */
		{10, 10, 28, 160},
		RadioButton {
			enabled,
			"Toward"
		},
		/* [2] */
		{10, 170, 28, 320},
		RadioButton {
			enabled,
			"Away"
		},
		/* [3] */
		{10, 330, 28, 480},
		StaticText {
			disabled,
			" "
		},
		/* [4] */
		{10, 490, 28, 640},
		RadioButton {
			enabled,
			"Outside"
		},
		/* [5] */
		{32, 10, 50, 160},
		RadioButton {
			enabled,
			"Inside"
		},
		/* [6] */
		{32, 170, 50, 320},
		RadioButton {
			enabled,
			"Reference angle"
		},
		/* [7] */
		{32, 330, 50, 480},
		RadioButton {
			enabled,
			"Own angle"
		},
		/* [8] */
		{32, 490, 50, 640},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{54, 10, 72, 160},
		StaticText {
			disabled,
			" "
		},
		/* [10] */
		{54, 170, 72, 320},
		CheckBox {
			enabled,
			"Alternate flanks"
		},
		/* [11] */
		{54, 330, 72, 480},
		StaticText {
			disabled,
			" "
		},
		/* [12] */
		{54, 490, 72, 640},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{76, 10, 94, 160},
		StaticText {
			disabled,
			" "
		},
		/* [14] */
		{76, 170, 94, 320},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{76, 330, 94, 480},
		StaticText {
			disabled,
			" "
		},
		/* [16] */
		{76, 490, 94, 640},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{98, 10, 116, 160},
		StaticText {
			disabled,
			" "
		},
		/* [18] */
		{98, 170, 116, 320},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{98, 330, 116, 480},
		StaticText {
			disabled,
			" "
		},
		/* [20] */
		{98, 490, 116, 640},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{120, 10, 138, 160},
		StaticText {
			disabled,
			" "
		},
		/* [22] */
		{120, 170, 138, 320},
		EditText {
			enabled,
			"0"
		},
		/* [23] */
		{120, 330, 138, 480},
		StaticText {
			disabled,
			" "
		},
		/* [24] */
		{120, 490, 138, 640},
		EditText {
			enabled,
			"0"
		},
		/* [25] */
		{142, 10, 160, 160},
		StaticText {
			disabled,
			" "
		},
		/* [26] */
		{142, 170, 160, 320},
		EditText {
			enabled,
			"0"
		},
		/* [27] */
		{142, 330, 160, 480},
		StaticText {
			disabled,
			" "
		},
		/* [28] */
		{142, 490, 160, 640},
		StaticText {
			disabled,
			" "
		},
		/* [29] */
		{164, 10, 182, 160},
		StaticText {
			disabled,
			" "
		},
		/* [30] */
		{164, 170, 182, 320},
		StaticText {
			disabled,
			" "
		},
		/* [31] */
		{164, 330, 182, 480},
		StaticText {
			disabled,
			" "
		},
		/* [32] */
		{164, 490, 182, 640},
		StaticText {
			disabled,
			" "
		},
		/* [33] */
		{186, 10, 204, 160},
		UserItem {
			enabled
		},
		/* [34] */
		{186, 170, 204, 320},
		StaticText {
			disabled,
			" "
		},
		/* [35] */
		{186, 330, 204, 480},
		EditText {
			enabled,
			"0"
		},
		/* [36] */
		{186, 490, 204, 640},
		StaticText {
			disabled,
			" "
		},
		/* [37] */
		{208, 10, 226, 160},
		StaticText {
			disabled,
			" "
		},
		/* [38] */
		{208, 170, 226, 320},
		EditText {
			enabled,
			"0"
		},
		/* [39] */
		{208, 330, 226, 480},
		StaticText {
			disabled,
			" "
		},
		/* [40] */
		{208, 490, 226, 640},
		StaticText {
			disabled,
			" "
		},
		/* [41] */
		{230, 10, 248, 160},
		StaticText {
			disabled,
			" "
		},
		/* [42] */
		{230, 170, 248, 320},
		EditText {
			enabled,
			"0"
		},
		/* [43] */
		{230, 330, 248, 480},
		StaticText {
			disabled,
			" "
		},
		/* [44] */
		{230, 490, 248, 640},
		StaticText {
			disabled,
			" "
		},
		/* [45] */
		{252, 10, 270, 160},
		EditText {
			enabled,
			"0"
		},
		/* [46] */
		{252, 170, 270, 320},
		StaticText {
			disabled,
			" "
		},
		/* [47] */
		{252, 330, 270, 480},
		StaticText {
			disabled,
			" "
		},
		/* [48] */
		{252, 490, 270, 640},
		EditText {
			enabled,
			"0"
		},
		/* [49] */
		{274, 10, 292, 160},
		StaticText {
			disabled,
			" "
		},
		/* [50] */
		{274, 170, 292, 320},
		StaticText {
			disabled,
			" "
		},
		/* [51] */
		{274, 330, 292, 480},
		EditText {
			enabled,
			"0"
		},
		/* [52] */
		{274, 490, 292, 640},
		StaticText {
			disabled,
			" "
		},
		/* [53] */
		{296, 10, 314, 160},
		StaticText {
			disabled,
			" "
		},
		/* [54] */
		{296, 170, 314, 320},
		EditText {
			enabled,
			"0"
		},
		/* [55] */
		{296, 330, 314, 480},
		StaticText {
			disabled,
			" "
		},
		/* [56] */
		{296, 490, 314, 640},
		StaticText {
			disabled,
			" "
		},
		/* [57] */
		{318, 10, 336, 160},
		EditText {
			enabled,
			"0"
		},
		/* [58] */
		{318, 170, 336, 320},
		StaticText {
			disabled,
			" "
		},
		/* [59] */
		{318, 330, 336, 480},
		StaticText {
			disabled,
			" "
		},
		/* [60] */
		{318, 490, 336, 640},
		StaticText {
			disabled,
			" "
		},
		/* [61] */
		{340, 10, 358, 160},
		RadioButton {
			enabled,
			"Constant"
		},
		/* [62] */
		{340, 170, 358, 320},
		RadioButton {
			enabled,
			"Equal area"
		},
		/* [63] */
		{340, 330, 358, 480},
		RadioButton {
			enabled,
			"Custom"
		},
		/* [64] */
		{340, 490, 358, 640},
		CheckBox {
			enabled,
			"Finish pass"
		},
		/* [65] */
		{362, 10, 380, 160},
		EditText {
			enabled,
			"0"
		},
		/* [66] */
		{362, 170, 380, 320},
		StaticText {
			disabled,
			" "
		},
		/* [67] */
		{362, 330, 380, 480},
		StaticText {
			disabled,
			" "
		},
		/* [68] */
		{362, 490, 380, 640},
		EditText {
			enabled,
			"0"
		},
		/* [69] */
		{384, 10, 402, 160},
		StaticText {
			disabled,
			" "
		},
		/* [70] */
		{384, 170, 402, 320},
		StaticText {
			disabled,
			" "
		},
		/* [71] */
		{384, 330, 402, 480},
		StaticText {
			disabled,
			" "
		},
		/* [72] */
		{384, 490, 402, 640},
		CheckBox {
			enabled,
			"Option"
		},
		/* [73] */
		{406, 10, 424, 160},
		CheckBox {
			enabled,
			"Coolant"
		},
		/* [74] */
		{406, 170, 424, 320},
		UserItem {
			enabled
		},
		/* [75] */
		{406, 330, 424, 480},
		CheckBox {
			enabled,
			"Own moves"
		},
		/* [76] */
		{406, 490, 424, 640},
		StaticText {
			disabled,
			" "
		},
		/* [77] */
		{428, 10, 446, 160},
		EditText {
			enabled,
			"0"
		},
		/* [78] */
		{428, 170, 446, 320},
		StaticText {
			disabled,
			" "
		},
		/* [79] */
		{428, 330, 446, 480},
		StaticText {
			disabled,
			" "
		},
		/* [80] */
		{428, 490, 446, 640},
		StaticText {
			disabled,
			" "
		},
		/* [81] */
		{450, 10, 468, 160},
		StaticText {
			disabled,
			" "
		},
		/* [82] */
		{450, 170, 468, 320},
		StaticText {
			disabled,
			" "
		},
		/* [83] */
		{450, 330, 468, 480},
		StaticText {
			disabled,
			" "
		},
		/* [84] */
		{450, 490, 468, 640},
		Button {
			enabled,
			"Look up"
		},
		/* [85] */
		{472, 10, 490, 160},
		UserItem {
			enabled
		},
		/* [86] */
		{472, 170, 490, 320},
		StaticText {
			disabled,
			" "
		},
		/* [87] */
		{472, 330, 490, 480},
		CheckBox {
			enabled,
			"X side"
		},
		/* [88] */
		{472, 490, 490, 640},
		StaticText {
			disabled,
			" "
		},
		/* [89] */
		{494, 10, 512, 160},
		CheckBox {
			enabled,
			"Option"
		},
		/* [90] */
		{494, 170, 512, 320},
		CheckBox {
			enabled,
			"Automatic clearances"
		},
		/* [91] */
		{494, 330, 512, 480},
		EditText {
			enabled,
			"0"
		},
		/* [92] */
		{494, 490, 512, 640},
		StaticText {
			disabled,
			" "
		},
		/* [93] */
		{516, 10, 534, 160},
		StaticText {
			disabled,
			" "
		},
		/* [94] */
		{516, 170, 534, 320},
		RadioButton {
			enabled,
			"Follow geometry"
		},
		/* [95] */
		{516, 330, 534, 480},
		RadioButton {
			enabled,
			"Straight"
		},
		/* [96] */
		{516, 490, 534, 640},
		EditText {
			enabled,
			"0"
		}
	}
};

resource 'DLOG' (140, "Lathe Drill") {
	{40, 40, 478, 700},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	140,
	"Lathe Drilling",
	alertPositionMainScreen
};

resource 'DITL' (140, "Lathe Drill") {
	{	/* array DITLarray: 75 elements */
		/* [1] */
		{10, 10, 28, 160},
		RadioButton {
			enabled,
			"Drill"
		},
		/* [2] */
		{10, 170, 28, 320},
		RadioButton {
			enabled,
			"Peck"
		},
		/* [3] */
		{10, 330, 28, 480},
		RadioButton {
			enabled,
			"Chip break"
		},
		/* [4] */
		{10, 490, 28, 640},
		RadioButton {
			enabled,
			"Tap"
		},
		/* [5] */
		{32, 10, 50, 160},
		RadioButton {
			enabled,
			"Bore"
		},
		/* [6] */
		{32, 170, 50, 320},
		RadioButton {
			enabled,
			"Ream"
		},
		/* [7] */
		{32, 330, 50, 480},
		CheckBox {
			enabled,
			"Further cycles"
		},
		/* [8] */
		{32, 490, 50, 640},
		UserItem {
			enabled
		},
		/* [9] */
		{54, 10, 72, 160},
		StaticText {
			disabled,
			" "
		},
		/* [10] */
		{54, 170, 72, 320},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{54, 330, 72, 480},
		StaticText {
			disabled,
			" "
		},
		/* [12] */
		{54, 490, 72, 640},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{76, 10, 94, 160},
		StaticText {
			disabled,
			" "
		},
		/* [14] */
		{76, 170, 94, 320},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{76, 330, 94, 480},
		StaticText {
			disabled,
			" "
		},
		/* [16] */
		{76, 490, 94, 640},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{98, 10, 116, 160},
		StaticText {
			disabled,
			" "
		},
		/* [18] */
		{98, 170, 116, 320},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{98, 330, 116, 480},
		StaticText {
			disabled,
			" "
		},
		/* [20] */
		{98, 490, 116, 640},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{120, 10, 138, 160},
		StaticText {
			disabled,
			" "
		},
		/* [22] */
		{120, 170, 138, 320},
		StaticText {
			disabled,
			" "
		},
		/* [23] */
		{120, 330, 138, 480},
		StaticText {
			disabled,
			" "
		},
		/* [24] */
		{120, 490, 138, 640},
		StaticText {
			disabled,
			" "
		},
		/* [25] */
		{142, 10, 160, 160},
		EditText {
			enabled,
			"0"
		},
		/* [26] */
		{142, 170, 160, 320},
		StaticText {
			disabled,
			" "
		},
		/* [27] */
		{142, 330, 160, 480},
		StaticText {
			disabled,
			" "
		},
		/* [28] */
		{142, 490, 160, 640},
		EditText {
			enabled,
			"0"
		},
		/* [29] */
		{164, 10, 182, 160},
		StaticText {
			disabled,
			" "
		},
		/* [30] */
		{164, 170, 182, 320},
		StaticText {
			disabled,
			" "
		},
		/* [31] */
		{164, 330, 182, 480},
		EditText {
			enabled,
			"0"
		},
		/* [32] */
		{164, 490, 182, 640},
		StaticText {
			disabled,
			" "
		},
		/* [33] */
		{186, 10, 204, 160},
		StaticText {
			disabled,
			" "
		},
		/* [34] */
		{186, 170, 204, 320},
		EditText {
			enabled,
			"0"
		},
		/* [35] */
		{186, 330, 204, 480},
		StaticText {
			disabled,
			" "
		},
		/* [36] */
		{186, 490, 204, 640},
		StaticText {
			disabled,
			" "
		},
		/* [37] */
		{208, 10, 226, 160},
		EditText {
			enabled,
			"0"
		},
		/* [38] */
		{208, 170, 226, 320},
		StaticText {
			disabled,
			" "
		},
		/* [39] */
		{208, 330, 226, 480},
		Button {
			enabled,
			"Look up"
		},
		/* [40] */
		{208, 490, 226, 640},
		EditText {
			enabled,
			"0"
		},
		/* [41] */
		{230, 10, 248, 160},
		StaticText {
			disabled,
			" "
		},
		/* [42] */
		{230, 170, 248, 320},
		Button {
			enabled,
			"Look up"
		},
		/* [43] */
		{230, 330, 248, 480},
		EditText {
			enabled,
			"0"
		},
		/* [44] */
		{230, 490, 248, 640},
		StaticText {
			disabled,
			" "
		},
		/* [45] */
		{252, 10, 270, 160},
		StaticText {
			disabled,
			" "
		},
		/* [46] */
		{252, 170, 270, 320},
		StaticText {
			disabled,
			" "
		},
		/* [47] */
		{252, 330, 270, 480},
		StaticText {
			disabled,
			" "
		},
		/* [48] */
		{252, 490, 270, 640},
		EditText {
			enabled,
			"0"
		},
		/* [49] */
		{274, 10, 292, 160},
		StaticText {
			disabled,
			" "
		},
		/* [50] */
		{274, 170, 292, 320},
		StaticText {
			disabled,
			" "
		},
		/* [51] */
		{274, 330, 292, 480},
		CheckBox {
			enabled,
			"Coolant"
		},
		/* [52] */
		{274, 490, 292, 640},
		UserItem {
			enabled
		},
		/* [53] */
		{296, 10, 314, 160},
		CheckBox {
			enabled,
			"Own moves"
		},
		/* [54] */
		{296, 170, 314, 320},
		UserItem {
			enabled
		},
		/* [55] */
		{296, 330, 314, 480},
		StaticText {
			disabled,
			" "
		},
		/* [56] */
		{296, 490, 314, 640},
		StaticText {
			disabled,
			" "
		},
		/* [57] */
		{318, 10, 336, 160},
		StaticText {
			disabled,
			" "
		},
		/* [58] */
		{318, 170, 336, 320},
		StaticText {
			disabled,
			" "
		},
		/* [59] */
		{318, 330, 336, 480},
		StaticText {
			disabled,
			" "
		},
		/* [60] */
		{318, 490, 336, 640},
		RadioButton {
			enabled,
			"Toward"
		},
		/* [61] */
		{340, 10, 358, 160},
		RadioButton {
			enabled,
			"Away"
		},
		/* [62] */
		{340, 170, 358, 320},
		StaticText {
			disabled,
			" "
		},
		/* [63] */
		{340, 330, 358, 480},
		StaticText {
			disabled,
			" "
		},
		/* [64] */
		{340, 490, 358, 640},
		EditText {
			enabled,
			"0"
		},
		/* [65] */
		{362, 10, 380, 160},
		StaticText {
			disabled,
			" "
		},
		/* [66] */
		{362, 170, 380, 320},
		EditText {
			enabled,
			"0"
		},
		/* [67] */
		{362, 330, 380, 480},
		StaticText {
			disabled,
			" "
		},
		/* [68] */
		{362, 490, 380, 640},
		EditText {
			enabled,
			"0"
		},
		/* [69] */
		{384, 10, 402, 160},
		StaticText {
			disabled,
			" "
		},
		/* [70] */
		{384, 170, 402, 320},
		EditText {
			enabled,
			"0"
		},
		/* [71] */
		{384, 330, 402, 480},
		StaticText {
			disabled,
			" "
		},
		/* [72] */
		{384, 490, 402, 640},
		UserItem {
			enabled
		},
		/* [73] */
		{406, 10, 424, 160},
		StaticText {
			disabled,
			" "
		},
		/* [74] */
		{406, 170, 424, 320},
		CheckBox {
			enabled,
			"Automatic clearances"
		},
		/* [75] */
		{406, 330, 424, 480},
		StaticText {
			disabled,
			" "
		}
	}
};
