# The trash palette (window 8): one picture button, the delete button of the lists and the
# place where a dragged annotation or tool is dropped to delete it. Its pictures are in the
# images file (images/trash.r), where the toolkit's picture look-up finds them.
resource 'DLOG' (3, "Trash") {
	{600, 760, 640, 800},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	3,
	"Trash",
	alertPositionMainScreen
};

resource 'DITL' (3, "Trash") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{4, 4, 36, 36},
		UserItem {
			enabled
		}
	}
};
