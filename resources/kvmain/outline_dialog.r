# The outline dialog (window slot 336): part geometry from the chosen solid's outline between two
# optional depths, or from the clear region of the chosen faces in face mode.
# Items: 1 Apply, 2 the tolerance, 3 its units, 4 its label, 5 use the maximum depth, 6 the
# maximum depth, 7 its units, 8 its label, 9 use the minimum depth, 10 the minimum depth, 11
# its units, 12 its label. The units items are linked to their edit items by the toolkit.
resource 'DLOG' (15034, "Outline") {
	{60, 60, 250, 370},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15034,
	"Solid Outline",
	alertPositionMainScreen
};

resource 'DITL' (15034, "Outline") {
	{	/* array DITLarray: 12 elements */
		/* [1] */
		{156, 140, 178, 230},
		UserItem {
			enabled
		},
		/* [2] */
		{12, 130, 28, 220},
		EditText {
			enabled,
			"0.001"
		},
		/* [3] */
		{12, 224, 28, 300},
		StaticText {
			disabled,
			"part units"
		},
		/* [4] */
		{12, 20, 28, 124},
		StaticText {
			disabled,
			"Tolerance"
		},
		/* [5] */
		{44, 20, 62, 230},
		CheckBox {
			enabled,
			"Cut above a depth"
		},
		/* [6] */
		{70, 130, 86, 220},
		EditText {
			enabled,
			"1"
		},
		/* [7] */
		{70, 224, 86, 300},
		StaticText {
			disabled,
			"part units"
		},
		/* [8] */
		{70, 20, 86, 124},
		StaticText {
			disabled,
			"Highest depth"
		},
		/* [9] */
		{98, 20, 116, 230},
		CheckBox {
			enabled,
			"Cut below a depth"
		},
		/* [10] */
		{124, 130, 140, 220},
		EditText {
			enabled,
			"-1"
		},
		/* [11] */
		{124, 224, 140, 300},
		StaticText {
			disabled,
			"part units"
		},
		/* [12] */
		{124, 20, 140, 124},
		StaticText {
			disabled,
			"Lowest depth"
		}
	}
};
