# The CAM palette's context menu (window 13): the process manager, redo all and reorder.
resource 'MENU' (507, "CAM palette") {
	507,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CAM palette",
	{	/* array: 4 elements */
		/* [1] */
		"Process Manager", noIcon, noKey, noMark, plain,
		/* [2] */
		"-", noIcon, noKey, noMark, plain,
		/* [3] */
		"Redo All Operations", noIcon, noKey, noMark, plain,
		/* [4] */
		"Reorder Operations", noIcon, noKey, noMark, plain
	}
};
