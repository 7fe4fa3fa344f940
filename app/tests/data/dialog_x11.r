# The dialog of the X window's end-to-end test (app/tests/dialog_x11_test.cpp): one item of every
# self-drawn kind, each with room of 4 pixels or more around it that no other item's look reaches
# (but item 19, which lies inside the background picture). Items:
#  1 PopUp of menu 3190 (its selection 2)
#  2 TextPictButton "Apply"
#  3 static text
#  4 PictureButton
#  5 PictureCOCO, its picture smaller than it
#  6 TextPictCOCO "Mist"
#  7 UserButton
#  8 GenButton with a picture
#  9 GenButton with a text
#  10 TABS of 'STR#' 3190
#  11 Throttle
#  12 List (its scroll bar to the right of it)
#  13 ScrollBar of 'CNTL' 3190
#  14 StaticFrame
#  15 UserText
#  16 BGPict, clipped round item 19
#  17 raised frame
#  18 sunken frame
#  19 static text inside the BGPict
# Their pictures are made by the test (1000 + 10 x item, + 1 pressed; 1080 the GenButton's, 1160
# the background); the tab, throttle and pop-up arrow pictures are the program's own.
resource 'DLOG' (3190, "Dialog under X") {
	{80, 60, 440, 620},
	movableDBoxProc,
	visible,
	noGoAway,
	0x0,
	3190,
	"Dialog under X",
	alertPositionMainScreen
};

resource 'DITL' (3190, "Dialog under X") {
	{	/* array DITLarray: 19 elements */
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
		},
		/* [4] */
		{20, 240, 44, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{20, 316, 52, 348},
		UserItem {
			enabled
		},
		/* [6] */
		{60, 140, 82, 224},
		UserItem {
			enabled
		},
		/* [7] */
		{60, 240, 84, 300},
		UserItem {
			enabled
		},
		/* [8] */
		{136, 20, 166, 80},
		UserItem {
			enabled
		},
		/* [9] */
		{136, 100, 166, 180},
		UserItem {
			enabled
		},
		/* [10] */
		{184, 20, 244, 260},
		UserItem {
			enabled
		},
		/* [11] */
		{260, 20, 276, 200},
		UserItem {
			enabled
		},
		/* [12] */
		{292, 20, 340, 184},
		UserItem {
			enabled
		},
		/* [13] */
		{100, 372, 220, 388},
		UserItem {
			enabled
		},
		/* [14] */
		{136, 200, 166, 260},
		UserItem {
			disabled
		},
		/* [15] */
		{260, 220, 280, 400},
		UserItem {
			disabled
		},
		/* [16] */
		{20, 404, 140, 544},
		UserItem {
			disabled
		},
		/* [17] */
		{300, 220, 320, 300},
		UserItem {
			disabled
		},
		/* [18] */
		{300, 320, 320, 400},
		UserItem {
			disabled
		},
		/* [19] */
		{60, 440, 76, 480},
		StaticText {
			disabled,
			"On"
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

# The tabs' labels.
resource 'STR#' (3190, "Passes") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"Roughing",
		/* [2] */
		"Finishing",
		/* [3] */
		"Drilling"
	}
};

# The ScrollBar item's control (placed on the item by its set-up).
resource 'CNTL' (3190, "Steps") {
	{0, 0, 120, 16},
	0,
	visible,
	10,
	0,
	scrollBarProc,
	0,
	""
};
