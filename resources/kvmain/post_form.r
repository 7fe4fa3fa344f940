# The posting form (window 40): 1 Post (the default), 2 Stop, 3 Close; 4 to 6 the post
# definition with its Browse button, 7 to 9 the NC file with its Browse button; the checks 10
# comments, 11 optional stops at tool changes, 12 only the selected operations, 13 minimised line
# numbers, 14 metric output; 15 to 22 the program number, the sequence start and increment and
# the multi-part count with their labels; 23 the progress bar, 24 the run's state, 25 the
# output lines, 26 the check that shows them.

resource 'DLOG' (6040, "Post") {
	{90, 140, 422, 612},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	6040,
	"Post",
	alertPositionMainScreen
};

resource 'DITL' (6040, "Post") {
	{	/* array DITLarray: 26 elements */
		/* [1] */
		{300, 380, 320, 460},
		Button {
			enabled,
			"Post"
		},
		/* [2] */
		{300, 290, 320, 370},
		Button {
			enabled,
			"Stop"
		},
		/* [3] */
		{300, 12, 320, 92},
		Button {
			enabled,
			"Close"
		},
		/* [4] */
		{14, 12, 30, 112},
		StaticText {
			disabled,
			"Post definition:"
		},
		/* [5] */
		{14, 116, 30, 378},
		EditText {
			enabled,
			""
		},
		/* [6] */
		{12, 386, 32, 460},
		Button {
			enabled,
			"Browse..."
		},
		/* [7] */
		{42, 12, 58, 112},
		StaticText {
			disabled,
			"NC file:"
		},
		/* [8] */
		{42, 116, 58, 378},
		EditText {
			enabled,
			""
		},
		/* [9] */
		{40, 386, 60, 460},
		Button {
			enabled,
			"Browse..."
		},
		/* [10] */
		{72, 12, 88, 230},
		CheckBox {
			enabled,
			"Comments"
		},
		/* [11] */
		{92, 12, 108, 230},
		CheckBox {
			enabled,
			"Optional stops at tool changes"
		},
		/* [12] */
		{112, 12, 128, 230},
		CheckBox {
			enabled,
			"Only the selected operations"
		},
		/* [13] */
		{132, 12, 148, 230},
		CheckBox {
			enabled,
			"Minimise line numbers"
		},
		/* [14] */
		{152, 12, 168, 230},
		CheckBox {
			enabled,
			"Metric output"
		},
		/* [15] */
		{72, 244, 88, 384},
		StaticText {
			disabled,
			"Program number"
		},
		/* [16] */
		{72, 390, 88, 460},
		EditText {
			enabled,
			""
		},
		/* [17] */
		{96, 244, 112, 384},
		StaticText {
			disabled,
			"Sequence start"
		},
		/* [18] */
		{96, 390, 112, 460},
		EditText {
			enabled,
			""
		},
		/* [19] */
		{120, 244, 136, 384},
		StaticText {
			disabled,
			"Increment"
		},
		/* [20] */
		{120, 390, 136, 460},
		EditText {
			enabled,
			""
		},
		/* [21] */
		{144, 244, 160, 384},
		StaticText {
			disabled,
			"Parts"
		},
		/* [22] */
		{144, 390, 160, 460},
		EditText {
			enabled,
			""
		},
		/* [23] */
		{194, 12, 208, 460},
		UserItem {
			enabled
		},
		/* [24] */
		{212, 12, 228, 460},
		StaticText {
			disabled,
			""
		},
		/* [25] */
		{232, 12, 292, 460},
		UserItem {
			enabled
		},
		/* [26] */
		{172, 12, 188, 230},
		CheckBox {
			enabled,
			"Show the output lines"
		}
	}
};
