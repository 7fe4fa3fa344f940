# The workgroup settings palette (window 58) and the CS caption palette (window 59). Window 58
# edits the current workgroup: items 4 and 5 the stock choice, 6 and 7 how a stock profile makes
# its solid, 8 to 10 the stock axis, 11 the wrap on the rotary axis, 13 the workgroup's CS pop-up
# with its label 14; items 1 to 3 and 12 are hidden by the palette's set-up. Window 59 is titled
# with the current CS; its item 2 rewrites the CS list caption.
resource 'DLOG' (72, "Workgroup Settings") {
	{80, 80, 260, 350},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	72,
	"Workgroup",
	noAutoCenter
};

resource 'DITL' (72, "Workgroup Settings") {
	{	/* array DITLarray: 14 elements */
		/* [1] */
		{150, 200, 170, 260},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{150, 120, 170, 180},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{150, 10, 166, 110},
		StaticText {
			disabled,
			""
		},
		/* [4] */
		{10, 10, 26, 110},
		RadioButton {
			enabled,
			"Stock"
		},
		/* [5] */
		{10, 120, 26, 250},
		RadioButton {
			enabled,
			"Part geometry"
		},
		/* [6] */
		{34, 30, 50, 120},
		RadioButton {
			enabled,
			"Revolve"
		},
		/* [7] */
		{34, 130, 50, 230},
		RadioButton {
			enabled,
			"Extrude"
		},
		/* [8] */
		{58, 30, 74, 90},
		RadioButton {
			enabled,
			"Along X"
		},
		/* [9] */
		{58, 100, 74, 160},
		RadioButton {
			enabled,
			"Along Y"
		},
		/* [10] */
		{58, 170, 74, 230},
		RadioButton {
			enabled,
			"Along Z"
		},
		/* [11] */
		{82, 10, 98, 250},
		CheckBox {
			enabled,
			"Wrap on rotary axis"
		},
		/* [12] */
		{82, 10, 98, 250},
		CheckBox {
			enabled,
			""
		},
		/* [13] */
		{106, 110, 124, 250},
		UserItem {
			enabled
		},
		/* [14] */
		{108, 30, 124, 105},
		StaticText {
			disabled,
			"CS:"
		}
	}
};

resource 'DLOG' (35, "CS Caption") {
	{80, 360, 110, 550},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	35,
	"CS",
	noAutoCenter
};

resource 'DITL' (35, "CS Caption") {
	{	/* array DITLarray: 3 elements */
		/* [1] */
		{6, 6, 22, 60},
		StaticText {
			disabled,
			""
		},
		/* [2] */
		{6, 66, 22, 120},
		UserItem {
			enabled
		},
		/* [3] */
		{6, 126, 22, 180},
		StaticText {
			disabled,
			""
		}
	}
};
