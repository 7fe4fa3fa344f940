# The sort window of drill positions (window 82, dialog 210): item 1 sorts; radios 2 to 4 choose
# the method (bands, nearest neighbour, reverse), 5 and 6 the band axis (rows along X, columns
# along Y; their titles become the current CS's axis letters), 14 to 17 the start corner; items 8
# and 11 hold the band width and the gap with their companions 9 and 12, and 10 and 13 say which
# axis each measures. Items 7 and 18 are captions, 19 the frame, 20 the pattern picture, 21 to 26
# the illustrations the method shows, 27 the all-workgroups check.

resource 'DLOG' (210, "Sort drill positions") {
	{60, 60, 330, 368},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	210,
	"Sort",
	alertPositionMainScreen
};

resource 'DITL' (210, "Sort drill positions") {
	{	/* array DITLarray: 27 elements */
		/* [1] */
		{236, 150, 258, 240},
		Button {
			enabled,
			"Sort"
		},
		/* [2] */
		{12, 16, 30, 190},
		RadioButton {
			enabled,
			"Bands"
		},
		/* [3] */
		{30, 16, 48, 190},
		RadioButton {
			enabled,
			"Nearest neighbour"
		},
		/* [4] */
		{48, 16, 66, 190},
		RadioButton {
			enabled,
			"Reverse order"
		},
		/* [5] */
		{84, 16, 102, 100},
		RadioButton {
			enabled,
			"X"
		},
		/* [6] */
		{84, 104, 102, 190},
		RadioButton {
			enabled,
			"Y"
		},
		/* [7] */
		{70, 16, 84, 190},
		UserItem {
			disabled
		},
		/* [8] */
		{110, 110, 126, 180},
		EditText {
			enabled,
			"0.1"
		},
		/* [9] */
		{108, 108, 128, 182},
		UserItem {
			enabled
		},
		/* [10] */
		{110, 16, 126, 104},
		StaticText {
			disabled,
			"Y Band width"
		},
		/* [11] */
		{136, 110, 152, 180},
		EditText {
			enabled,
			"0.1"
		},
		/* [12] */
		{134, 108, 154, 182},
		UserItem {
			enabled
		},
		/* [13] */
		{136, 16, 152, 104},
		StaticText {
			disabled,
			"X Gap"
		},
		/* [14] */
		{176, 16, 194, 100},
		RadioButton {
			enabled,
			"Max X"
		},
		/* [15] */
		{176, 104, 194, 190},
		RadioButton {
			enabled,
			"Min X"
		},
		/* [16] */
		{194, 16, 212, 100},
		RadioButton {
			enabled,
			"Max Y"
		},
		/* [17] */
		{194, 104, 212, 190},
		RadioButton {
			enabled,
			"Min Y"
		},
		/* [18] */
		{162, 16, 176, 190},
		UserItem {
			disabled
		},
		/* [19] */
		{8, 8, 226, 196},
		UserItem {
			disabled
		},
		/* [20] */
		{12, 204, 108, 300},
		UserItem {
			disabled
		},
		/* [21] */
		{112, 204, 160, 250},
		UserItem {
			disabled
		},
		/* [22] */
		{112, 254, 160, 300},
		UserItem {
			disabled
		},
		/* [23] */
		{112, 204, 160, 250},
		UserItem {
			disabled
		},
		/* [24] */
		{112, 254, 160, 300},
		UserItem {
			disabled
		},
		/* [25] */
		{112, 204, 160, 250},
		UserItem {
			disabled
		},
		/* [26] */
		{112, 254, 160, 300},
		UserItem {
			disabled
		},
		/* [27] */
		{238, 16, 256, 140},
		CheckBox {
			enabled,
			"All workgroups"
		}
	}
};
