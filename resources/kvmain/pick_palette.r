# The picking palette (window 15): the candidates a construction offers are picked in the
# geometry window, then added (item 1) or dropped (item 2); item 4 is a check box.
resource 'DLOG' (9, "Pick candidates") {
	{80, 560, 176, 760},
	noGrowDocProc,
	invisible,
	noGoAway,
	0x0,
	9,
	"Pick candidates",
	alertPositionMainScreen
};

resource 'DITL' (9, "Pick candidates") {
	{	/* array DITLarray: 4 elements */
		/* [1] */
		{64, 112, 84, 188},
		Button {
			enabled,
			"Add"
		},
		/* [2] */
		{64, 20, 84, 96},
		Button {
			enabled,
			"Discard"
		},
		/* [3] */
		{8, 12, 40, 190},
		StaticText {
			disabled,
			"Pick the candidates to add in the geometry window."
		},
		/* [4] */
		{42, 12, 60, 190},
		CheckBox {
			enabled,
			"Keep picking"
		}
	}
};
