# The sync preferences (window 206): item 1 the zoom buttons' repeat interval in ticks, item 5
# the zoom step in percent, each with its frame (2, 6); 3, 4, 7, 8 and 10 their labels; 9 the
# group frame.
resource 'DLOG' (416, "Sync preferences") {
	{80, 80, 196, 360},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	416,
	"Sync Preferences",
	alertPositionMainScreen
};

resource 'DITL' (416, "Sync preferences") {
	{	/* array DITLarray: 10 elements */
		/* [1] */
		{40, 150, 56, 200},
		EditText {
			enabled,
			"5"
		},
		/* [2] */
		{37, 147, 59, 203},
		UserItem {
			disabled
		},
		/* [3] */
		{40, 20, 56, 140},
		StaticText {
			disabled,
			"Repeat every"
		},
		/* [4] */
		{40, 210, 56, 260},
		StaticText {
			disabled,
			"ticks"
		},
		/* [5] */
		{70, 150, 86, 200},
		EditText {
			enabled,
			"25"
		},
		/* [6] */
		{67, 147, 89, 203},
		UserItem {
			disabled
		},
		/* [7] */
		{70, 20, 86, 140},
		StaticText {
			disabled,
			"Zoom step"
		},
		/* [8] */
		{70, 210, 86, 260},
		StaticText {
			disabled,
			"%"
		},
		/* [9] */
		{24, 10, 104, 270},
		UserItem {
			disabled
		},
		/* [10] */
		{8, 14, 24, 200},
		StaticText {
			disabled,
			"Zoom buttons"
		}
	}
};
