# The circle-size selection window (window 83): circles of the radius in item 2 are selected or
# deselected by button 1. Items: 1 the button, 2 the radius, 3 its frame, 4 its label.
resource 'DLOG' (211, "Circle Size") {
	{60, 60, 150, 300},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	211,
	"Circles by Radius",
	alertPositionMainScreen
};

resource 'DITL' (211, "Circle Size") {
	{	/* array DITLarray: 4 elements */
		/* [1] */
		{54, 140, 74, 230},
		Button {
			enabled,
			"Select"
		},
		/* [2] */
		{18, 110, 34, 200},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{14, 106, 38, 204},
		UserItem {
			disabled
		},
		/* [4] */
		{18, 20, 34, 100},
		StaticText {
			disabled,
			"Radius"
		}
	}
};
