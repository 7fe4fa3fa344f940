resource 'DLOG' (413, "Trace Settings") {
	{80, 80, 152, 340},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	413,
	"Trace Settings",
	alertPositionMainScreen
};
resource 'DITL' (413, "Trace Settings") {
	{	/* array DITLarray: 4 elements */
		/* [1] */
		{24, 150, 40, 200},
		EditText {
			enabled,
			""
		},
		/* [2] */
		{21, 147, 43, 203},
		UserItem {
			disabled
		},
		/* [3] */
		{24, 12, 40, 140},
		StaticText {
			disabled,
			"Replay pace"
		},
		/* [4] */
		{24, 210, 40, 250},
		StaticText {
			disabled,
			"ticks"
		}
	}
};
resource 'STR#' (541, "Trace mode") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Window resolution should be 800 x 600"
	}
};
