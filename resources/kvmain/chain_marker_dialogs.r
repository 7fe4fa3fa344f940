# The offset dialogs of the chain markers' start point (12001) and end point (12002): item 1
# applies, item 2 labels, item 3 holds the offset from the entity's free end.
resource 'DLOG' (12001, "Start point offset") {
	{80, 80, 160, 320},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	12001,
	"Start Point Offset",
	alertPositionMainScreen
};

resource 'DITL' (12001, "Start point offset") {
	{	/* array DITLarray: 3 elements */
		/* [1] */
		{46, 150, 66, 226},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{14, 12, 30, 70},
		StaticText {
			disabled,
			"Offset:"
		},
		/* [3] */
		{14, 76, 30, 226},
		EditText {
			enabled,
			"0"
		}
	}
};

resource 'DLOG' (12002, "End point offset") {
	{80, 340, 160, 580},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	12002,
	"End Point Offset",
	alertPositionMainScreen
};

resource 'DITL' (12002, "End point offset") {
	{	/* array DITLarray: 3 elements */
		/* [1] */
		{46, 150, 66, 226},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{14, 12, 30, 70},
		StaticText {
			disabled,
			"Offset:"
		},
		/* [3] */
		{14, 76, 30, 226},
		EditText {
			enabled,
			"0"
		}
	}
};
