# The body bag window (window slot 115): the icons of the bagged solids on black, drawn by the
# bag itself; the scroll bars lie along the right and bottom edges. Item 1 is the icon area.
resource 'DLOG' (15010, "Body Bag") {
	{80, 80, 400, 520},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15010,
	"Body Bag",
	noAutoCenter
};

resource 'DITL' (15010, "Body Bag") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 304, 424},
		UserItem {
			disabled
		}
	}
};
