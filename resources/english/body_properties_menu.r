# The work-piece pop-up of the body properties window (item 51 of window 124): the window puts
# one entry per work piece of the machine in place of this one.
resource 'MENU' (114, "Work pieces") {
	114,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Work Piece",
	{	/* array: 1 elements */
		/* [1] */
		"Work piece 1", noIcon, noKey, noMark, plain
	}
};
