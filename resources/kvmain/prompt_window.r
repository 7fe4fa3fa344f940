# The construction prompt (window 11): items 1 Cancel, 2 OK and 3 Apply; the four entries' labels
# (4, 6, 8, 10: text-picture switches), fields (5, 7, 9, 11) and unit texts (14 to 17); the extra
# numeric layout 12 (check), 13 (field, frame 18), 19 to 21; the picture buttons 22 to 25; 26 the
# extra command; 27 to 30 the status text and frames; three coordinate rows from 31, 41 and 51
# (X, Y, Z fields each with its frame and letter, then the row's label: 40, 50 and 60).
resource 'DLOG' (14002, "Prompt") {
	{60, 90, 300, 390},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	14002,
	"Prompt",
	noAutoCenter
};

resource 'DITL' (14002, "Prompt") {
	{	/* array DITLarray: 60 elements */
		/* [1] */
		{176, 8, 196, 68},
		Button {
			enabled,
			"Cancel"
		},
		/* [2] */
		{176, 228, 196, 288},
		Button {
			enabled,
			"OK"
		},
		/* [3] */
		{176, 158, 196, 218},
		Button {
			enabled,
			"Apply"
		},
		/* [4] */
		{8, 8, 28, 76},
		UserItem {
			enabled
		},
		/* [5] */
		{8, 84, 26, 184},
		EditText {
			enabled,
			""
		},
		/* [6] */
		{34, 8, 54, 76},
		UserItem {
			enabled
		},
		/* [7] */
		{34, 84, 52, 184},
		EditText {
			enabled,
			""
		},
		/* [8] */
		{60, 8, 80, 76},
		UserItem {
			enabled
		},
		/* [9] */
		{60, 84, 78, 184},
		EditText {
			enabled,
			""
		},
		/* [10] */
		{86, 8, 106, 76},
		UserItem {
			enabled
		},
		/* [11] */
		{86, 84, 104, 184},
		EditText {
			enabled,
			""
		},
		/* [12] */
		{112, 8, 130, 150},
		CheckBox {
			enabled,
			"Keep tool"
		},
		/* [13] */
		{112, 160, 130, 230},
		EditText {
			enabled,
			""
		},
		/* [14] */
		{8, 190, 24, 230},
		StaticText {
			enabled,
			""
		},
		/* [15] */
		{34, 190, 50, 230},
		StaticText {
			enabled,
			""
		},
		/* [16] */
		{60, 190, 76, 230},
		StaticText {
			enabled,
			""
		},
		/* [17] */
		{86, 190, 102, 230},
		StaticText {
			enabled,
			""
		},
		/* [18] */
		{110, 158, 132, 232},
		UserItem {
			disabled
		},
		/* [19] */
		{136, 8, 152, 100},
		StaticText {
			enabled,
			""
		},
		/* [20] */
		{136, 108, 152, 200},
		StaticText {
			enabled,
			""
		},
		/* [21] */
		{136, 208, 152, 288},
		StaticText {
			enabled,
			""
		},
		/* [22] */
		{8, 240, 32, 264},
		UserItem {
			enabled
		},
		/* [23] */
		{8, 266, 32, 290},
		UserItem {
			enabled
		},
		/* [24] */
		{40, 240, 64, 264},
		UserItem {
			enabled
		},
		/* [25] */
		{40, 266, 64, 290},
		UserItem {
			enabled
		},
		/* [26] */
		{176, 88, 196, 148},
		Button {
			enabled,
			"More"
		},
		/* [27] */
		{156, 8, 172, 288},
		StaticText {
			enabled,
			""
		},
		/* [28] */
		{72, 240, 96, 290},
		UserItem {
			disabled
		},
		/* [29] */
		{4, 4, 200, 294},
		UserItem {
			disabled
		},
		/* [30] */
		{100, 240, 108, 290},
		UserItem {
			disabled
		},
		/* [31] */
		{210, 54, 228, 114},
		EditText {
			enabled,
			""
		},
		/* [32] */
		{208, 52, 230, 116},
		UserItem {
			disabled
		},
		/* [33] */
		{210, 40, 226, 52},
		StaticText {
			enabled,
			"X"
		},
		/* [34] */
		{210, 138, 228, 198},
		EditText {
			enabled,
			""
		},
		/* [35] */
		{208, 136, 230, 200},
		UserItem {
			disabled
		},
		/* [36] */
		{210, 124, 226, 136},
		StaticText {
			enabled,
			"Y"
		},
		/* [37] */
		{210, 222, 228, 282},
		EditText {
			enabled,
			""
		},
		/* [38] */
		{208, 220, 230, 284},
		UserItem {
			disabled
		},
		/* [39] */
		{210, 208, 226, 220},
		StaticText {
			enabled,
			"Z"
		},
		/* [40] */
		{210, 4, 226, 38},
		StaticText {
			enabled,
			""
		},
		/* [41] */
		{234, 54, 252, 114},
		EditText {
			enabled,
			""
		},
		/* [42] */
		{232, 52, 254, 116},
		UserItem {
			disabled
		},
		/* [43] */
		{234, 40, 250, 52},
		StaticText {
			enabled,
			"X"
		},
		/* [44] */
		{234, 138, 252, 198},
		EditText {
			enabled,
			""
		},
		/* [45] */
		{232, 136, 254, 200},
		UserItem {
			disabled
		},
		/* [46] */
		{234, 124, 250, 136},
		StaticText {
			enabled,
			"Y"
		},
		/* [47] */
		{234, 222, 252, 282},
		EditText {
			enabled,
			""
		},
		/* [48] */
		{232, 220, 254, 284},
		UserItem {
			disabled
		},
		/* [49] */
		{234, 208, 250, 220},
		StaticText {
			enabled,
			"Z"
		},
		/* [50] */
		{234, 4, 250, 38},
		StaticText {
			enabled,
			""
		},
		/* [51] */
		{258, 54, 276, 114},
		EditText {
			enabled,
			""
		},
		/* [52] */
		{256, 52, 278, 116},
		UserItem {
			disabled
		},
		/* [53] */
		{258, 40, 274, 52},
		StaticText {
			enabled,
			"X"
		},
		/* [54] */
		{258, 138, 276, 198},
		EditText {
			enabled,
			""
		},
		/* [55] */
		{256, 136, 278, 200},
		UserItem {
			disabled
		},
		/* [56] */
		{258, 124, 274, 136},
		StaticText {
			enabled,
			"Y"
		},
		/* [57] */
		{258, 222, 276, 282},
		EditText {
			enabled,
			""
		},
		/* [58] */
		{256, 220, 278, 284},
		UserItem {
			disabled
		},
		/* [59] */
		{258, 208, 274, 220},
		StaticText {
			enabled,
			"Z"
		},
		/* [60] */
		{258, 4, 274, 38},
		StaticText {
			enabled,
			""
		}
	}
};
