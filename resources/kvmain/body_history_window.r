# The body history window (window slot 127): the operation history of one solid as a tree, drawn
# in item 1, which spans the window less the 16-pixel band of its two scroll bars.
resource 'DLOG' (15019, "Body history") {
	{60, 460, 420, 760},
	documentProc,
	invisible,
	goAway,
	0x0,
	15019,
	"Body History",
	alertPositionMainScreen
};

resource 'DITL' (15019, "Body history") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 344, 284},
		UserItem {
			enabled
		}
	}
};
