# The part-origin window (window 37): dialog 20 when the machine has one work piece, 54 when it
# has two or more. Item 1 moves the origin; items 2, 4 and 6 take the X, Y and Z of the new origin
# in the work piece's CS, with their axis letters in items 3, 5 and 7 and the frames the toolkit
# draws around them in items 8 to 10; dialog 54's item 11 is the pop-up of the work pieces
# (menu 115).

resource 'DLOG' (20, "Move part origin") {
	{60, 60, 210, 276},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	20,
	"Move Part Origin",
	alertPositionMainScreen
};

resource 'DITL' (20, "Move part origin") {
	{	/* array DITLarray: 10 elements */
		/* [1] */
		{118, 120, 140, 200},
		Button {
			enabled,
			"Move"
		},
		/* [2] */
		{34, 60, 50, 150},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{34, 16, 50, 54},
		StaticText {
			disabled,
			"X"
		},
		/* [4] */
		{60, 60, 76, 150},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{60, 16, 76, 54},
		StaticText {
			disabled,
			"Y"
		},
		/* [6] */
		{86, 60, 102, 150},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{86, 16, 102, 54},
		StaticText {
			disabled,
			"Z"
		},
		/* [8] */
		{32, 58, 52, 152},
		UserItem {
			enabled
		},
		/* [9] */
		{58, 58, 78, 152},
		UserItem {
			enabled
		},
		/* [10] */
		{84, 58, 104, 152},
		UserItem {
			enabled
		}
	}
};

resource 'DLOG' (54, "Move part origin, work pieces") {
	{60, 60, 236, 276},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	54,
	"Move Part Origin",
	alertPositionMainScreen
};

resource 'DITL' (54, "Move part origin, work pieces") {
	{	/* array DITLarray: 11 elements */
		/* [1] */
		{144, 120, 166, 200},
		Button {
			enabled,
			"Move"
		},
		/* [2] */
		{60, 60, 76, 150},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{60, 16, 76, 54},
		StaticText {
			disabled,
			"X"
		},
		/* [4] */
		{86, 60, 102, 150},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{86, 16, 102, 54},
		StaticText {
			disabled,
			"Y"
		},
		/* [6] */
		{112, 60, 128, 150},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{112, 16, 128, 54},
		StaticText {
			disabled,
			"Z"
		},
		/* [8] */
		{58, 58, 78, 152},
		UserItem {
			enabled
		},
		/* [9] */
		{84, 58, 104, 152},
		UserItem {
			enabled
		},
		/* [10] */
		{110, 58, 130, 152},
		UserItem {
			enabled
		},
		/* [11] */
		{8, 16, 28, 200},
		UserItem {
			enabled
		}
	}
};
