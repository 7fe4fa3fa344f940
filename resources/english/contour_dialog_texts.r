# The contour process dialog's menus: the entry methods of the main tab's item 93.
resource 'MENU' (45, "Contour entry methods") {
	45,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Entry",
	{	/* array: 4 elements */
		/* [1] */
		"Direct", noIcon, noKey, noMark, plain,
		/* [2] */
		"Plunge at a point", noIcon, noKey, noMark, plain,
		/* [3] */
		"Ramp", noIcon, noKey, noMark, plain,
		/* [4] */
		"Helix", noIcon, noKey, noMark, plain
	}
};
