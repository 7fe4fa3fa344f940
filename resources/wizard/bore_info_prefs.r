# The hole-data preferences of the hole wizard (window 191): 1 OK, 2 Cancel; the chamfer-angle
# table (3 its entries, 4 a value, 5 Add, 6 Remove) and the tip-angle table (7 to 10), labelled by
# 11 and 12; from 13 on, each value of the record with its label before it (a check box alone for
# the two flags), in the order of the record (ui/wizards/hole/bore_info_prefs.cpp).

resource 'DLOG' (191, "Hole data") {
	{60, 60, 590, 760},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	191,
	"Hole Data",
	noAutoCenter
};

resource 'DITL' (191, "Hole data") {
	{	/* array DITLarray: 102 elements */
		/* [1] */
		{500, 600, 520, 680},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{500, 510, 520, 590},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{460, 124, 478, 204},
		UserItem {
			enabled
		},
		/* [4] */
		{460, 210, 476, 270},
		EditText {
			enabled,
			"45"
		},
		/* [5] */
		{458, 276, 478, 326},
		Button {
			enabled,
			"Add"
		},
		/* [6] */
		{458, 332, 478, 402},
		Button {
			enabled,
			"Remove"
		},
		/* [7] */
		{486, 124, 504, 204},
		UserItem {
			enabled
		},
		/* [8] */
		{486, 210, 502, 270},
		EditText {
			enabled,
			"118"
		},
		/* [9] */
		{484, 276, 504, 326},
		Button {
			enabled,
			"Add"
		},
		/* [10] */
		{484, 332, 504, 402},
		Button {
			enabled,
			"Remove"
		},
		/* [11] */
		{460, 10, 476, 120},
		StaticText {
			disabled,
			"Chamfer angles"
		},
		/* [12] */
		{486, 10, 502, 120},
		StaticText {
			disabled,
			"Tip angles"
		},
		/* [13] */
		{10, 10, 26, 240},
		StaticText {
			disabled,
			"Chamfer clearance"
		},
		/* [14] */
		{10, 246, 26, 330},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{28, 10, 44, 240},
		StaticText {
			disabled,
			"Largest hole without pilot"
		},
		/* [16] */
		{28, 246, 44, 330},
		EditText {
			enabled,
			"0"
		},
		/* [17] */
		{46, 10, 62, 240},
		StaticText {
			disabled,
			"Pilot diameter %"
		},
		/* [18] */
		{46, 246, 62, 330},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{64, 10, 80, 240},
		StaticText {
			disabled,
			"Chamfer dwell (revs)"
		},
		/* [20] */
		{64, 246, 80, 330},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{82, 10, 98, 240},
		StaticText {
			disabled,
			"Small hole limit"
		},
		/* [22] */
		{82, 246, 98, 330},
		EditText {
			enabled,
			"0"
		},
		/* [23] */
		{100, 10, 116, 240},
		StaticText {
			disabled,
			"Spot drill diameter"
		},
		/* [24] */
		{100, 246, 116, 330},
		EditText {
			enabled,
			"0"
		},
		/* [25] */
		{118, 10, 134, 240},
		StaticText {
			disabled,
			"Spot depth"
		},
		/* [26] */
		{118, 246, 134, 330},
		EditText {
			enabled,
			"0"
		},
		/* [27] */
		{136, 10, 152, 240},
		StaticText {
			disabled,
			"Tapping value"
		},
		/* [28] */
		{136, 246, 152, 330},
		EditText {
			enabled,
			"0"
		},
		/* [29] */
		{154, 10, 170, 240},
		StaticText {
			disabled,
			"Spot face limit"
		},
		/* [30] */
		{154, 246, 170, 330},
		EditText {
			enabled,
			"0"
		},
		/* [31] */
		{172, 10, 188, 240},
		StaticText {
			disabled,
			"Counterbore dwell (revs)"
		},
		/* [32] */
		{172, 246, 188, 330},
		EditText {
			enabled,
			"0"
		},
		/* [33] */
		{190, 10, 206, 240},
		StaticText {
			disabled,
			"Ream pre-drill depth %"
		},
		/* [34] */
		{190, 246, 206, 330},
		EditText {
			enabled,
			"0"
		},
		/* [35] */
		{208, 10, 224, 240},
		StaticText {
			disabled,
			"Ream stock, least"
		},
		/* [36] */
		{208, 246, 224, 330},
		EditText {
			enabled,
			"0"
		},
		/* [37] */
		{226, 10, 242, 240},
		StaticText {
			disabled,
			"Ream stock, most"
		},
		/* [38] */
		{226, 246, 242, 330},
		EditText {
			enabled,
			"0"
		},
		/* [39] */
		{244, 10, 260, 240},
		StaticText {
			disabled,
			"Small bore limit"
		},
		/* [40] */
		{244, 246, 260, 330},
		EditText {
			enabled,
			"0"
		},
		/* [41] */
		{262, 10, 278, 240},
		StaticText {
			disabled,
			"Chamfer mill clearance"
		},
		/* [42] */
		{262, 246, 278, 330},
		EditText {
			enabled,
			"0"
		},
		/* [43] */
		{280, 10, 296, 240},
		StaticText {
			disabled,
			"Countersink oversize"
		},
		/* [44] */
		{280, 246, 296, 330},
		EditText {
			enabled,
			"0"
		},
		/* [45] */
		{298, 10, 314, 240},
		StaticText {
			disabled,
			"Through bore clearance"
		},
		/* [46] */
		{298, 246, 314, 330},
		EditText {
			enabled,
			"0"
		},
		/* [47] */
		{316, 10, 332, 240},
		StaticText {
			disabled,
			"Back bore clearance"
		},
		/* [48] */
		{316, 246, 332, 330},
		EditText {
			enabled,
			"0"
		},
		/* [49] */
		{334, 10, 350, 240},
		StaticText {
			disabled,
			"Bore pre-drill depth %"
		},
		/* [50] */
		{334, 246, 350, 330},
		EditText {
			enabled,
			"0"
		},
		/* [51] */
		{352, 10, 368, 240},
		StaticText {
			disabled,
			"Small bore allowance E"
		},
		/* [52] */
		{352, 246, 368, 330},
		EditText {
			enabled,
			"0"
		},
		/* [53] */
		{370, 10, 386, 240},
		StaticText {
			disabled,
			"Small bore allowance D"
		},
		/* [54] */
		{370, 246, 386, 330},
		EditText {
			enabled,
			"0"
		},
		/* [55] */
		{388, 10, 404, 240},
		StaticText {
			disabled,
			"Small bore allowance C"
		},
		/* [56] */
		{388, 246, 404, 330},
		EditText {
			enabled,
			"0"
		},
		/* [57] */
		{406, 10, 422, 240},
		StaticText {
			disabled,
			"Small bore allowance B"
		},
		/* [58] */
		{406, 246, 422, 330},
		EditText {
			enabled,
			"0"
		},
		/* [59] */
		{424, 10, 440, 240},
		StaticText {
			disabled,
			"Small bore allowance A"
		},
		/* [60] */
		{424, 246, 440, 330},
		EditText {
			enabled,
			"0"
		},
		/* [61] */
		{10, 355, 26, 585},
		StaticText {
			disabled,
			"Large bore allowance E"
		},
		/* [62] */
		{10, 591, 26, 675},
		EditText {
			enabled,
			"0"
		},
		/* [63] */
		{28, 355, 44, 585},
		StaticText {
			disabled,
			"Large bore allowance D"
		},
		/* [64] */
		{28, 591, 44, 675},
		EditText {
			enabled,
			"0"
		},
		/* [65] */
		{46, 355, 62, 585},
		StaticText {
			disabled,
			"Large bore allowance C"
		},
		/* [66] */
		{46, 591, 62, 675},
		EditText {
			enabled,
			"0"
		},
		/* [67] */
		{64, 355, 80, 585},
		StaticText {
			disabled,
			"Large bore allowance B"
		},
		/* [68] */
		{64, 591, 80, 675},
		EditText {
			enabled,
			"0"
		},
		/* [69] */
		{82, 355, 98, 585},
		StaticText {
			disabled,
			"Large bore allowance A"
		},
		/* [70] */
		{82, 591, 98, 675},
		EditText {
			enabled,
			"0"
		},
		/* [71] */
		{100, 355, 116, 585},
		StaticText {
			disabled,
			"Fine bore shift, small"
		},
		/* [72] */
		{100, 591, 116, 675},
		EditText {
			enabled,
			"0"
		},
		/* [73] */
		{118, 355, 134, 585},
		StaticText {
			disabled,
			"Fine bore shift, large"
		},
		/* [74] */
		{118, 591, 134, 675},
		EditText {
			enabled,
			"0"
		},
		/* [75] */
		{136, 355, 152, 585},
		StaticText {
			disabled,
			"Circle milling value"
		},
		/* [76] */
		{136, 591, 152, 675},
		EditText {
			enabled,
			"0"
		},
		/* [77] */
		{154, 355, 170, 585},
		StaticText {
			disabled,
			"Largest milling cutter"
		},
		/* [78] */
		{154, 591, 170, 675},
		EditText {
			enabled,
			"0"
		},
		/* [79] */
		{172, 355, 188, 585},
		StaticText {
			disabled,
			"Rough milling %"
		},
		/* [80] */
		{172, 591, 188, 675},
		EditText {
			enabled,
			"0"
		},
		/* [81] */
		{190, 355, 206, 585},
		StaticText {
			disabled,
			"Rough milling % of tool"
		},
		/* [82] */
		{190, 591, 206, 675},
		EditText {
			enabled,
			"0"
		},
		/* [83] */
		{208, 355, 224, 585},
		StaticText {
			disabled,
			"Finish split limit"
		},
		/* [84] */
		{208, 591, 224, 675},
		EditText {
			enabled,
			"0"
		},
		/* [85] */
		{226, 355, 242, 585},
		StaticText {
			disabled,
			"Finish milling % A"
		},
		/* [86] */
		{226, 591, 242, 675},
		EditText {
			enabled,
			"0"
		},
		/* [87] */
		{244, 355, 260, 585},
		StaticText {
			disabled,
			"Finish milling % C"
		},
		/* [88] */
		{244, 591, 260, 675},
		EditText {
			enabled,
			"0"
		},
		/* [89] */
		{262, 355, 278, 585},
		StaticText {
			disabled,
			"Finish milling % B"
		},
		/* [90] */
		{262, 591, 278, 675},
		EditText {
			enabled,
			"0"
		},
		/* [91] */
		{280, 355, 296, 685},
		CheckBox {
			enabled,
			"Finish cutter differs from rough"
		},
		/* [92] */
		{298, 355, 314, 585},
		StaticText {
			disabled,
			"Milling setting"
		},
		/* [93] */
		{298, 591, 314, 675},
		EditText {
			enabled,
			"0"
		},
		/* [94] */
		{316, 355, 332, 585},
		StaticText {
			disabled,
			"Peck %"
		},
		/* [95] */
		{316, 591, 332, 675},
		EditText {
			enabled,
			"0"
		},
		/* [96] */
		{334, 355, 350, 585},
		StaticText {
			disabled,
			"Peck amount"
		},
		/* [97] */
		{334, 591, 350, 675},
		EditText {
			enabled,
			"0"
		},
		/* [98] */
		{352, 355, 368, 685},
		CheckBox {
			enabled,
			"Deep holes peck fully"
		},
		/* [99] */
		{370, 355, 386, 585},
		StaticText {
			disabled,
			"Chip break % of diameter"
		},
		/* [100] */
		{370, 591, 386, 675},
		EditText {
			enabled,
			"0"
		},
		/* [101] */
		{388, 355, 404, 585},
		StaticText {
			disabled,
			"Deep hole from depth %"
		},
		/* [102] */
		{388, 591, 404, 675},
		EditText {
			enabled,
			"0"
		}
	}
};
