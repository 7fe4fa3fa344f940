# The selection filters and small dialogs of the selection and process tabs: by comment (window
# 204, dialog 231: 1 the button, 2 the pattern with its label 3, 4 a note, 5 exact match, 6 match
# case), by depth (window 144, dialog 216: 1 the button, 2 and 5 the two depths with labels 3 and
# 6), by diameter range (window 175, dialog 230: the same layout with the two diameters), the
# contour process's tool tab (window 135, dialog 135: 2 and 6 the two tool values with labels 3
# and 7, 4 a check; 1, 2 and 4 are hidden) and the debug dialog (window 205, dialog 3000: 1 to 4
# buttons, 5, 7, 9 and 11 numbers with labels 6, 8, 10 and 12, 13 to 16 checks). The filters'
# button takes its title from 'STR#' 5 items 22 and 23 when the dialog opens.

resource 'DLOG' (231, "Select by comment") {
	{60, 60, 180, 380},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	231,
	"Solids by Comment",
	alertPositionMainScreen
};

resource 'DITL' (231, "Select by comment") {
	{	/* array DITLarray: 6 elements */
		/* [1] */
		{85, 220, 105, 300},
		Button {
			enabled,
			"Select"
		},
		/* [2] */
		{20, 100, 36, 300},
		EditText {
			enabled,
			"NONE"
		},
		/* [3] */
		{20, 20, 36, 94},
		StaticText {
			disabled,
			"Comment"
		},
		/* [4] */
		{44, 20, 60, 300},
		StaticText {
			disabled,
			"Solids of the current group whose comment matches"
		},
		/* [5] */
		{66, 20, 82, 200},
		CheckBox {
			enabled,
			"Exact match"
		},
		/* [6] */
		{86, 20, 102, 200},
		CheckBox {
			enabled,
			"Match case"
		}
	}
};

resource 'DLOG' (216, "Select by depth") {
	{60, 60, 160, 330},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	216,
	"By Depth",
	alertPositionMainScreen
};

resource 'DITL' (216, "Select by depth") {
	{	/* array DITLarray: 6 elements */
		/* [1] */
		{65, 170, 85, 250},
		Button {
			enabled,
			"Select"
		},
		/* [2] */
		{15, 130, 31, 220},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{15, 20, 31, 124},
		StaticText {
			disabled,
			"First depth"
		},
		/* [4] */
		{40, 225, 56, 250},
		StaticText {
			disabled,
			""
		},
		/* [5] */
		{40, 130, 56, 220},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{40, 20, 56, 124},
		StaticText {
			disabled,
			"Second depth"
		}
	}
};

resource 'DLOG' (230, "Select by diameter range") {
	{60, 60, 160, 330},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	230,
	"By Diameter Range",
	alertPositionMainScreen
};

resource 'DITL' (230, "Select by diameter range") {
	{	/* array DITLarray: 6 elements */
		/* [1] */
		{65, 170, 85, 250},
		Button {
			enabled,
			"Select"
		},
		/* [2] */
		{15, 130, 31, 220},
		EditText {
			enabled,
			"0.5"
		},
		/* [3] */
		{15, 20, 31, 124},
		StaticText {
			disabled,
			"Smallest diameter"
		},
		/* [4] */
		{40, 225, 56, 250},
		StaticText {
			disabled,
			""
		},
		/* [5] */
		{40, 130, 56, 220},
		EditText {
			enabled,
			"1"
		},
		/* [6] */
		{40, 20, 56, 124},
		StaticText {
			disabled,
			"Largest diameter"
		}
	}
};

resource 'DLOG' (135, "Contour tool tab") {
	{60, 60, 200, 420},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	135,
	"Tool",
	alertPositionMainScreen
};

resource 'DITL' (135, "Contour tool tab") {
	{	/* array DITLarray: 7 elements */
		/* [1] */
		{10, 20, 26, 300},
		StaticText {
			disabled,
			"Tool values"
		},
		/* [2] */
		{35, 170, 51, 260},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{35, 20, 51, 164},
		StaticText {
			disabled,
			"Step"
		},
		/* [4] */
		{60, 20, 76, 260},
		CheckBox {
			enabled,
			"Use the step"
		},
		/* [5] */
		{85, 20, 101, 300},
		StaticText {
			disabled,
			"Remaining radius"
		},
		/* [6] */
		{110, 170, 126, 260},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{110, 20, 126, 164},
		StaticText {
			disabled,
			"Radius less step"
		}
	}
};

resource 'DLOG' (3000, "Debug") {
	{60, 60, 260, 360},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	3000,
	"Debug",
	alertPositionMainScreen
};

resource 'DITL' (3000, "Debug") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{10, 20, 30, 100},
		Button {
			enabled,
			"Button 1"
		},
		/* [2] */
		{35, 20, 55, 100},
		Button {
			enabled,
			"Button 2"
		},
		/* [3] */
		{60, 20, 80, 100},
		Button {
			enabled,
			"Button 3"
		},
		/* [4] */
		{85, 20, 105, 100},
		Button {
			enabled,
			"Button 4"
		},
		/* [5] */
		{10, 200, 26, 290},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{10, 110, 26, 194},
		StaticText {
			disabled,
			"Value 1"
		},
		/* [7] */
		{35, 200, 51, 290},
		EditText {
			enabled,
			"0"
		},
		/* [8] */
		{35, 110, 51, 194},
		StaticText {
			disabled,
			"Value 2"
		},
		/* [9] */
		{60, 200, 76, 290},
		EditText {
			enabled,
			"0"
		},
		/* [10] */
		{60, 110, 76, 194},
		StaticText {
			disabled,
			"Value 3"
		},
		/* [11] */
		{85, 200, 101, 290},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{85, 110, 101, 194},
		StaticText {
			disabled,
			"Value 4"
		},
		/* [13] */
		{115, 20, 131, 200},
		CheckBox {
			enabled,
			"Flag 1"
		},
		/* [14] */
		{135, 20, 151, 200},
		CheckBox {
			enabled,
			"Flag 2"
		},
		/* [15] */
		{155, 20, 171, 200},
		CheckBox {
			enabled,
			"Flag 3"
		},
		/* [16] */
		{175, 20, 191, 200},
		CheckBox {
			enabled,
			"Flag 4"
		}
	}
};
