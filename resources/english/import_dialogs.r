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
	{80, 80, 420, 540},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	3162,
	"SAT import",
	alertPositionMainScreen
};

resource 'DITL' (3162, "SAT import") {
	{	/* array DITLarray: 48 elements */
		/* [1] */
		{310, 370, 330, 450},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{310, 280, 330, 360},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{86, 200, 102, 450},
		StaticText {
			disabled,
			""
		},
		/* [4] */
		{108, 200, 124, 450},
		StaticText {
			disabled,
			""
		},
		/* [5] */
		{130, 200, 146, 450},
		StaticText {
			disabled,
			""
		},
		/* [6] */
		{152, 200, 168, 450},
		StaticText {
			disabled,
			""
		},
		/* [7] */
		{174, 200, 190, 320},
		StaticText {
			disabled,
			""
		},
		/* [8] */
		{174, 330, 190, 450},
		StaticText {
			disabled,
			""
		},
		/* [9] */
		{86, 10, 102, 190},
		StaticText {
			disabled,
			"Format version"
		},
		/* [10] */
		{108, 10, 124, 190},
		StaticText {
			disabled,
			"Product"
		},
		/* [11] */
		{130, 10, 146, 190},
		StaticText {
			disabled,
			"Modeller version"
		},
		/* [12] */
		{152, 10, 168, 190},
		StaticText {
			disabled,
			"Date"
		},
		/* [13] */
		{174, 10, 190, 190},
		StaticText {
			disabled,
			"Resolutions"
		},
		/* [14] */
		{240, 10, 256, 190},
		StaticText {
			disabled,
			"Box maximum"
		},
		/* [15] */
		{262, 10, 278, 190},
		StaticText {
			disabled,
			"Box minimum"
		},
		/* [16] */
		{240, 200, 256, 280},
		StaticText {
			disabled,
			""
		},
		/* [17] */
		{262, 200, 278, 280},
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
		{262, 285, 278, 365},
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
		{262, 370, 278, 450},
		StaticText {
			disabled,
			""
		},
		/* [22] */
		{196, 10, 212, 190},
		StaticText {
			disabled,
			"Header numbers"
		},
		/* [23] */
		{64, 10, 80, 190},
		StaticText {
			disabled,
			"File unit"
		},
		/* [24] */
		{218, 200, 234, 280},
		StaticText {
			disabled,
			"X"
		},
		/* [25] */
		{218, 285, 234, 365},
		StaticText {
			disabled,
			"Y"
		},
		/* [26] */
		{218, 370, 234, 450},
		StaticText {
			disabled,
			"Z"
		},
		/* [27] */
		{218, 10, 234, 190},
		StaticText {
			disabled,
			"Bounding box"
		},
		/* [28] */
		{64, 200, 80, 450},
		StaticText {
			disabled,
			"not given in the file"
		},
		/* [29] */
		{10, 10, 28, 190},
		StaticText {
			disabled,
			"Millimetres per file unit"
		},
		/* [30] */
		{10, 200, 28, 320},
		EditText {
			enabled,
			""
		},
		/* [31] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			""
		},
		/* [32] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			""
		},
		/* [33] */
		{10, 330, 28, 390},
		Button {
			enabled,
			"Inch"
		},
		/* [34] */
		{10, 395, 28, 450},
		Button {
			enabled,
			"mm"
		},
		/* [35] */
		{82, 196, 170, 454},
		UserItem {
			disabled
		},
		/* [36] */
		{170, 196, 194, 454},
		UserItem {
			disabled
		},
		/* [37] */
		{192, 196, 216, 454},
		UserItem {
			disabled
		},
		/* [38] */
		{236, 196, 282, 282},
		UserItem {
			disabled
		},
		/* [39] */
		{236, 282, 282, 368},
		UserItem {
			disabled
		},
		/* [40] */
		{236, 368, 282, 454},
		UserItem {
			disabled
		},
		/* [41] */
		{196, 200, 212, 280},
		StaticText {
			disabled,
			""
		},
		/* [42] */
		{196, 285, 212, 365},
		StaticText {
			disabled,
			""
		},
		/* [43] */
		{196, 370, 212, 450},
		StaticText {
			disabled,
			""
		},
		/* [44] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			""
		},
		/* [45] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			""
		},
		/* [46] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			""
		},
		/* [47] */
		{8, 198, 30, 322},
		UserItem {
			disabled
		},
		/* [48] */
		{36, 10, 54, 320},
		CheckBox {
			enabled,
			"Convert the bodies' geometry"
		}
	}
};
