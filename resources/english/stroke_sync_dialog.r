# The stroke sync dialog (window 209): 1 and 2 the stroke options, 3 and 4 spare texts, then per
# listed flow k a row at 58 + 24 k: 5 + 3k the stroke value with its frame 6 + 3k and its label
# 7 + 3k, and 35 + k the operation's number. The dialog shows as many rows as flows take part.
resource 'DLOG' (800, "Stroke sync") {
	{80, 80, 362, 380},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	800,
	"Stroke Sync",
	alertPositionMainScreen
};

resource 'DITL' (800, "Stroke sync") {
	{	/* array DITLarray: 44 elements */
		/* [1] */
		{8, 12, 26, 280},
		CheckBox {
			enabled,
			"Same stroke count in every flow"
		},
		/* [2] */
		{30, 12, 48, 280},
		CheckBox {
			enabled,
			"Wait at every stroke"
		},
		/* [3] */
		{8, 284, 26, 290},
		StaticText {
			disabled,
			""
		},
		/* [4] */
		{30, 284, 48, 290},
		StaticText {
			disabled,
			""
		},
		/* [5] */
		{58, 150, 74, 230},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{55, 147, 77, 233},
		UserItem {
			disabled
		},
		/* [7] */
		{58, 12, 74, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [8] */
		{82, 150, 98, 230},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{79, 147, 101, 233},
		UserItem {
			disabled
		},
		/* [10] */
		{82, 12, 98, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [11] */
		{106, 150, 122, 230},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{103, 147, 125, 233},
		UserItem {
			disabled
		},
		/* [13] */
		{106, 12, 122, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [14] */
		{130, 150, 146, 230},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{127, 147, 149, 233},
		UserItem {
			disabled
		},
		/* [16] */
		{130, 12, 146, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [17] */
		{154, 150, 170, 230},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{151, 147, 173, 233},
		UserItem {
			disabled
		},
		/* [19] */
		{154, 12, 170, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [20] */
		{178, 150, 194, 230},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{175, 147, 197, 233},
		UserItem {
			disabled
		},
		/* [22] */
		{178, 12, 194, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [23] */
		{202, 150, 218, 230},
		EditText {
			enabled,
			"0"
		},
		/* [24] */
		{199, 147, 221, 233},
		UserItem {
			disabled
		},
		/* [25] */
		{202, 12, 218, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [26] */
		{226, 150, 242, 230},
		EditText {
			enabled,
			"0"
		},
		/* [27] */
		{223, 147, 245, 233},
		UserItem {
			disabled
		},
		/* [28] */
		{226, 12, 242, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [29] */
		{250, 150, 266, 230},
		EditText {
			enabled,
			"0"
		},
		/* [30] */
		{247, 147, 269, 233},
		UserItem {
			disabled
		},
		/* [31] */
		{250, 12, 266, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [32] */
		{274, 150, 290, 230},
		EditText {
			enabled,
			"0"
		},
		/* [33] */
		{271, 147, 293, 233},
		UserItem {
			disabled
		},
		/* [34] */
		{274, 12, 290, 140},
		StaticText {
			disabled,
			"Flow"
		},
		/* [35] */
		{58, 240, 74, 290},
		StaticText {
			disabled,
			""
		},
		/* [36] */
		{82, 240, 98, 290},
		StaticText {
			disabled,
			""
		},
		/* [37] */
		{106, 240, 122, 290},
		StaticText {
			disabled,
			""
		},
		/* [38] */
		{130, 240, 146, 290},
		StaticText {
			disabled,
			""
		},
		/* [39] */
		{154, 240, 170, 290},
		StaticText {
			disabled,
			""
		},
		/* [40] */
		{178, 240, 194, 290},
		StaticText {
			disabled,
			""
		},
		/* [41] */
		{202, 240, 218, 290},
		StaticText {
			disabled,
			""
		},
		/* [42] */
		{226, 240, 242, 290},
		StaticText {
			disabled,
			""
		},
		/* [43] */
		{250, 240, 266, 290},
		StaticText {
			disabled,
			""
		},
		/* [44] */
		{274, 240, 290, 290},
		StaticText {
			disabled,
			""
		}
	}
};
