# The shape spreadsheet (window 7): item 2 the seven-column list of rows (columns of 65 pixels,
# rows of 20, a vertical scroll bar along its right), above the prompt panel at the window's
# bottom; item 1 is kept for the window's own use and never shown.
resource 'DLOG' (300, "SpreadWalker") {
	{60, 40, 196, 511},
	documentProc,
	invisible,
	goAway,
	0x0,
	300,
	"SpreadWalker",
	alertPositionMainScreen
};

resource 'DITL' (300, "SpreadWalker") {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [2] */
		{0, 0, 120, 455},
		UserItem {
			enabled
		}
	}
};
