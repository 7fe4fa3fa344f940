# The digitiser calibration (window 174, dialog 250): for point i = 0, 1, 2 with n = 7i, n + 1
# the point's heading, n + 2 and n + 5 the X and Y labels, n + 3 and n + 6 the typed part X and Y
# with their unit labels n + 4 and n + 7; 22 to 24 the captured device coordinates of points 1 to
# 3; 25 and 26 mouse or digitiser input.

resource 'DLOG' (250, "Digitizer calibration") {
	{60, 60, 250, 380},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	250,
	"Digitizer Calibration",
	alertPositionMainScreen
};

resource 'DITL' (250, "Digitizer calibration") {
	{	/* array DITLarray: 26 elements */
		/* [1] */
		{36, 14, 52, 120},
		StaticText {
			disabled,
			"Point 1"
		},
		/* [2] */
		{56, 24, 72, 40},
		StaticText {
			disabled,
			"X"
		},
		/* [3] */
		{56, 44, 72, 124},
		EditText {
			enabled,
			"0"
		},
		/* [4] */
		{56, 128, 72, 160},
		StaticText {
			disabled,
			"in"
		},
		/* [5] */
		{56, 170, 72, 186},
		StaticText {
			disabled,
			"Y"
		},
		/* [6] */
		{56, 190, 72, 270},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{56, 274, 72, 306},
		StaticText {
			disabled,
			"in"
		},
		/* [8] */
		{92, 14, 108, 120},
		StaticText {
			disabled,
			"Point 2"
		},
		/* [9] */
		{112, 24, 128, 40},
		StaticText {
			disabled,
			"X"
		},
		/* [10] */
		{112, 44, 128, 124},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{112, 128, 128, 160},
		StaticText {
			disabled,
			"in"
		},
		/* [12] */
		{112, 170, 128, 186},
		StaticText {
			disabled,
			"Y"
		},
		/* [13] */
		{112, 190, 128, 270},
		EditText {
			enabled,
			"0"
		},
		/* [14] */
		{112, 274, 128, 306},
		StaticText {
			disabled,
			"in"
		},
		/* [15] */
		{148, 14, 164, 120},
		StaticText {
			disabled,
			"Point 3"
		},
		/* [16] */
		{168, 24, 184, 40},
		StaticText {
			disabled,
			"X"
		},
		/* [17] */
		{168, 44, 184, 124},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{168, 128, 184, 160},
		StaticText {
			disabled,
			"in"
		},
		/* [19] */
		{168, 170, 184, 186},
		StaticText {
			disabled,
			"Y"
		},
		/* [20] */
		{168, 190, 184, 270},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{168, 274, 184, 306},
		StaticText {
			disabled,
			"in"
		},
		/* [22] */
		{36, 130, 52, 306},
		StaticText {
			disabled,
			"----------------------------------------"
		},
		/* [23] */
		{92, 130, 108, 306},
		StaticText {
			disabled,
			"----------------------------------------"
		},
		/* [24] */
		{148, 130, 164, 306},
		StaticText {
			disabled,
			"----------------------------------------"
		},
		/* [25] */
		{8, 14, 24, 110},
		RadioButton {
			enabled,
			"Mouse"
		},
		/* [26] */
		{8, 120, 24, 230},
		RadioButton {
			enabled,
			"Digitizer"
		}
	}
};
