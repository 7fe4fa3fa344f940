# The print manager's dialogs, both in window slot 100 (one is open at a time).
# 6030 Page Setup: 1 OK (the default), 2 Cancel, 3 the paper label, 4 and 5 the paper radios
# (A4, US Letter), 6 the orientation label, 7 and 8 its radios (portrait, landscape), 9 the scale
# label, 10 the scale in percent, 11 the message of a refused value.
# 6031 Print: 1 Print (the default), 2 Cancel, 3 the pages label, 4 and 5 the radios (all pages,
# a range), 6 the first page, 7 "to", 8 the last page, 9 the copies label, 10 the copies, 11 the
# message of a refused value.

resource 'DLOG' (6030, "Page Setup") {
	{100, 160, 332, 480},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	6030,
	"Page Setup",
	alertPositionMainScreen
};

resource 'DITL' (6030, "Page Setup") {
	{	/* array DITLarray: 11 elements */
		/* [1] */
		{196, 230, 216, 300},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{196, 140, 216, 210},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{12, 12, 28, 200},
		StaticText {
			disabled,
			"Paper"
		},
		/* [4] */
		{32, 24, 50, 300},
		RadioButton {
			enabled,
			"A4 (210 x 297 mm)"
		},
		/* [5] */
		{52, 24, 70, 300},
		RadioButton {
			enabled,
			"US Letter (8.5 x 11 in)"
		},
		/* [6] */
		{80, 12, 96, 200},
		StaticText {
			disabled,
			"Orientation"
		},
		/* [7] */
		{100, 24, 118, 150},
		RadioButton {
			enabled,
			"Portrait"
		},
		/* [8] */
		{100, 160, 118, 300},
		RadioButton {
			enabled,
			"Landscape"
		},
		/* [9] */
		{132, 12, 148, 190},
		StaticText {
			disabled,
			"Text pages scale (%):"
		},
		/* [10] */
		{132, 196, 148, 256},
		EditText {
			enabled,
			"100"
		},
		/* [11] */
		{158, 12, 190, 308},
		StaticText {
			disabled,
			""
		}
	}
};

resource 'DLOG' (6031, "Print") {
	{100, 160, 332, 480},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	6031,
	"Print",
	alertPositionMainScreen
};

resource 'DITL' (6031, "Print") {
	{	/* array DITLarray: 11 elements */
		/* [1] */
		{196, 230, 216, 300},
		Button {
			enabled,
			"Print"
		},
		/* [2] */
		{196, 140, 216, 210},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{12, 12, 28, 200},
		StaticText {
			disabled,
			"Pages"
		},
		/* [4] */
		{32, 24, 50, 200},
		RadioButton {
			enabled,
			"All"
		},
		/* [5] */
		{54, 24, 72, 84},
		RadioButton {
			enabled,
			"From"
		},
		/* [6] */
		{55, 90, 71, 140},
		EditText {
			enabled,
			"1"
		},
		/* [7] */
		{55, 148, 71, 170},
		StaticText {
			disabled,
			"to"
		},
		/* [8] */
		{55, 176, 71, 226},
		EditText {
			enabled,
			"1"
		},
		/* [9] */
		{90, 12, 106, 84},
		StaticText {
			disabled,
			"Copies:"
		},
		/* [10] */
		{90, 90, 106, 140},
		EditText {
			enabled,
			"1"
		},
		/* [11] */
		{158, 12, 190, 308},
		StaticText {
			disabled,
			""
		}
	}
};
