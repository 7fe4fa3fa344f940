# The blend dialog (window slot 50): chamfer, round and variable round of selected solid edges.
# Items: 1 Apply, 2 the distance or radius, 4 its label, 5 the option, 6 to 8 the mode buttons
# (round, variable round, chamfer), 9 the picture that adds a radius marker.
resource 'DLOG' (15023, "Blend") {
	{60, 60, 250, 330},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15023,
	"Blend Edges",
	alertPositionMainScreen
};

resource 'DITL' (15023, "Blend") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{150, 170, 172, 260},
		UserItem {
			enabled
		},
		/* [2] */
		{66, 110, 82, 190},
		EditText {
			enabled,
			"0.1"
		},
		/* [3] */
		{56, 10, 92, 260},
		UserItem {
			disabled
		},
		/* [4] */
		{66, 20, 82, 104},
		StaticText {
			disabled,
			"Radius"
		},
		/* [5] */
		{100, 20, 118, 260},
		CheckBox {
			enabled,
			"Alternate blend"
		},
		/* [6] */
		{10, 20, 46, 56},
		UserItem {
			enabled
		},
		/* [7] */
		{10, 66, 46, 102},
		UserItem {
			enabled
		},
		/* [8] */
		{10, 112, 46, 148},
		UserItem {
			enabled
		},
		/* [9] */
		{126, 20, 172, 150},
		Picture {
			enabled,
			7005
		}
	}
};
