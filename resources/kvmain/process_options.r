# The option dialogs of the mill process dialogs. 'DLOG' 156, the rotation about the rotary axis
# (window 173): 1 the angle, 5 the count, 8 the step (2, 6 and 9 their frames), 3 and 10 the
# axis letter, 4, 7 and 12 labels, 11 the frame of the block. 'DLOG' 171, the work-from-solids
# tolerances of a process (window 225): 1 the switch, 4, 17, 14 and 10 the tolerances A to D,
# 7 and 20 values shown by no process kind (hidden), the others their frames and labels; the
# window ends below item 10.
resource 'DLOG' (156, "Axis Rotate") {
	{80, 80, 214, 330},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	156,
	"Rotation",
	alertPositionMainScreen
};

resource 'DITL' (156, "Axis Rotate") {
	{	/* array DITLarray: 12 elements */
		/* [1] */
		{14, 150, 30, 230},
		EditText {
			enabled,
			"0"
		},
		/* [2] */
		{12, 148, 32, 232},
		UserItem {
			enabled
		},
		/* [3] */
		{14, 14, 30, 34},
		StaticText {
			disabled,
			"A"
		},
		/* [4] */
		{14, 36, 30, 144},
		StaticText {
			disabled,
			"angle"
		},
		/* [5] */
		{46, 150, 62, 230},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{44, 148, 64, 232},
		UserItem {
			enabled
		},
		/* [7] */
		{46, 14, 62, 144},
		StaticText {
			disabled,
			"Repeat count"
		},
		/* [8] */
		{78, 150, 94, 230},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{76, 148, 96, 232},
		UserItem {
			enabled
		},
		/* [10] */
		{78, 14, 94, 34},
		StaticText {
			disabled,
			"A"
		},
		/* [11] */
		{6, 6, 102, 240},
		UserItem {
			enabled
		},
		/* [12] */
		{108, 14, 124, 240},
		StaticText {
			disabled,
			"Rotation about the rotary axis"
		}
	}
};

resource 'DLOG' (171, "Advanced Tolerances") {
	{80, 80, 290, 380},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	171,
	"Work From Solids",
	alertPositionMainScreen
};

resource 'DITL' (171, "Advanced Tolerances") {
	{	/* array DITLarray: 21 elements */
		/* [1] */
		{10, 14, 28, 280},
		CheckBox {
			enabled,
			"Use the process's own tolerances"
		},
		/* [2] */
		{34, 14, 50, 140},
		UserItem {
			enabled
		},
		/* [3] */
		{56, 14, 72, 140},
		StaticText {
			disabled,
			"Tolerance"
		},
		/* [4] */
		{56, 150, 72, 240},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{54, 148, 74, 242},
		UserItem {
			enabled
		},
		/* [6] */
		{80, 14, 96, 140},
		StaticText {
			disabled,
			"Value"
		},
		/* [7] */
		{80, 150, 96, 240},
		EditText {
			enabled,
			"0"
		},
		/* [8] */
		{78, 148, 98, 242},
		UserItem {
			enabled
		},
		/* [9] */
		{104, 14, 120, 140},
		StaticText {
			disabled,
			"Facet tolerance"
		},
		/* [10] */
		{104, 150, 120, 240},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{102, 148, 122, 242},
		UserItem {
			enabled
		},
		/* [12] */
		{34, 150, 50, 280},
		UserItem {
			enabled
		},
		/* [13] */
		{128, 14, 144, 140},
		StaticText {
			disabled,
			"Surface tolerance"
		},
		/* [14] */
		{128, 150, 144, 240},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{126, 148, 146, 242},
		UserItem {
			enabled
		},
		/* [16] */
		{152, 14, 168, 140},
		StaticText {
			disabled,
			"Angle tolerance"
		},
		/* [17] */
		{152, 150, 168, 240},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{150, 148, 170, 242},
		UserItem {
			enabled
		},
		/* [19] */
		{176, 14, 192, 140},
		StaticText {
			disabled,
			"Value"
		},
		/* [20] */
		{176, 150, 192, 240},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{174, 148, 194, 242},
		UserItem {
			enabled
		}
	}
};

# The rotation tab of the process dialog (dialog 308, in a tab window): 1 and 2 the radios, 4
# the angle, 8 the count, 11 the step (5, 9 and 12 their frames), 6 and 13 the axis letter, 7
# the coordinate system pop-up with its label 16, 14 the frame, 15 a note, 17 the extra check.
resource 'DLOG' (308, "Axis Tab") {
	{60, 60, 320, 400},
	noGrowDocProc,
	invisible,
	noGoAway,
	0x0,
	308,
	"Rotation",
	alertPositionMainScreen
};

resource 'DITL' (308, "Axis Tab") {
	{	/* array DITLarray: 17 elements */
		/* [1] */
		{14, 20, 32, 220},
		RadioButton {
			enabled,
			"No rotation"
		},
		/* [2] */
		{38, 20, 56, 220},
		RadioButton {
			enabled,
			"Rotate about the rotary axis"
		},
		/* [3] */
		{70, 20, 86, 120},
		StaticText {
			disabled,
			"Angle"
		},
		/* [4] */
		{70, 130, 86, 220},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{68, 128, 88, 222},
		UserItem {
			enabled
		},
		/* [6] */
		{70, 226, 86, 246},
		StaticText {
			disabled,
			"A"
		},
		/* [7] */
		{170, 130, 188, 300},
		UserItem {
			enabled
		},
		/* [8] */
		{96, 130, 112, 220},
		EditText {
			enabled,
			"1"
		},
		/* [9] */
		{94, 128, 114, 222},
		UserItem {
			enabled
		},
		/* [10] */
		{96, 20, 112, 120},
		StaticText {
			disabled,
			"Count"
		},
		/* [11] */
		{122, 130, 138, 220},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{120, 128, 140, 222},
		UserItem {
			enabled
		},
		/* [13] */
		{122, 226, 138, 246},
		StaticText {
			disabled,
			"A"
		},
		/* [14] */
		{62, 10, 150, 320},
		UserItem {
			enabled
		},
		/* [15] */
		{200, 20, 216, 320},
		StaticText {
			disabled,
			"The process is repeated at each step"
		},
		/* [16] */
		{170, 20, 186, 120},
		StaticText {
			disabled,
			"Coordinate system"
		},
		/* [17] */
		{230, 20, 248, 300},
		CheckBox {
			enabled,
			"Rotate the stock with the part"
		}
	}
};
