# The work pieces of the part-origin window (window 37, item 11 of dialog 54): the window puts one
# entry per work piece in place of the entry below when it opens.

resource 'MENU' (115, "Origin work pieces") {
	115,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Work Piece",
	{	/* array: 1 elements */
		/* [1] */
		"Work piece 1", noIcon, noKey, noMark, plain
	}
};
