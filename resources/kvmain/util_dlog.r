# The utility operation dialog (window 208, dialog 170), written by util_dlog_gen.py: 1 the action,
# 2-3 the flow, 4-7 the work-piece switches, 8-14 the devices, 15 their title, 16-36 the seven
# parameter rows (value, frame, label), 37-43 their units, 44-46 and 59-64 the states, 47-48
# "Forward", 49-56 the operation's texts, 65-87 the tool-group move, 88-89 the machining mode.
resource 'DLOG' (170, "Utility") {
	{60, 60, 640, 680},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	170,
	"Utility Operation",
	alertPositionMainScreen
};

resource 'DITL' (170, "Utility") {
	{	/* array DITLarray: 89 elements */
		/* [1] */
		{10, 110, 30, 330},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 420, 30, 600},
		UserItem {
			enabled
		},
		/* [3] */
		{12, 340, 28, 416},
		StaticText {
			enabled,
			"Flow"
		},
		/* [4] */
		{40, 110, 60, 330},
		UserItem {
			enabled
		},
		/* [5] */
		{42, 10, 58, 106},
		StaticText {
			enabled,
			"Work piece"
		},
		/* [6] */
		{66, 110, 86, 330},
		UserItem {
			enabled
		},
		/* [7] */
		{68, 10, 84, 106},
		StaticText {
			enabled,
			"To work piece"
		},
		/* [8] */
		{120, 20, 138, 190},
		RadioButton {
			enabled,
			"Device 1"
		},
		/* [9] */
		{142, 20, 160, 190},
		RadioButton {
			enabled,
			"Device 2"
		},
		/* [10] */
		{164, 20, 182, 190},
		RadioButton {
			enabled,
			"Device 3"
		},
		/* [11] */
		{186, 20, 204, 190},
		RadioButton {
			enabled,
			"Device 4"
		},
		/* [12] */
		{208, 20, 226, 190},
		RadioButton {
			enabled,
			"Device 5"
		},
		/* [13] */
		{230, 20, 248, 190},
		RadioButton {
			enabled,
			"Device 6"
		},
		/* [14] */
		{252, 20, 270, 190},
		RadioButton {
			enabled,
			"Device 7"
		},
		/* [15] */
		{98, 10, 114, 190},
		UserItem {
			enabled
		},
		/* [16] */
		{98, 380, 116, 470},
		EditText {
			enabled,
			""
		},
		/* [17] */
		{96, 378, 118, 472},
		UserItem {
			disabled
		},
		/* [18] */
		{98, 210, 116, 374},
		StaticText {
			enabled,
			"Value"
		},
		/* [19] */
		{124, 380, 142, 470},
		EditText {
			enabled,
			""
		},
		/* [20] */
		{122, 378, 144, 472},
		UserItem {
			disabled
		},
		/* [21] */
		{124, 210, 142, 374},
		StaticText {
			enabled,
			"Value"
		},
		/* [22] */
		{150, 380, 168, 470},
		EditText {
			enabled,
			""
		},
		/* [23] */
		{148, 378, 170, 472},
		UserItem {
			disabled
		},
		/* [24] */
		{150, 210, 168, 374},
		StaticText {
			enabled,
			"Value"
		},
		/* [25] */
		{176, 380, 194, 470},
		EditText {
			enabled,
			""
		},
		/* [26] */
		{174, 378, 196, 472},
		UserItem {
			disabled
		},
		/* [27] */
		{176, 210, 194, 374},
		StaticText {
			enabled,
			"Value"
		},
		/* [28] */
		{202, 380, 220, 470},
		EditText {
			enabled,
			""
		},
		/* [29] */
		{200, 378, 222, 472},
		UserItem {
			disabled
		},
		/* [30] */
		{202, 210, 220, 374},
		StaticText {
			enabled,
			"Value"
		},
		/* [31] */
		{228, 380, 246, 470},
		EditText {
			enabled,
			""
		},
		/* [32] */
		{226, 378, 248, 472},
		UserItem {
			disabled
		},
		/* [33] */
		{228, 210, 246, 374},
		StaticText {
			enabled,
			"Value"
		},
		/* [34] */
		{254, 380, 272, 470},
		EditText {
			enabled,
			""
		},
		/* [35] */
		{252, 378, 274, 472},
		UserItem {
			disabled
		},
		/* [36] */
		{254, 210, 272, 374},
		StaticText {
			enabled,
			"Value"
		},
		/* [37] */
		{98, 476, 116, 540},
		StaticText {
			enabled,
			""
		},
		/* [38] */
		{124, 476, 142, 540},
		StaticText {
			enabled,
			""
		},
		/* [39] */
		{150, 476, 168, 540},
		StaticText {
			enabled,
			""
		},
		/* [40] */
		{176, 476, 194, 540},
		StaticText {
			enabled,
			""
		},
		/* [41] */
		{202, 476, 220, 540},
		StaticText {
			enabled,
			""
		},
		/* [42] */
		{228, 476, 246, 540},
		StaticText {
			enabled,
			""
		},
		/* [43] */
		{254, 476, 272, 540},
		StaticText {
			enabled,
			""
		},
		/* [44] */
		{290, 10, 308, 200},
		CheckBox {
			enabled,
			"With part"
		},
		/* [45] */
		{312, 10, 330, 200},
		CheckBox {
			enabled,
			"Open collet"
		},
		/* [46] */
		{334, 10, 352, 200},
		CheckBox {
			enabled,
			"Spindle on"
		},
		/* [47] */
		{362, 10, 380, 110},
		RadioButton {
			enabled,
			"Reverse"
		},
		/* [48] */
		{362, 120, 380, 220},
		RadioButton {
			enabled,
			"Forward"
		},
		/* [49] */
		{390, 112, 408, 600},
		EditText {
			enabled,
			""
		},
		/* [50] */
		{390, 10, 408, 108},
		StaticText {
			enabled,
			"Comment"
		},
		/* [51] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			" "
		},
		/* [52] */
		{414, 112, 432, 600},
		EditText {
			enabled,
			""
		},
		/* [53] */
		{414, 10, 432, 108},
		StaticText {
			enabled,
			"Text 1"
		},
		/* [54] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			" "
		},
		/* [55] */
		{438, 112, 456, 600},
		EditText {
			enabled,
			""
		},
		/* [56] */
		{438, 10, 456, 108},
		StaticText {
			enabled,
			"Text 2"
		},
		/* [57] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			" "
		},
		/* [58] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			" "
		},
		/* [59] */
		{290, 210, 308, 400},
		CheckBox {
			enabled,
			"Main loaded"
		},
		/* [60] */
		{312, 210, 330, 400},
		CheckBox {
			enabled,
			"Part in main"
		},
		/* [61] */
		{334, 210, 352, 400},
		CheckBox {
			enabled,
			"Part in sub"
		},
		/* [62] */
		{290, 410, 308, 600},
		CheckBox {
			enabled,
			"State"
		},
		/* [63] */
		{312, 410, 330, 600},
		CheckBox {
			enabled,
			"State"
		},
		/* [64] */
		{334, 410, 352, 600},
		CheckBox {
			enabled,
			"State"
		},
		/* [65] */
		{470, 110, 490, 330},
		UserItem {
			enabled
		},
		/* [66] */
		{472, 10, 488, 106},
		StaticText {
			enabled,
			"Tool group"
		},
		/* [67] */
		{496, 10, 514, 150},
		RadioButton {
			enabled,
			"Stay"
		},
		/* [68] */
		{496, 160, 514, 300},
		RadioButton {
			enabled,
			"New position"
		},
		/* [69] */
		{520, 10, 538, 80},
		RadioButton {
			enabled,
			"X stay"
		},
		/* [70] */
		{520, 90, 538, 160},
		RadioButton {
			enabled,
			"X new"
		},
		/* [71] */
		{520, 170, 538, 260},
		EditText {
			enabled,
			""
		},
		/* [72] */
		{520, 264, 538, 280},
		StaticText {
			enabled,
			"X"
		},
		/* [73] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			" "
		},
		/* [74] */
		{544, 10, 562, 80},
		RadioButton {
			enabled,
			"Z stay"
		},
		/* [75] */
		{544, 90, 562, 160},
		RadioButton {
			enabled,
			"Z new"
		},
		/* [76] */
		{544, 170, 562, 260},
		EditText {
			enabled,
			""
		},
		/* [77] */
		{544, 264, 562, 280},
		StaticText {
			enabled,
			"Z"
		},
		/* [78] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			" "
		},
		/* [79] */
		{496, 340, 514, 370},
		RadioButton {
			enabled,
			""
		},
		/* [80] */
		{496, 440, 514, 470},
		RadioButton {
			enabled,
			""
		},
		/* [81] */
		{496, 372, 514, 436},
		StaticText {
			enabled,
			"Spindle"
		},
		/* [82] */
		{496, 472, 514, 536},
		StaticText {
			enabled,
			"ZX"
		},
		/* [83] */
		{520, 340, 538, 370},
		RadioButton {
			enabled,
			""
		},
		/* [84] */
		{520, 440, 538, 470},
		RadioButton {
			enabled,
			""
		},
		/* [85] */
		{520, 372, 538, 436},
		StaticText {
			enabled,
			"Tool"
		},
		/* [86] */
		{520, 472, 538, 536},
		StaticText {
			enabled,
			"Tip"
		},
		/* [87] */
		{518, 284, 540, 330},
		UserItem {
			enabled
		},
		/* [88] */
		{40, 420, 60, 600},
		UserItem {
			enabled
		},
		/* [89] */
		{42, 340, 58, 416},
		StaticText {
			enabled,
			"Mode"
		}
	}
};
