# The view bar (window 178): the view palette (window 12) collapsed into a strip as wide as the
# palette, 1 pixel high once placed. Item 1 is the strip itself.
resource 'DLOG' (414, "View Bar") {
	{60, 60, 76, 160},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	414,
	"",
	alertPositionMainScreen
};

resource 'DITL' (414, "View Bar") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 16, 100},
		UserItem {
			disabled
		}
	}
};
