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
	{	/* array DITLarray: 14 elements */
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
		},
		/* [12] */
		{196, 80, 214, 230},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{194, 240, 214, 330},
		Button {
			enabled,
			"Next machine"
		},
		/* [14] */
		{196, 10, 214, 75},
		StaticText {
			disabled,
			"Machine"
		}
	}
};

resource 'DLOG' (3162, "SAT import") {
	{80, 80, 380, 540},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	3162,
	"SAT import",
	alertPositionMainScreen
};

resource 'DITL' (3162, "SAT import") {
	{	/* array DITLarray: 32 elements */
		/* [1] */
		{270, 370, 290, 450},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{270, 280, 290, 360},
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
		{36, 10, 54, 320},
		CheckBox {
			enabled,
			"Convert the bodies' geometry"
		},
		/* [5] */
		{10, 10, 28, 190},
		StaticText {
			disabled,
			"Millimetres per file unit"
		},
		/* [6] */
		{86, 200, 102, 450},
		StaticText {
			disabled,
			""
		},
		/* [7] */
		{108, 200, 124, 450},
		StaticText {
			disabled,
			""
		},
		/* [8] */
		{130, 200, 146, 450},
		StaticText {
			disabled,
			""
		},
		/* [9] */
		{152, 200, 168, 450},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{174, 200, 190, 320},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{174, 330, 190, 450},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{196, 200, 212, 280},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{196, 285, 212, 365},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{196, 370, 212, 450},
		StaticText {
			disabled,
			""
		},
		/* [15] */
		{218, 200, 234, 280},
		StaticText {
			disabled,
			""
		},
		/* [16] */
		{240, 200, 256, 280},
		StaticText {
			disabled,
			""
		},
		/* [17] */
		{218, 285, 234, 365},
		StaticText {
			disabled,
			""
		},
		/* [18] */
		{240, 285, 256, 365},
		StaticText {
			disabled,
			""
		},
		/* [19] */
		{218, 370, 234, 450},
		StaticText {
			disabled,
			""
		},
		/* [20] */
		{240, 370, 256, 450},
		StaticText {
			disabled,
			""
		},
		/* [21] */
		{64, 200, 80, 450},
		StaticText {
			disabled,
			"not given in the file"
		},
		/* [22] */
		{10, 330, 28, 390},
		Button {
			enabled,
			"Inch"
		},
		/* [23] */
		{10, 395, 28, 450},
		Button {
			enabled,
			"mm"
		},
		/* [24] */
		{86, 10, 102, 190},
		StaticText {
			disabled,
			"Format version"
		},
		/* [25] */
		{108, 10, 124, 190},
		StaticText {
			disabled,
			"Product"
		},
		/* [26] */
		{130, 10, 146, 190},
		StaticText {
			disabled,
			"Modeller version"
		},
		/* [27] */
		{152, 10, 168, 190},
		StaticText {
			disabled,
			"Date"
		},
		/* [28] */
		{174, 10, 190, 190},
		StaticText {
			disabled,
			"Resolutions"
		},
		/* [29] */
		{196, 10, 212, 190},
		StaticText {
			disabled,
			"Header numbers"
		},
		/* [30] */
		{218, 10, 234, 190},
		StaticText {
			disabled,
			"Box maximum x, y, z"
		},
		/* [31] */
		{240, 10, 256, 190},
		StaticText {
			disabled,
			"Box minimum x, y, z"
		},
		/* [32] */
		{64, 10, 80, 190},
		StaticText {
			disabled,
			"File unit"
		}
	}
};
