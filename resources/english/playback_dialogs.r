resource 'DLOG' (418, "Scan forward") {
	{80, 80, 196, 380},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	418,
	"Scan forward",
	alertPositionMainScreen
};
resource 'DITL' (418, "Scan forward") {
	{	/* array DITLarray: 6 elements */
		/* [1] */
		{84, 210, 104, 290},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{84, 120, 104, 200},
		Button {
			enabled,
			"Close"
		},
		/* [3] */
		{12, 200, 30, 290},
		EditText {
			enabled,
			""
		},
		/* [4] */
		{12, 10, 30, 190},
		StaticText {
			disabled,
			"First operation"
		},
		/* [5] */
		{44, 10, 62, 190},
		StaticText {
			disabled,
			"Last operation"
		},
		/* [6] */
		{44, 200, 62, 290},
		EditText {
			enabled,
			""
		}
	}
};
