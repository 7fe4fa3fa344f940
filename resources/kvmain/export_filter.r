resource 'DLOG' (-2999, "Export Filter") {
	{80, 80, 310, 470},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	-2999,
	"Export",
	alertPositionMainScreen
};

resource 'DITL' (-2999, "Export Filter") {
	{	/* array DITLarray: 15 elements */
		/* [1] */
		{200, 300, 220, 380},
		Button {
			enabled,
			"Export"
		},
		/* [2] */
		{200, 210, 220, 290},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{34, 20, 52, 200},
		CheckBox {
			enabled,
			"Points"
		},
		/* [4] */
		{54, 20, 72, 200},
		CheckBox {
			enabled,
			"Lines"
		},
		/* [5] */
		{74, 20, 92, 200},
		CheckBox {
			enabled,
			"Circles and arcs"
		},
		/* [6] */
		{94, 20, 112, 200},
		CheckBox {
			enabled,
			"Curves"
		},
		/* [7] */
		{114, 20, 132, 200},
		CheckBox {
			enabled,
			"Solid faces"
		},
		/* [8] */
		{18, 10, 142, 210},
		UserItem {
			disabled
		},
		/* [9] */
		{10, 20, 26, 120},
		StaticText {
			disabled,
			"Write"
		},
		/* [10] */
		{34, 230, 52, 370},
		RadioButton {
			enabled,
			"Inches"
		},
		/* [11] */
		{54, 230, 72, 370},
		RadioButton {
			enabled,
			"Millimetres"
		},
		/* [12] */
		{18, 220, 82, 380},
		UserItem {
			disabled
		},
		/* [13] */
		{10, 230, 26, 330},
		StaticText {
			disabled,
			"Units"
		},
		/* [14] */
		{90, 220, 92, 380},
		UserItem {
			disabled
		},
		/* [15] */
		{160, 20, 178, 370},
		CheckBox {
			enabled,
			"Flat (no Z values)"
		}
	}
};
