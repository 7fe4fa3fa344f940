resource 'ever' (0) {
	17
};

resource 'vers' (1) {
	0x6,
	0x0,
	release,
	0x0,
	verUS,
	"6.0",
	"6.0, Korvanex exchange"
};

resource 'DLOG' (-3000, "Import options") {
	{60, 60, 510, 570},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	-3000,
	"Import options",
	alertPositionMainScreen
};

resource 'DITL' (-3000, "Import options") {
	{	/* array DITLarray: 39 elements */
		/* [1] */
		{420, 420, 440, 500},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{10, 10, 28, 490},
		StaticText {
			disabled,
			""
		},
		/* [3] */
		{40, 20, 58, 220},
		CheckBox {
			enabled,
			"Points"
		},
		/* [4] */
		{62, 20, 80, 220},
		CheckBox {
			enabled,
			"Lines"
		},
		/* [5] */
		{84, 20, 102, 220},
		CheckBox {
			enabled,
			"Arcs and circles"
		},
		/* [6] */
		{106, 20, 124, 220},
		CheckBox {
			enabled,
			"Conic arcs"
		},
		/* [7] */
		{128, 20, 146, 220},
		CheckBox {
			enabled,
			"Curves"
		},
		/* [8] */
		{150, 20, 168, 220},
		CheckBox {
			enabled,
			"Solids"
		},
		/* [9] */
		{172, 20, 190, 220},
		CheckBox {
			enabled,
			"Ignore entity status"
		},
		/* [10] */
		{194, 20, 212, 220},
		CheckBox {
			enabled,
			"Hidden entities"
		},
		/* [11] */
		{216, 20, 234, 220},
		CheckBox {
			enabled,
			"Annotation"
		},
		/* [12] */
		{40, 260, 58, 460},
		RadioButton {
			enabled,
			"No end points"
		},
		/* [13] */
		{62, 260, 80, 460},
		RadioButton {
			enabled,
			"End points"
		},
		/* [14] */
		{84, 260, 102, 460},
		RadioButton {
			enabled,
			"End points, joined"
		},
		/* [15] */
		{106, 260, 124, 460},
		CheckBox {
			enabled,
			"Join tolerance"
		},
		/* [16] */
		{150, 260, 168, 460},
		CheckBox {
			enabled,
			"Join only at the same height"
		},
		/* [17] */
		{128, 280, 146, 380},
		EditText {
			enabled,
			""
		},
		/* [18] */
		{128, 390, 146, 490},
		StaticText {
			disabled,
			""
		},
		/* [19] */
		{172, 280, 190, 480},
		RadioButton {
			enabled,
			"XY plane"
		},
		/* [20] */
		{194, 280, 212, 480},
		RadioButton {
			enabled,
			"XZ plane"
		},
		/* [21] */
		{216, 280, 234, 480},
		RadioButton {
			enabled,
			"YZ plane"
		},
		/* [22] */
		{238, 280, 256, 480},
		CheckBox {
			enabled,
			"Second pass at any height"
		},
		/* [23] */
		{260, 260, 270, 270},
		StaticText {
			disabled,
			""
		},
		/* [24] */
		{34, 250, 280, 490},
		UserItem {
			disabled
		},
		/* [25] */
		{264, 260, 282, 460},
		StaticText {
			disabled,
			"Joining"
		},
		/* [26] */
		{250, 20, 268, 220},
		CheckBox {
			enabled,
			"Match coordinate systems by plane"
		},
		/* [27] */
		{272, 20, 290, 220},
		CheckBox {
			enabled,
			"A workgroup per layer"
		},
		/* [28] */
		{294, 20, 312, 220},
		CheckBox {
			enabled,
			"A workgroup per coordinate system"
		},
		/* [29] */
		{316, 20, 334, 220},
		CheckBox {
			enabled,
			"Keep the base coordinate system"
		},
		/* [30] */
		{338, 40, 356, 240},
		CheckBox {
			enabled,
			"Relative to the workgroup's frame"
		},
		/* [31] */
		{244, 10, 364, 240},
		UserItem {
			disabled
		},
		/* [32] */
		{366, 20, 384, 220},
		StaticText {
			disabled,
			"Placement"
		},
		/* [33] */
		{420, 330, 440, 410},
		Button {
			enabled,
			"Cancel"
		},
		/* [34] */
		{34, 10, 240, 240},
		UserItem {
			disabled
		},
		/* [35] */
		{380, 20, 398, 140},
		StaticText {
			disabled,
			"Shrinkage"
		},
		/* [36] */
		{380, 250, 398, 290},
		StaticText {
			disabled,
			"%"
		},
		/* [37] */
		{380, 150, 398, 240},
		EditText {
			enabled,
			""
		},
		/* [38] */
		{400, 20, 410, 30},
		StaticText {
			disabled,
			""
		},
		/* [39] */
		{240, 20, 258, 220},
		StaticText {
			disabled,
			"Entities"
		}
	}
};

resource 'DLOG' (3152, "Import status") {
	{80, 80, 252, 432},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	3152,
	"Import status",
	alertPositionMainScreen
};

resource 'DITL' (3152, "Import status") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{34, 10, 50, 130},
		StaticText {
			disabled,
			"Reading"
		},
		/* [2] */
		{34, 140, 48, 340},
		UserItem {
			disabled
		},
		/* [3] */
		{56, 10, 72, 130},
		StaticText {
			disabled,
			"Joining ends"
		},
		/* [4] */
		{56, 140, 70, 340},
		UserItem {
			disabled
		},
		/* [5] */
		{84, 80, 100, 160},
		StaticText {
			disabled,
			"0"
		},
		/* [6] */
		{84, 10, 100, 80},
		StaticText {
			disabled,
			"Points"
		},
		/* [7] */
		{104, 80, 120, 160},
		StaticText {
			disabled,
			"0"
		},
		/* [8] */
		{104, 10, 120, 80},
		StaticText {
			disabled,
			"Lines"
		},
		/* [9] */
		{124, 80, 140, 160},
		StaticText {
			disabled,
			"0"
		},
		/* [10] */
		{124, 10, 140, 80},
		StaticText {
			disabled,
			"Arcs"
		},
		/* [11] */
		{8, 10, 24, 340},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{78, 6, 166, 346},
		UserItem {
			disabled
		},
		/* [13] */
		{84, 250, 100, 320},
		StaticText {
			disabled,
			"Curves"
		},
		/* [14] */
		{84, 320, 100, 340},
		StaticText {
			disabled,
			"0"
		},
		/* [15] */
		{104, 250, 120, 320},
		StaticText {
			disabled,
			"Solids"
		},
		/* [16] */
		{104, 320, 120, 340},
		StaticText {
			disabled,
			"0"
		}
	}
};

/* The bar of the import status window (items 2 and 4 of dialog 3152), revealed from the left. */
resource 'PICT' (10503) {
	"progress/bar.png"
};
