# The multiple body properties dialog (window 226): one facet tolerance (item 3, with its slider
# 5), comment (item 10) and role (radios 6, 8, 7, 16 and 15) for every selected solid, applied
# with item 1. Item 13 is the row of the selected solids' pictures, 65 pixels apart, with its
# scroll bar 14 ('CNTL' 15032); item 9 the picture of the solid whose values are shown.
resource 'DLOG' (15032, "Multiple body properties") {
	{40, 40, 298, 482},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15032,
	"Properties of Several Solids",
	alertPositionMainScreen
};

resource 'DITL' (15032, "Multiple body properties") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{228, 342, 248, 432},
		Button {
			enabled,
			"Apply"
		},
		/* [2] */
		{110, 10, 126, 108},
		StaticText {
			disabled,
			"Facet tolerance"
		},
		/* [3] */
		{110, 116, 126, 216},
		EditText {
			enabled,
			"0.001"
		},
		/* [4] */
		{106, 112, 130, 220},
		UserItem {
			disabled
		},
		/* [5] */
		{138, 10, 154, 220},
		UserItem {
			enabled
		},
		/* [6] */
		{110, 240, 126, 340},
		RadioButton {
			enabled,
			"Part"
		},
		/* [7] */
		{146, 240, 162, 340},
		RadioButton {
			enabled,
			"Fixture"
		},
		/* [8] */
		{128, 240, 144, 340},
		RadioButton {
			enabled,
			"Stock"
		},
		/* [9] */
		{8, 342, 95, 432},
		UserItem {
			disabled
		},
		/* [10] */
		{186, 14, 244, 216},
		EditText {
			enabled,
			""
		},
		/* [11] */
		{182, 10, 248, 220},
		UserItem {
			disabled
		},
		/* [12] */
		{164, 10, 180, 108},
		StaticText {
			disabled,
			"Comment"
		},
		/* [13] */
		{8, 10, 77, 335},
		UserItem {
			enabled
		},
		/* [14] */
		{79, 10, 95, 335},
		UserItem {
			enabled
		},
		/* [15] */
		{182, 240, 198, 340},
		RadioButton {
			enabled,
			"Fixture 2"
		},
		/* [16] */
		{164, 240, 180, 340},
		RadioButton {
			enabled,
			"Stock 2"
		}
	}
};

# The picture row's scroll bar, horizontal; its set-up places it on item 14 and sets its range.
resource 'CNTL' (15032, "Picture row") {
	{0, 0, 16, 325},
	0,
	visible,
	0,
	0,
	scrollBarProc,
	0,
	""
};
