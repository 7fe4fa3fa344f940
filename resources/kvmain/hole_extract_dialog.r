# The hole extraction dialog (window 164): 1 the action button, 2 the tolerance, 3 its label.
resource 'DLOG' (15031, "Hole extraction") {
	{60, 60, 126, 290},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15031,
	"Extract Holes",
	alertPositionMainScreen
};

resource 'DITL' (15031, "Hole extraction") {
	{	/* array DITLarray: 3 elements */
		/* [1] */
		{36, 120, 58, 220},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 100, 26, 220},
		EditText {
			enabled,
			"0.01"
		},
		/* [3] */
		{10, 10, 26, 96},
		StaticText {
			disabled,
			"Tolerance"
		}
	}
};
