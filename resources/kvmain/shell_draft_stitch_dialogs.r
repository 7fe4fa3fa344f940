# The shell and offset dialog (window 113), the draft dialog (window 153) and the stitch dialog
# (window 163).
# Shell: 1 Apply, 2 and 3 the offset and shell mode buttons, 4 the distance (5 its frame).
resource 'DLOG' (15024, "Shell and offset") {
	{60, 60, 170, 290},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15024,
	"Offset",
	alertPositionMainScreen
};

resource 'DITL' (15024, "Shell and offset") {
	{	/* array DITLarray: 5 elements */
		/* [1] */
		{76, 130, 98, 220},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 20, 46, 56},
		UserItem {
			enabled
		},
		/* [3] */
		{10, 66, 46, 102},
		UserItem {
			enabled
		},
		/* [4] */
		{24, 130, 40, 210},
		EditText {
			enabled,
			"0.5"
		},
		/* [5] */
		{20, 126, 44, 214},
		UserItem {
			disabled
		}
	}
};

# Draft: 1 Apply, 2 the angle in degrees (3 its frame), 4 its label.
resource 'DLOG' (15028, "Draft") {
	{60, 60, 150, 270},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15028,
	"Draft Faces",
	alertPositionMainScreen
};

resource 'DITL' (15028, "Draft") {
	{	/* array DITLarray: 4 elements */
		/* [1] */
		{56, 110, 78, 200},
		UserItem {
			enabled
		},
		/* [2] */
		{16, 110, 32, 190},
		EditText {
			enabled,
			"0.2"
		},
		/* [3] */
		{12, 106, 36, 194},
		UserItem {
			disabled
		},
		/* [4] */
		{16, 10, 32, 100},
		StaticText {
			disabled,
			"Draft angle"
		}
	}
};

# Stitch: 1 Stitch, 2 Check faces, 3 Set edge tolerance, 4 the edge tolerance (5 its frame),
# 6 and 13 labels, 7 show all edges, 8 to 10 the stitch option (8 and 10 the knitting's two
# options, 9 neither), 11 the stitch tolerance (12 its
# frame).
resource 'DLOG' (15030, "Stitch") {
	{60, 60, 300, 340},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15030,
	"Stitch",
	alertPositionMainScreen
};

resource 'DITL' (15030, "Stitch") {
	{	/* array DITLarray: 13 elements */
		/* [1] */
		{200, 170, 220, 270},
		Button {
			enabled,
			"Stitch"
		},
		/* [2] */
		{150, 10, 170, 130},
		Button {
			enabled,
			"Check Faces"
		},
		/* [3] */
		{150, 140, 170, 270},
		Button {
			enabled,
			"Set Edge Tolerance"
		},
		/* [4] */
		{124, 170, 140, 260},
		EditText {
			enabled,
			"0.001"
		},
		/* [5] */
		{120, 166, 144, 264},
		UserItem {
			disabled
		},
		/* [6] */
		{124, 10, 140, 160},
		StaticText {
			disabled,
			"Edge tolerance"
		},
		/* [7] */
		{96, 10, 114, 270},
		CheckBox {
			enabled,
			"Show all edges"
		},
		/* [8] */
		{10, 10, 28, 270},
		RadioButton {
			enabled,
			"Split long edges to meet short ones"
		},
		/* [9] */
		{30, 10, 48, 270},
		RadioButton {
			enabled,
			"Sew edges as they meet"
		},
		/* [10] */
		{50, 10, 68, 270},
		RadioButton {
			enabled,
			"Let an edge join more than two faces"
		},
		/* [11] */
		{74, 170, 90, 260},
		EditText {
			enabled,
			"0.001"
		},
		/* [12] */
		{70, 166, 94, 264},
		UserItem {
			disabled
		},
		/* [13] */
		{74, 10, 90, 160},
		StaticText {
			disabled,
			"Stitch tolerance"
		}
	}
};
