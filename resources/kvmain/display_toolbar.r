# The display-options toolbar (window 121): picture switches 4 to 23 (7 and 9 four-state
# buttons; 13 and 17 are not set up) in one row, the STOP button 10, the progress strip 1 with
# the status line 2 and its frame 3 over it. The toolbar places items 1, 2, 3 and 10 from the
# window's right edge when it opens.
resource 'DLOG' (13098, "Toolbar") {
	{22, 0, 48, 1000},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	13098,
	"Toolbar",
	noAutoCenter
};

resource 'DITL' (13098, "Toolbar") {
	{	/* array DITLarray: 23 elements */
		/* [1] */
		{4, 600, 22, 760},
		UserItem {
			disabled
		},
		/* [2] */
		{6, 601, 20, 759},
		StaticText {
			disabled,
			""
		},
		/* [3] */
		{5, 601, 21, 759},
		UserItem {
			disabled
		},
		/* [4] */
		{3, 4, 23, 24},
		UserItem {
			enabled
		},
		/* [5] */
		{3, 26, 23, 46},
		UserItem {
			enabled
		},
		/* [6] */
		{3, 48, 23, 68},
		UserItem {
			enabled
		},
		/* [7] */
		{3, 70, 23, 90},
		UserItem {
			enabled
		},
		/* [8] */
		{3, 92, 23, 112},
		UserItem {
			enabled
		},
		/* [9] */
		{3, 114, 23, 134},
		UserItem {
			enabled
		},
		/* [10] */
		{3, 556, 23, 596},
		Button {
			enabled,
			"STOP"
		},
		/* [11] */
		{3, 136, 23, 156},
		UserItem {
			enabled
		},
		/* [12] */
		{3, 158, 23, 178},
		UserItem {
			enabled
		},
		/* [13] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [14] */
		{3, 180, 23, 200},
		UserItem {
			enabled
		},
		/* [15] */
		{3, 202, 23, 222},
		UserItem {
			enabled
		},
		/* [16] */
		{3, 224, 23, 244},
		UserItem {
			enabled
		},
		/* [17] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [18] */
		{3, 246, 23, 266},
		UserItem {
			enabled
		},
		/* [19] */
		{3, 268, 23, 288},
		UserItem {
			enabled
		},
		/* [20] */
		{3, 290, 23, 310},
		UserItem {
			enabled
		},
		/* [21] */
		{3, 312, 23, 332},
		UserItem {
			enabled
		},
		/* [22] */
		{3, 334, 23, 354},
		UserItem {
			enabled
		},
		/* [23] */
		{3, 356, 23, 376},
		UserItem {
			enabled
		}
	}
};
