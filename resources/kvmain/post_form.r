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
	{90, 140, 506, 612},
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
		{384, 380, 404, 460},
		Button {
			enabled,
			"Post"
		},
		/* [2] */
		{384, 290, 404, 370},
		Button {
			enabled,
			"Stop"
		},
		/* [3] */
		{384, 12, 404, 92},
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
		{34, 116, 50, 378},
		EditText {
			enabled,
			""
		},
		/* [6] */
		{32, 386, 52, 460},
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
		{62, 116, 78, 378},
		EditText {
			enabled,
			""
		},
		/* [9] */
		{60, 386, 80, 460},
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
		{278, 12, 292, 460},
		UserItem {
			enabled
		},
		/* [24] */
		{296, 12, 312, 460},
		StaticText {
			disabled,
			""
		},
		/* [25] */
		{316, 12, 376, 460},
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
		{384, 104, 404, 184},
		Button {
			enabled,
			"Print"
		},
		/* [28] */
		{384, 196, 404, 276},
		Button {
			enabled,
			"Transfer"
		},
		/* [29] */
		{188, 244, 204, 460},
		CheckBox {
			enabled,
			"Work fixture offsets"
		},
		/* [30] */
		{208, 244, 224, 460},
		CheckBox {
			enabled,
			"One part with all its tools"
		},
		/* [31] */
		{228, 244, 244, 460},
		CheckBox {
			enabled,
			"Full retract between parts"
		},
		/* [32] */
		{252, 12, 268, 236},
		StaticText {
			disabled,
			"Offset between parts (X, Y, Z):"
		},
		/* [33] */
		{252, 244, 268, 310},
		EditText {
			enabled,
			""
		},
		/* [34] */
		{252, 319, 268, 385},
		EditText {
			enabled,
			""
		},
		/* [35] */
		{252, 394, 268, 460},
		EditText {
			enabled,
			""
		}
	}
};
