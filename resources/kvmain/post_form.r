# The posting form (window 40): 1 Post (the default), 2 Stop, 3 Close; 4 to 6 the post
# definition with its Browse button, 7 to 9 the NC file with its Browse button; the checks 10
# comments, 11 optional stops at tool changes, 12 only the selected operations, 13 minimised line
# numbers, 14 metric output; 15 to 22 the program number, the sequence start and increment and
# the multi-part count with their labels; 23 the progress bar, 24 the run's state, 25 the
# output lines, 26 the check that shows them; 27 Print (the NC file) and 28 Transfer (the
# communication window); the multi-part choices: the checks 29 work fixture offsets (else
# equally spaced parts), 30 one part with all its tools (else one tool on all parts), 31 a full
# retract between parts (else at the exit clearance plane), and 32 to 35 the offset from part to
# part in X, Y and Z with its label.

resource 'DLOG' (6040, "Post") {
	{90, 140, 442, 840},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	6040,
	"Post",
	alertPositionMainScreen
};

resource 'DITL' (6040, "Post") {
	{	/* array DITLarray: 35 elements */
		/* [1] */
		{320, 608, 340, 688},
		Button {
			enabled,
			"Post"
		},
		/* [2] */
		{320, 518, 340, 598},
		Button {
			enabled,
			"Stop"
		},
		/* [3] */
		{320, 12, 340, 92},
		Button {
			enabled,
			"Close"
		},
		/* [4] */
		{34, 12, 50, 112},
		StaticText {
			disabled,
			"Post definition:"
		},
		/* [5] */
		{34, 116, 50, 606},
		EditText {
			enabled,
			""
		},
		/* [6] */
		{32, 614, 52, 688},
		Button {
			enabled,
			"Browse..."
		},
		/* [7] */
		{62, 12, 78, 112},
		StaticText {
			disabled,
			"NC file:"
		},
		/* [8] */
		{62, 116, 78, 606},
		EditText {
			enabled,
			""
		},
		/* [9] */
		{60, 614, 80, 688},
		Button {
			enabled,
			"Browse..."
		},
		/* [10] */
		{92, 12, 108, 230},
		CheckBox {
			enabled,
			"Comments"
		},
		/* [11] */
		{112, 12, 128, 230},
		CheckBox {
			enabled,
			"Optional stops at tool changes"
		},
		/* [12] */
		{132, 12, 148, 230},
		CheckBox {
			enabled,
			"Only the selected operations"
		},
		/* [13] */
		{152, 12, 168, 230},
		CheckBox {
			enabled,
			"Minimise line numbers"
		},
		/* [14] */
		{172, 12, 188, 230},
		CheckBox {
			enabled,
			"Metric output"
		},
		/* [15] */
		{92, 244, 108, 384},
		StaticText {
			disabled,
			"Program number"
		},
		/* [16] */
		{92, 390, 108, 460},
		EditText {
			enabled,
			""
		},
		/* [17] */
		{116, 244, 132, 384},
		StaticText {
			disabled,
			"Sequence start"
		},
		/* [18] */
		{116, 390, 132, 460},
		EditText {
			enabled,
			""
		},
		/* [19] */
		{140, 244, 156, 384},
		StaticText {
			disabled,
			"Increment"
		},
		/* [20] */
		{140, 390, 156, 460},
		EditText {
			enabled,
			""
		},
		/* [21] */
		{164, 244, 180, 384},
		StaticText {
			disabled,
			"Parts"
		},
		/* [22] */
		{164, 390, 180, 460},
		EditText {
			enabled,
			""
		},
		/* [23] */
		{214, 12, 228, 688},
		UserItem {
			enabled
		},
		/* [24] */
		{232, 12, 248, 688},
		StaticText {
			disabled,
			""
		},
		/* [25] */
		{252, 12, 312, 688},
		UserItem {
			enabled
		},
		/* [26] */
		{192, 12, 208, 230},
		CheckBox {
			enabled,
			"Show the output lines"
		},
		/* [27] */
		{320, 104, 340, 184},
		Button {
			enabled,
			"Print"
		},
		/* [28] */
		{320, 196, 340, 276},
		Button {
			enabled,
			"Transfer"
		},
		/* [29] */
		{92, 476, 108, 688},
		CheckBox {
			enabled,
			"Work fixture offsets"
		},
		/* [30] */
		{112, 476, 128, 688},
		CheckBox {
			enabled,
			"One part with all its tools"
		},
		/* [31] */
		{132, 476, 148, 688},
		CheckBox {
			enabled,
			"Full retract between parts"
		},
		/* [32] */
		{156, 476, 172, 688},
		StaticText {
			disabled,
			"Part offset X, Y, Z:"
		},
		/* [33] */
		{180, 476, 196, 540},
		EditText {
			enabled,
			""
		},
		/* [34] */
		{180, 548, 196, 612},
		EditText {
			enabled,
			""
		},
		/* [35] */
		{180, 620, 196, 688},
		EditText {
			enabled,
			""
		}
	}
};
