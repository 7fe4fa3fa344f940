# The dialog of the X window's end-to-end test (app/tests/dialog_x11_test.cpp): one item of each
# self-drawn kind the test presses on the X server. Items: 1 a PopUp of menu 3190 (its selection
# 2), 2 a TextPictButton "Apply", 3 a static text.
resource 'DLOG' (3190, "Dialog under X") {
	{80, 60, 220, 300},
	movableDBoxProc,
	visible,
	noGoAway,
	0x0,
	3190,
	"Dialog under X",
	alertPositionMainScreen
};

resource 'DITL' (3190, "Dialog under X") {
	{	/* array DITLarray: 3 elements */
		/* [1] */
		{20, 20, 40, 160},
		UserItem {
			enabled
		},
		/* [2] */
		{60, 20, 82, 120},
		UserItem {
			enabled
		},
		/* [3] */
		{100, 20, 116, 220},
		StaticText {
			disabled,
			"Feed rate"
		}
	}
};

resource 'MENU' (3190, "Feeds") {
	3190,
	textMenuProc,
	allEnabled,
	enabled,
	"Feeds",
	{	/* array: 4 elements */
		/* [1] */
		"Slow", noIcon, noKey, noMark, plain,
		/* [2] */
		"Medium", noIcon, noKey, noMark, plain,
		/* [3] */
		"Fast", noIcon, noKey, noMark, plain,
		/* [4] */
		"Rapid", noIcon, noKey, noMark, plain
	}
};
