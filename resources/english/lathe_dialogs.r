resource 'DLOG' (142, "Lathe rough") {
	{60, 60, 916, 700},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	142,
	"Lathe rough",
	alertPositionMainScreen
};
resource 'DITL' (142, "Lathe rough") {
	{	/* array DITLarray: 114 elements */
		/* [1] */
		{10, 10, 28, 208},
		CheckBox {
			enabled,
			"Rough the face"
		},
		/* [2] */
		{10, 216, 28, 414},
		CheckBox {
			enabled,
			"X side"
		},
		/* [3] */
		{10, 422, 28, 620},
		StaticText {
			disabled,
			""
		},
		/* [4] */
		{32, 10, 50, 208},
		CheckBox {
			enabled,
			"Both directions"
		},
		/* [5] */
		{32, 216, 50, 414},
		RadioButton {
			enabled,
			"Outside"
		},
		/* [6] */
		{32, 422, 50, 620},
		RadioButton {
			enabled,
			"Inside"
		},
		/* [7] */
		{54, 10, 72, 208},
		RadioButton {
			enabled,
			"Face"
		},
		/* [8] */
		{54, 216, 72, 414},
		EditText {
			enabled,
			""
		},
		/* [9] */
		{54, 422, 72, 620},
		StaticText {
			disabled,
			"Clearance"
		},
		/* [10] */
		{76, 10, 94, 208},
		EditText {
			enabled,
			""
		},
		/* [11] */
		{76, 216, 94, 414},
		StaticText {
			disabled,
			"Clearance"
		},
		/* [12] */
		{76, 422, 94, 620},
		EditText {
			enabled,
			""
		},
		/* [13] */
		{98, 10, 116, 208},
		StaticText {
			disabled,
			"Retract"
		},
		/* [14] */
		{98, 216, 116, 414},
		EditText {
			enabled,
			""
		},
		/* [15] */
		{98, 422, 116, 620},
		StaticText {
			disabled,
			"Start"
		},
		/* [16] */
		{120, 10, 138, 208},
		EditText {
			enabled,
			""
		},
		/* [17] */
		{120, 216, 138, 414},
		StaticText {
			disabled,
			"Retract"
		},
		/* [18] */
		{120, 422, 138, 620},
		EditText {
			enabled,
			""
		},
		/* [19] */
		{142, 10, 160, 208},
		StaticText {
			disabled,
			"Start"
		},
		/* [20] */
		{142, 216, 160, 414},
		StaticText {
			disabled,
			""
		},
		/* [21] */
		{142, 422, 160, 620},
		StaticText {
			disabled,
			""
		},
		/* [22] */
		{164, 10, 182, 208},
		StaticText {
			disabled,
			""
		},
		/* [23] */
		{164, 216, 182, 414},
		Picture {
			disabled,
			142
		},
		/* [24] */
		{164, 422, 182, 620},
		RadioButton {
			enabled,
			"Turn"
		},
		/* [25] */
		{186, 10, 204, 208},
		RadioButton {
			enabled,
			"Plunge"
		},
		/* [26] */
		{186, 216, 204, 414},
		RadioButton {
			enabled,
			"Deflection"
		},
		/* [27] */
		{186, 422, 204, 620},
		EditText {
			enabled,
			""
		},
		/* [28] */
		{208, 10, 226, 208},
		StaticText {
			disabled,
			""
		},
		/* [29] */
		{208, 216, 226, 414},
		StaticText {
			disabled,
			""
		},
		/* [30] */
		{208, 422, 226, 620},
		StaticText {
			disabled,
			""
		},
		/* [31] */
		{230, 10, 248, 208},
		EditText {
			enabled,
			""
		},
		/* [32] */
		{230, 216, 248, 414},
		StaticText {
			disabled,
			""
		},
		/* [33] */
		{230, 422, 248, 620},
		StaticText {
			disabled,
			""
		},
		/* [34] */
		{252, 10, 270, 208},
		StaticText {
			disabled,
			""
		},
		/* [35] */
		{252, 216, 270, 414},
		StaticText {
			disabled,
			""
		},
		/* [36] */
		{252, 422, 270, 620},
		EditText {
			enabled,
			""
		},
		/* [37] */
		{274, 10, 292, 208},
		StaticText {
			disabled,
			""
		},
		/* [38] */
		{274, 216, 292, 414},
		StaticText {
			disabled,
			""
		},
		/* [39] */
		{274, 422, 292, 620},
		EditText {
			enabled,
			""
		},
		/* [40] */
		{296, 10, 314, 208},
		StaticText {
			disabled,
			""
		},
		/* [41] */
		{296, 216, 314, 414},
		StaticText {
			disabled,
			""
		},
		/* [42] */
		{296, 422, 314, 620},
		StaticText {
			disabled,
			""
		},
		/* [43] */
		{318, 10, 336, 208},
		EditText {
			enabled,
			""
		},
		/* [44] */
		{318, 216, 336, 414},
		StaticText {
			disabled,
			""
		},
		/* [45] */
		{318, 422, 336, 620},
		StaticText {
			disabled,
			""
		},
		/* [46] */
		{340, 10, 358, 208},
		EditText {
			enabled,
			""
		},
		/* [47] */
		{340, 216, 358, 414},
		StaticText {
			disabled,
			""
		},
		/* [48] */
		{340, 422, 358, 620},
		StaticText {
			disabled,
			""
		},
		/* [49] */
		{362, 10, 380, 208},
		CheckBox {
			enabled,
			"Constant surface speed"
		},
		/* [50] */
		{362, 216, 380, 414},
		UserItem {
			enabled
		},
		/* [51] */
		{362, 422, 380, 620},
		EditText {
			enabled,
			""
		},
		/* [52] */
		{384, 10, 402, 208},
		StaticText {
			disabled,
			""
		},
		/* [53] */
		{384, 216, 402, 414},
		StaticText {
			disabled,
			""
		},
		/* [54] */
		{384, 422, 402, 620},
		EditText {
			enabled,
			""
		},
		/* [55] */
		{406, 10, 424, 208},
		StaticText {
			disabled,
			""
		},
		/* [56] */
		{406, 216, 424, 414},
		StaticText {
			disabled,
			""
		},
		/* [57] */
		{406, 422, 424, 620},
		EditText {
			enabled,
			""
		},
		/* [58] */
		{428, 10, 446, 208},
		StaticText {
			disabled,
			""
		},
		/* [59] */
		{428, 216, 446, 414},
		StaticText {
			disabled,
			""
		},
		/* [60] */
		{428, 422, 446, 620},
		StaticText {
			disabled,
			""
		},
		/* [61] */
		{450, 10, 468, 208},
		RadioButton {
			enabled,
			"Pattern shift"
		},
		/* [62] */
		{450, 216, 468, 414},
		RadioButton {
			enabled,
			"Plain"
		},
		/* [63] */
		{450, 422, 468, 620},
		EditText {
			enabled,
			""
		},
		/* [64] */
		{472, 10, 490, 208},
		StaticText {
			disabled,
			""
		},
		/* [65] */
		{472, 216, 490, 414},
		StaticText {
			disabled,
			""
		},
		/* [66] */
		{472, 422, 490, 620},
		CheckBox {
			enabled,
			"Finish pass"
		},
		/* [67] */
		{494, 10, 512, 208},
		StaticText {
			disabled,
			""
		},
		/* [68] */
		{494, 216, 512, 414},
		CheckBox {
			enabled,
			""
		},
		/* [69] */
		{494, 422, 512, 620},
		CheckBox {
			enabled,
			"Own clearance moves"
		},
		/* [70] */
		{516, 10, 534, 208},
		CheckBox {
			enabled,
			"Coolant"
		},
		/* [71] */
		{516, 216, 534, 414},
		UserItem {
			enabled
		},
		/* [72] */
		{516, 422, 534, 620},
		CheckBox {
			enabled,
			"Rough X"
		},
		/* [73] */
		{538, 10, 556, 208},
		CheckBox {
			enabled,
			"Rough Z"
		},
		/* [74] */
		{538, 216, 556, 414},
		CheckBox {
			enabled,
			"Semi-finish X"
		},
		/* [75] */
		{538, 422, 556, 620},
		CheckBox {
			enabled,
			"Semi-finish Z"
		},
		/* [76] */
		{560, 10, 578, 208},
		StaticText {
			disabled,
			""
		},
		/* [77] */
		{560, 216, 578, 414},
		StaticText {
			disabled,
			""
		},
		/* [78] */
		{560, 422, 578, 620},
		StaticText {
			disabled,
			""
		},
		/* [79] */
		{582, 10, 600, 208},
		CheckBox {
			enabled,
			"Undercuts"
		},
		/* [80] */
		{582, 216, 600, 414},
		StaticText {
			disabled,
			""
		},
		/* [81] */
		{582, 422, 600, 620},
		StaticText {
			disabled,
			""
		},
		/* [82] */
		{604, 10, 622, 208},
		Button {
			enabled,
			"Look up"
		},
		/* [83] */
		{604, 216, 622, 414},
		Button {
			enabled,
			"Look up"
		},
		/* [84] */
		{604, 422, 622, 620},
		CheckBox {
			enabled,
			"Stock check"
		},
		/* [85] */
		{626, 10, 644, 208},
		UserItem {
			enabled
		},
		/* [86] */
		{626, 216, 644, 414},
		StaticText {
			disabled,
			""
		},
		/* [87] */
		{626, 422, 644, 620},
		EditText {
			enabled,
			""
		},
		/* [88] */
		{648, 10, 666, 208},
		StaticText {
			disabled,
			"Retract"
		},
		/* [89] */
		{648, 216, 666, 414},
		RadioButton {
			enabled,
			"Back face"
		},
		/* [90] */
		{648, 422, 666, 620},
		StaticText {
			disabled,
			""
		},
		/* [91] */
		{670, 10, 688, 208},
		CheckBox {
			enabled,
			""
		},
		/* [92] */
		{670, 216, 688, 414},
		CheckBox {
			enabled,
			"Automatic clearance"
		},
		/* [93] */
		{670, 422, 688, 620},
		EditText {
			enabled,
			""
		},
		/* [94] */
		{692, 10, 710, 208},
		StaticText {
			disabled,
			""
		},
		/* [95] */
		{692, 216, 710, 414},
		StaticText {
			disabled,
			""
		},
		/* [96] */
		{692, 422, 710, 620},
		EditText {
			enabled,
			""
		},
		/* [97] */
		{714, 10, 732, 208},
		StaticText {
			disabled,
			""
		},
		/* [98] */
		{714, 216, 732, 414},
		Button {
			enabled,
			"Look up"
		},
		/* [99] */
		{714, 422, 732, 620},
		StaticText {
			disabled,
			""
		},
		/* [100] */
		{736, 10, 754, 208},
		CheckBox {
			enabled,
			"Second cut"
		},
		/* [101] */
		{736, 216, 754, 414},
		EditText {
			enabled,
			""
		},
		/* [102] */
		{736, 422, 754, 620},
		StaticText {
			disabled,
			""
		},
		/* [103] */
		{758, 10, 776, 208},
		StaticText {
			disabled,
			""
		},
		/* [104] */
		{758, 216, 776, 414},
		StaticText {
			disabled,
			""
		},
		/* [105] */
		{758, 422, 776, 620},
		EditText {
			enabled,
			""
		},
		/* [106] */
		{780, 10, 798, 208},
		StaticText {
			disabled,
			""
		},
		/* [107] */
		{780, 216, 798, 414},
		StaticText {
			disabled,
			""
		},
		/* [108] */
		{780, 422, 798, 620},
		StaticText {
			disabled,
			""
		},
		/* [109] */
		{802, 10, 820, 208},
		RadioButton {
			enabled,
			"Offset"
		},
		/* [110] */
		{802, 216, 820, 414},
		StaticText {
			disabled,
			""
		},
		/* [111] */
		{802, 422, 820, 620},
		StaticText {
			disabled,
			""
		},
		/* [112] */
		{824, 10, 842, 208},
		EditText {
			enabled,
			""
		},
		/* [113] */
		{824, 216, 842, 414},
		StaticText {
			disabled,
			""
		},
		/* [114] */
		{824, 422, 842, 620},
		CheckBox {
			enabled,
			"Second stock"
		}
	}
};

resource 'DLOG' (143, "Lathe thread") {
	{60, 60, 784, 660},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	143,
	"Lathe thread",
	alertPositionMainScreen
};
resource 'DITL' (143, "Lathe thread") {
	{	/* array DITLarray: 96 elements */
		/* [1] */
		{10, 10, 28, 195},
		RadioButton {
			enabled,
			"Towards the chuck"
		},
		/* [2] */
		{10, 203, 28, 388},
		RadioButton {
			enabled,
			"Away from the chuck"
		},
		/* [3] */
		{10, 396, 28, 581},
		StaticText {
			disabled,
			""
		},
		/* [4] */
		{32, 10, 50, 195},
		RadioButton {
			enabled,
			"Outside"
		},
		/* [5] */
		{32, 203, 50, 388},
		RadioButton {
			enabled,
			"Inside"
		},
		/* [6] */
		{32, 396, 50, 581},
		RadioButton {
			enabled,
			"Form angle"
		},
		/* [7] */
		{54, 10, 72, 195},
		RadioButton {
			enabled,
			"Infeed angle"
		},
		/* [8] */
		{54, 203, 72, 388},
		EditText {
			enabled,
			""
		},
		/* [9] */
		{54, 396, 72, 581},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{76, 10, 94, 195},
		CheckBox {
			enabled,
			"Alternate flanks"
		},
		/* [11] */
		{76, 203, 94, 388},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{76, 396, 94, 581},
		EditText {
			enabled,
			""
		},
		/* [13] */
		{98, 10, 116, 195},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{98, 203, 116, 388},
		EditText {
			enabled,
			""
		},
		/* [15] */
		{98, 396, 116, 581},
		StaticText {
			disabled,
			""
		},
		/* [16] */
		{120, 10, 138, 195},
		EditText {
			enabled,
			""
		},
		/* [17] */
		{120, 203, 138, 388},
		StaticText {
			disabled,
			""
		},
		/* [18] */
		{120, 396, 138, 581},
		EditText {
			enabled,
			""
		},
		/* [19] */
		{142, 10, 160, 195},
		StaticText {
			disabled,
			""
		},
		/* [20] */
		{142, 203, 160, 388},
		EditText {
			enabled,
			""
		},
		/* [21] */
		{142, 396, 160, 581},
		StaticText {
			disabled,
			""
		},
		/* [22] */
		{164, 10, 182, 195},
		EditText {
			enabled,
			""
		},
		/* [23] */
		{164, 203, 182, 388},
		StaticText {
			disabled,
			""
		},
		/* [24] */
		{164, 396, 182, 581},
		EditText {
			enabled,
			""
		},
		/* [25] */
		{186, 10, 204, 195},
		StaticText {
			disabled,
			""
		},
		/* [26] */
		{186, 203, 204, 388},
		EditText {
			enabled,
			""
		},
		/* [27] */
		{186, 396, 204, 581},
		StaticText {
			disabled,
			""
		},
		/* [28] */
		{208, 10, 226, 195},
		StaticText {
			disabled,
			""
		},
		/* [29] */
		{208, 203, 226, 388},
		StaticText {
			disabled,
			"Start"
		},
		/* [30] */
		{208, 396, 226, 581},
		StaticText {
			disabled,
			"End"
		},
		/* [31] */
		{230, 10, 248, 195},
		StaticText {
			disabled,
			""
		},
		/* [32] */
		{230, 203, 248, 388},
		StaticText {
			disabled,
			""
		},
		/* [33] */
		{230, 396, 248, 581},
		UserItem {
			enabled
		},
		/* [34] */
		{252, 10, 270, 195},
		StaticText {
			disabled,
			""
		},
		/* [35] */
		{252, 203, 270, 388},
		EditText {
			enabled,
			""
		},
		/* [36] */
		{252, 396, 270, 581},
		StaticText {
			disabled,
			""
		},
		/* [37] */
		{274, 10, 292, 195},
		StaticText {
			disabled,
			""
		},
		/* [38] */
		{274, 203, 292, 388},
		EditText {
			enabled,
			""
		},
		/* [39] */
		{274, 396, 292, 581},
		StaticText {
			disabled,
			""
		},
		/* [40] */
		{296, 10, 314, 195},
		StaticText {
			disabled,
			""
		},
		/* [41] */
		{296, 203, 314, 388},
		StaticText {
			disabled,
			""
		},
		/* [42] */
		{296, 396, 314, 581},
		EditText {
			enabled,
			""
		},
		/* [43] */
		{318, 10, 336, 195},
		StaticText {
			disabled,
			""
		},
		/* [44] */
		{318, 203, 336, 388},
		StaticText {
			disabled,
			""
		},
		/* [45] */
		{318, 396, 336, 581},
		EditText {
			enabled,
			""
		},
		/* [46] */
		{340, 10, 358, 195},
		StaticText {
			disabled,
			""
		},
		/* [47] */
		{340, 203, 358, 388},
		StaticText {
			disabled,
			""
		},
		/* [48] */
		{340, 396, 358, 581},
		EditText {
			enabled,
			""
		},
		/* [49] */
		{362, 10, 380, 195},
		StaticText {
			disabled,
			""
		},
		/* [50] */
		{362, 203, 380, 388},
		StaticText {
			disabled,
			""
		},
		/* [51] */
		{362, 396, 380, 581},
		EditText {
			enabled,
			""
		},
		/* [52] */
		{384, 10, 402, 195},
		StaticText {
			disabled,
			""
		},
		/* [53] */
		{384, 203, 402, 388},
		StaticText {
			disabled,
			""
		},
		/* [54] */
		{384, 396, 402, 581},
		EditText {
			enabled,
			""
		},
		/* [55] */
		{406, 10, 424, 195},
		StaticText {
			disabled,
			""
		},
		/* [56] */
		{406, 203, 424, 388},
		StaticText {
			disabled,
			""
		},
		/* [57] */
		{406, 396, 424, 581},
		EditText {
			enabled,
			""
		},
		/* [58] */
		{428, 10, 446, 195},
		StaticText {
			disabled,
			""
		},
		/* [59] */
		{428, 203, 446, 388},
		StaticText {
			disabled,
			""
		},
		/* [60] */
		{428, 396, 446, 581},
		StaticText {
			disabled,
			""
		},
		/* [61] */
		{450, 10, 468, 195},
		RadioButton {
			enabled,
			"Constant depth"
		},
		/* [62] */
		{450, 203, 468, 388},
		RadioButton {
			enabled,
			"Constant area"
		},
		/* [63] */
		{450, 396, 468, 581},
		RadioButton {
			enabled,
			"Constant chip"
		},
		/* [64] */
		{472, 10, 490, 195},
		CheckBox {
			enabled,
			"Finish pass"
		},
		/* [65] */
		{472, 203, 490, 388},
		EditText {
			enabled,
			""
		},
		/* [66] */
		{472, 396, 490, 581},
		StaticText {
			disabled,
			""
		},
		/* [67] */
		{494, 10, 512, 195},
		StaticText {
			disabled,
			""
		},
		/* [68] */
		{494, 203, 512, 388},
		EditText {
			enabled,
			""
		},
		/* [69] */
		{494, 396, 512, 581},
		StaticText {
			disabled,
			""
		},
		/* [70] */
		{516, 10, 534, 195},
		StaticText {
			disabled,
			""
		},
		/* [71] */
		{516, 203, 534, 388},
		StaticText {
			disabled,
			""
		},
		/* [72] */
		{516, 396, 534, 581},
		CheckBox {
			enabled,
			""
		},
		/* [73] */
		{538, 10, 556, 195},
		CheckBox {
			enabled,
			"Coolant"
		},
		/* [74] */
		{538, 203, 556, 388},
		UserItem {
			enabled
		},
		/* [75] */
		{538, 396, 556, 581},
		CheckBox {
			enabled,
			"Own clearance moves"
		},
		/* [76] */
		{560, 10, 578, 195},
		StaticText {
			disabled,
			""
		},
		/* [77] */
		{560, 203, 578, 388},
		EditText {
			enabled,
			""
		},
		/* [78] */
		{560, 396, 578, 581},
		StaticText {
			disabled,
			""
		},
		/* [79] */
		{582, 10, 600, 195},
		StaticText {
			disabled,
			""
		},
		/* [80] */
		{582, 203, 600, 388},
		StaticText {
			disabled,
			""
		},
		/* [81] */
		{582, 396, 600, 581},
		StaticText {
			disabled,
			""
		},
		/* [82] */
		{604, 10, 622, 195},
		StaticText {
			disabled,
			""
		},
		/* [83] */
		{604, 203, 622, 388},
		StaticText {
			disabled,
			""
		},
		/* [84] */
		{604, 396, 622, 581},
		Button {
			enabled,
			"Look up"
		},
		/* [85] */
		{626, 10, 644, 195},
		UserItem {
			enabled
		},
		/* [86] */
		{626, 203, 644, 388},
		StaticText {
			disabled,
			""
		},
		/* [87] */
		{626, 396, 644, 581},
		CheckBox {
			enabled,
			"X side"
		},
		/* [88] */
		{648, 10, 666, 195},
		StaticText {
			disabled,
			""
		},
		/* [89] */
		{648, 203, 666, 388},
		CheckBox {
			enabled,
			""
		},
		/* [90] */
		{648, 396, 666, 581},
		CheckBox {
			enabled,
			"Automatic clearance"
		},
		/* [91] */
		{670, 10, 688, 195},
		EditText {
			enabled,
			""
		},
		/* [92] */
		{670, 203, 688, 388},
		StaticText {
			disabled,
			""
		},
		/* [93] */
		{670, 396, 688, 581},
		StaticText {
			disabled,
			""
		},
		/* [94] */
		{692, 10, 710, 195},
		RadioButton {
			enabled,
			"Follow the geometry"
		},
		/* [95] */
		{692, 203, 710, 388},
		RadioButton {
			enabled,
			"Straight thread"
		},
		/* [96] */
		{692, 396, 710, 581},
		EditText {
			enabled,
			""
		}
	}
};

resource 'DLOG' (140, "Lathe drill") {
	{60, 60, 630, 620},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	140,
	"Lathe drill",
	alertPositionMainScreen
};
resource 'DITL' (140, "Lathe drill") {
	{	/* array DITLarray: 75 elements */
		/* [1] */
		{10, 10, 28, 182},
		RadioButton {
			enabled,
			"Drill"
		},
		/* [2] */
		{10, 190, 28, 362},
		RadioButton {
			enabled,
			"Peck"
		},
		/* [3] */
		{10, 370, 28, 542},
		RadioButton {
			enabled,
			"Tap"
		},
		/* [4] */
		{32, 10, 50, 182},
		RadioButton {
			enabled,
			"Rigid tap"
		},
		/* [5] */
		{32, 190, 50, 362},
		RadioButton {
			enabled,
			"Chip break"
		},
		/* [6] */
		{32, 370, 50, 542},
		RadioButton {
			enabled,
			"Bore"
		},
		/* [7] */
		{54, 10, 72, 182},
		CheckBox {
			enabled,
			"Other cycle"
		},
		/* [8] */
		{54, 190, 72, 362},
		UserItem {
			enabled
		},
		/* [9] */
		{54, 370, 72, 542},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{76, 10, 94, 182},
		EditText {
			enabled,
			""
		},
		/* [11] */
		{76, 190, 94, 362},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{76, 370, 94, 542},
		EditText {
			enabled,
			""
		},
		/* [13] */
		{98, 10, 116, 182},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{98, 190, 116, 362},
		EditText {
			enabled,
			""
		},
		/* [15] */
		{98, 370, 116, 542},
		StaticText {
			disabled,
			""
		},
		/* [16] */
		{120, 10, 138, 182},
		EditText {
			enabled,
			""
		},
		/* [17] */
		{120, 190, 138, 362},
		StaticText {
			disabled,
			""
		},
		/* [18] */
		{120, 370, 138, 542},
		EditText {
			enabled,
			""
		},
		/* [19] */
		{142, 10, 160, 182},
		StaticText {
			disabled,
			""
		},
		/* [20] */
		{142, 190, 160, 362},
		EditText {
			enabled,
			""
		},
		/* [21] */
		{142, 370, 160, 542},
		StaticText {
			disabled,
			""
		},
		/* [22] */
		{164, 10, 182, 182},
		StaticText {
			disabled,
			""
		},
		/* [23] */
		{164, 190, 182, 362},
		StaticText {
			disabled,
			""
		},
		/* [24] */
		{164, 370, 182, 542},
		StaticText {
			disabled,
			""
		},
		/* [25] */
		{186, 10, 204, 182},
		EditText {
			enabled,
			""
		},
		/* [26] */
		{186, 190, 204, 362},
		StaticText {
			disabled,
			""
		},
		/* [27] */
		{186, 370, 204, 542},
		StaticText {
			disabled,
			""
		},
		/* [28] */
		{208, 10, 226, 182},
		EditText {
			enabled,
			""
		},
		/* [29] */
		{208, 190, 226, 362},
		StaticText {
			disabled,
			""
		},
		/* [30] */
		{208, 370, 226, 542},
		StaticText {
			disabled,
			""
		},
		/* [31] */
		{230, 10, 248, 182},
		EditText {
			enabled,
			""
		},
		/* [32] */
		{230, 190, 248, 362},
		StaticText {
			disabled,
			""
		},
		/* [33] */
		{230, 370, 248, 542},
		StaticText {
			disabled,
			""
		},
		/* [34] */
		{252, 10, 270, 182},
		EditText {
			enabled,
			""
		},
		/* [35] */
		{252, 190, 270, 362},
		StaticText {
			disabled,
			""
		},
		/* [36] */
		{252, 370, 270, 542},
		StaticText {
			disabled,
			""
		},
		/* [37] */
		{274, 10, 292, 182},
		EditText {
			enabled,
			""
		},
		/* [38] */
		{274, 190, 292, 362},
		StaticText {
			disabled,
			""
		},
		/* [39] */
		{274, 370, 292, 542},
		Button {
			enabled,
			"Look up"
		},
		/* [40] */
		{296, 10, 314, 182},
		EditText {
			enabled,
			""
		},
		/* [41] */
		{296, 190, 314, 362},
		StaticText {
			disabled,
			""
		},
		/* [42] */
		{296, 370, 314, 542},
		Button {
			enabled,
			"Look up"
		},
		/* [43] */
		{318, 10, 336, 182},
		EditText {
			enabled,
			""
		},
		/* [44] */
		{318, 190, 336, 362},
		StaticText {
			disabled,
			""
		},
		/* [45] */
		{318, 370, 336, 542},
		StaticText {
			disabled,
			""
		},
		/* [46] */
		{340, 10, 358, 182},
		StaticText {
			disabled,
			""
		},
		/* [47] */
		{340, 190, 358, 362},
		StaticText {
			disabled,
			""
		},
		/* [48] */
		{340, 370, 358, 542},
		EditText {
			enabled,
			""
		},
		/* [49] */
		{362, 10, 380, 182},
		StaticText {
			disabled,
			""
		},
		/* [50] */
		{362, 190, 380, 362},
		StaticText {
			disabled,
			""
		},
		/* [51] */
		{362, 370, 380, 542},
		CheckBox {
			enabled,
			"Coolant"
		},
		/* [52] */
		{384, 10, 402, 182},
		UserItem {
			enabled
		},
		/* [53] */
		{384, 190, 402, 362},
		CheckBox {
			enabled,
			"Own clearance moves"
		},
		/* [54] */
		{384, 370, 402, 542},
		UserItem {
			enabled
		},
		/* [55] */
		{406, 10, 424, 182},
		StaticText {
			disabled,
			""
		},
		/* [56] */
		{406, 190, 424, 362},
		StaticText {
			disabled,
			""
		},
		/* [57] */
		{406, 370, 424, 542},
		StaticText {
			disabled,
			""
		},
		/* [58] */
		{428, 10, 446, 182},
		StaticText {
			disabled,
			""
		},
		/* [59] */
		{428, 190, 446, 362},
		StaticText {
			disabled,
			""
		},
		/* [60] */
		{428, 370, 446, 542},
		RadioButton {
			enabled,
			"Towards the chuck"
		},
		/* [61] */
		{450, 10, 468, 182},
		RadioButton {
			enabled,
			"Away from the chuck"
		},
		/* [62] */
		{450, 190, 468, 362},
		StaticText {
			disabled,
			""
		},
		/* [63] */
		{450, 370, 468, 542},
		StaticText {
			disabled,
			""
		},
		/* [64] */
		{472, 10, 490, 182},
		EditText {
			enabled,
			""
		},
		/* [65] */
		{472, 190, 490, 362},
		StaticText {
			disabled,
			""
		},
		/* [66] */
		{472, 370, 490, 542},
		EditText {
			enabled,
			""
		},
		/* [67] */
		{494, 10, 512, 182},
		StaticText {
			disabled,
			""
		},
		/* [68] */
		{494, 190, 512, 362},
		EditText {
			enabled,
			""
		},
		/* [69] */
		{494, 370, 512, 542},
		StaticText {
			disabled,
			""
		},
		/* [70] */
		{516, 10, 534, 182},
		EditText {
			enabled,
			""
		},
		/* [71] */
		{516, 190, 534, 362},
		StaticText {
			disabled,
			""
		},
		/* [72] */
		{516, 370, 534, 542},
		UserItem {
			enabled
		},
		/* [73] */
		{538, 10, 556, 182},
		StaticText {
			disabled,
			""
		},
		/* [74] */
		{538, 190, 556, 362},
		CheckBox {
			enabled,
			"Automatic clearance"
		},
		/* [75] */
		{538, 370, 556, 542},
		Button {
			enabled,
			"Custom cycle..."
		}
	}
};

resource 'DLOG' (145, "Pattern shift") {
	{60, 60, 212, 480},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	145,
	"Pattern shift",
	alertPositionMainScreen
};
resource 'DITL' (145, "Pattern shift") {
	{	/* array DITLarray: 18 elements */
		/* [1] */
		{10, 10, 28, 135},
		EditText {
			enabled,
			""
		},
		/* [2] */
		{10, 143, 28, 268},
		StaticText {
			disabled,
			"Shift X"
		},
		/* [3] */
		{10, 276, 28, 401},
		StaticText {
			disabled,
			""
		},
		/* [4] */
		{32, 10, 50, 135},
		EditText {
			enabled,
			""
		},
		/* [5] */
		{32, 143, 50, 268},
		StaticText {
			disabled,
			"Shift Z"
		},
		/* [6] */
		{32, 276, 50, 401},
		StaticText {
			disabled,
			""
		},
		/* [7] */
		{54, 10, 72, 135},
		UserItem {
			enabled
		},
		/* [8] */
		{54, 143, 72, 268},
		EditText {
			enabled,
			""
		},
		/* [9] */
		{54, 276, 72, 401},
		StaticText {
			disabled,
			"Step"
		},
		/* [10] */
		{76, 10, 94, 135},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{76, 143, 94, 268},
		EditText {
			enabled,
			""
		},
		/* [12] */
		{76, 276, 94, 401},
		StaticText {
			disabled,
			"Stock"
		},
		/* [13] */
		{98, 10, 116, 135},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{98, 143, 116, 268},
		CheckBox {
			enabled,
			"Shift both ways"
		},
		/* [15] */
		{98, 276, 116, 401},
		EditText {
			enabled,
			""
		},
		/* [16] */
		{120, 10, 138, 135},
		StaticText {
			disabled,
			"Shifts"
		},
		/* [17] */
		{120, 143, 138, 268},
		StaticText {
			disabled,
			""
		},
		/* [18] */
		{120, 276, 138, 401},
		CheckBox {
			enabled,
			"Turn levels"
		}
	}
};

resource 'DLOG' (201, "Tool information") {
	{60, 60, 212, 480},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	201,
	"Tool information",
	alertPositionMainScreen
};
resource 'DITL' (201, "Tool information") {
	{	/* array DITLarray: 17 elements */
		/* [1] */
		{10, 10, 28, 135},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{10, 143, 28, 268},
		EditText {
			enabled,
			""
		},
		/* [3] */
		{10, 276, 28, 401},
		StaticText {
			disabled,
			"Length"
		},
		/* [4] */
		{32, 10, 50, 135},
		EditText {
			enabled,
			""
		},
		/* [5] */
		{32, 143, 50, 268},
		StaticText {
			disabled,
			"Diameter"
		},
		/* [6] */
		{32, 276, 50, 401},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{54, 10, 72, 135},
		StaticText {
			disabled,
			"Face"
		},
		/* [8] */
		{54, 143, 72, 268},
		EditText {
			enabled,
			""
		},
		/* [9] */
		{54, 276, 72, 401},
		StaticText {
			disabled,
			"Stick-out"
		},
		/* [10] */
		{76, 10, 94, 135},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{76, 143, 94, 268},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{76, 276, 94, 401},
		EditText {
			enabled,
			""
		},
		/* [13] */
		{98, 10, 116, 135},
		StaticText {
			disabled,
			"Machine X"
		},
		/* [14] */
		{98, 143, 116, 268},
		EditText {
			enabled,
			""
		},
		/* [15] */
		{98, 276, 116, 401},
		StaticText {
			disabled,
			"Machine Z"
		},
		/* [16] */
		{120, 10, 138, 135},
		StaticText {
			disabled,
			""
		},
		/* [17] */
		{120, 143, 138, 268},
		StaticText {
			disabled,
			""
		}
	}
};

resource 'STR#' (18, "Lathe dialog titles") {
	{	/* array StringArray: 9 elements */
		/* [1] */
		" shank size",
		/* [2] */
		" F dimension",
		/* [3] */
		" first length",
		/* [4] */
		" second length",
		/* [5] */
		" insert end angle",
		/* [6] */
		" edge angle",
		/* [7] */
		"Cut side X",
		/* [8] */
		" included angle",
		/* [9] */
		" plunge clearance angle"
	}
};

resource 'STR#' (22, "Thread direction titles") {
	{	/* array StringArray: 4 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"Start",
		/* [4] */
		"End"
	}
};

resource 'STR#' (154, "Tool description") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"Holder: ",
		/* [2] */
		"Holder",
		/* [3] */
		", gauge length:"
	}
};

resource 'MENU' (33, "Drill cycles") {
	33,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Drill cycles",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (34, "Coolant") {
	34,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Coolant",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (104, "Thread types") {
	104,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Thread types",
	{	/* array: 19 elements */
		/* [1] */
		"Thread form 0", noIcon, noKey, noMark, plain,
		/* [2] */
		"Thread form 1", noIcon, noKey, noMark, plain,
		/* [3] */
		"Thread form 2", noIcon, noKey, noMark, plain,
		/* [4] */
		"Thread form 3", noIcon, noKey, noMark, plain,
		/* [5] */
		"Thread form 4", noIcon, noKey, noMark, plain,
		/* [6] */
		"Thread form 5", noIcon, noKey, noMark, plain,
		/* [7] */
		"Thread form 6", noIcon, noKey, noMark, plain,
		/* [8] */
		"Thread form 7", noIcon, noKey, noMark, plain,
		/* [9] */
		"Thread form 8", noIcon, noKey, noMark, plain,
		/* [10] */
		"Thread form 9", noIcon, noKey, noMark, plain,
		/* [11] */
		"Thread form 10", noIcon, noKey, noMark, plain,
		/* [12] */
		"Thread form 11", noIcon, noKey, noMark, plain,
		/* [13] */
		"Thread form 12", noIcon, noKey, noMark, plain,
		/* [14] */
		"Thread form 13", noIcon, noKey, noMark, plain,
		/* [15] */
		"Thread form 14", noIcon, noKey, noMark, plain,
		/* [16] */
		"Thread form 15", noIcon, noKey, noMark, plain,
		/* [17] */
		"Thread form 16", noIcon, noKey, noMark, plain,
		/* [18] */
		"Thread form 17", noIcon, noKey, noMark, plain,
		/* [19] */
		"From the tool", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (327, "Turrets") {
	327,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Turrets",
	{	/* array: 4 elements */
		/* [1] */
		"Turret 1", noIcon, noKey, noMark, plain,
		/* [2] */
		"Turret 2", noIcon, noKey, noMark, plain,
		/* [3] */
		"Turret 3", noIcon, noKey, noMark, plain,
		/* [4] */
		"Turret 4", noIcon, noKey, noMark, plain
	}
};
