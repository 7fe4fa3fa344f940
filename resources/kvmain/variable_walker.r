# The Variable Walker (window 86): item 2 the two-column list of names and values (cells 109 by
# 20 with a vertical scroll bar; item 1 is kept for the window's own use and never shown). The
# Formula window (window 87): item 1 the one-cell list (430 by 20) of the formula being edited.
resource 'DLOG' (400, "Variable Walker") {
	{60, 60, 260, 310},
	documentProc,
	invisible,
	goAway,
	0x0,
	400,
	"Variables",
	alertPositionMainScreen
};

resource 'DITL' (400, "Variable Walker") {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [2] */
		{0, 0, 184, 234},
		UserItem {
			enabled
		}
	}
};

resource 'DLOG' (401, "Formula") {
	{270, 60, 290, 490},
	documentProc,
	invisible,
	goAway,
	0x0,
	401,
	"Formula",
	alertPositionMainScreen
};

resource 'DITL' (401, "Formula") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 20, 430},
		UserItem {
			enabled
		}
	}
};
