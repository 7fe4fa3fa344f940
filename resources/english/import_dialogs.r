resource 'DLOG' (3160, "Solid import options") {
	{80, 80, 260, 420},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	3160,
	"Solid import options",
	alertPositionMainScreen
};

resource 'DITL' (3160, "Solid import options") {
	{	/* array DITLarray: 5 elements */
		/* [1] */
		{150, 250, 170, 330},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{150, 160, 170, 240},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{10, 10, 28, 330},
		CheckBox {
			enabled,
			"Sew sheets into solids"
		},
		/* [4] */
		{32, 10, 50, 330},
		CheckBox {
			enabled,
			"Remove redundant topology"
		},
		/* [5] */
		{54, 10, 72, 330},
		CheckBox {
			enabled,
			"Simplify the geometry"
		}
	}
};

resource 'DLOG' (3161, "Open options") {
	{80, 80, 370, 420},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	3161,
	"Open options",
	alertPositionMainScreen
};

resource 'DITL' (3161, "Open options") {
	{	/* array DITLarray: 11 elements */
		/* [1] */
		{260, 250, 280, 330},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{260, 160, 280, 240},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{10, 10, 28, 330},
		CheckBox {
			enabled,
			"Sew sheets into solids"
		},
		/* [4] */
		{32, 10, 50, 330},
		CheckBox {
			enabled,
			"Remove redundant topology"
		},
		/* [5] */
		{54, 10, 72, 330},
		CheckBox {
			enabled,
			"Simplify the geometry"
		},
		/* [6] */
		{86, 10, 104, 330},
		CheckBox {
			enabled,
			"Keep the file's units"
		},
		/* [7] */
		{108, 10, 126, 330},
		CheckBox {
			enabled,
			"Millimetre part"
		},
		/* [8] */
		{140, 10, 158, 190},
		RadioButton {
			enabled,
			"Shrinkage (percent)"
		},
		/* [9] */
		{162, 10, 180, 190},
		RadioButton {
			enabled,
			"Scale (percent)"
		},
		/* [10] */
		{140, 200, 158, 320},
		EditText {
			enabled,
			""
		},
		/* [11] */
		{162, 200, 180, 320},
		EditText {
			enabled,
			""
		}
	}
};

resource 'DLOG' (3162, "SAT import") {
	{80, 80, 220, 420},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	3162,
	"SAT import",
	alertPositionMainScreen
};

resource 'DITL' (3162, "SAT import") {
	{	/* array DITLarray: 5 elements */
		/* [1] */
		{100, 250, 120, 330},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{100, 160, 120, 240},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{10, 200, 28, 320},
		EditText {
			enabled,
			""
		},
		/* [4] */
		{40, 10, 58, 320},
		CheckBox {
			enabled,
			"Convert the bodies' geometry"
		},
		/* [5] */
		{10, 10, 28, 190},
		StaticText {
			disabled,
			"Millimetres per file unit"
		}
	}
};
