# The cam profile dialog (window 169, dialog 109): 1 Build; 2-5 the motion laws (constant
# velocity, simple harmonic, cycloidal, modified sine) in frame 6 under its title 7; 9 the curve
# tolerance under 8; 13 and 16 the start and end radii, 19 and 22 the start and end angles in
# degrees, each with its label before it and its edit frame after it; 24 and 25 whether the angle
# decreases or increases from start to end.

resource 'DLOG' (109, "Cam profile") {
	{60, 60, 304, 370},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	109,
	"Cam Profile",
	alertPositionMainScreen
};

resource 'DITL' (109, "Cam profile") {
	{	/* array DITLarray: 25 elements */
		/* [1] */
		{214, 200, 234, 290},
		Button {
			enabled,
			"Build"
		},
		/* [2] */
		{28, 20, 44, 190},
		RadioButton {
			enabled,
			"Constant velocity"
		},
		/* [3] */
		{46, 20, 62, 190},
		RadioButton {
			enabled,
			"Simple harmonic"
		},
		/* [4] */
		{64, 20, 80, 190},
		RadioButton {
			enabled,
			"Cycloidal"
		},
		/* [5] */
		{82, 20, 98, 190},
		RadioButton {
			enabled,
			"Modified sine"
		},
		/* [6] */
		{18, 10, 104, 200},
		UserItem {
			disabled
		},
		/* [7] */
		{6, 14, 22, 100},
		StaticText {
			disabled,
			"Motion law"
		},
		/* [8] */
		{188, 20, 204, 110},
		StaticText {
			disabled,
			"Tolerance"
		},
		/* [9] */
		{188, 115, 204, 195},
		EditText {
			enabled,
			"0.001"
		},
		/* [10] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [11] */
		{112, 20, 128, 110},
		StaticText {
			disabled,
			"Radius"
		},
		/* [12] */
		{136, 20, 152, 60},
		StaticText {
			disabled,
			"Start"
		},
		/* [13] */
		{136, 65, 152, 130},
		EditText {
			enabled,
			"1.5"
		},
		/* [14] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [15] */
		{160, 20, 176, 60},
		StaticText {
			disabled,
			"End"
		},
		/* [16] */
		{160, 65, 176, 130},
		EditText {
			enabled,
			"1.7"
		},
		/* [17] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [18] */
		{136, 140, 152, 215},
		StaticText {
			disabled,
			"Start angle"
		},
		/* [19] */
		{136, 220, 152, 285},
		EditText {
			enabled,
			"120"
		},
		/* [20] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [21] */
		{160, 140, 176, 215},
		StaticText {
			disabled,
			"End angle"
		},
		/* [22] */
		{160, 220, 176, 285},
		EditText {
			enabled,
			"60"
		},
		/* [23] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [24] */
		{28, 210, 44, 300},
		RadioButton {
			enabled,
			"Decreasing"
		},
		/* [25] */
		{46, 210, 62, 300},
		RadioButton {
			enabled,
			"Increasing"
		}
	}
};
