# The rebuild progress window (window slot 129): the tree of the solid being rebuilt is drawn in
# item 2, the row being rebuilt kept in a framed band across its middle. Item 1 names what runs.
resource 'DLOG' (15020, "Rebuilding Solids") {
	{80, 80, 330, 420},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15020,
	"Rebuilding Solids",
	alertPositionMainScreen
};

resource 'DITL' (15020, "Rebuilding Solids") {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{8, 12, 24, 328},
		StaticText {
			disabled,
			"Rebuilding the solids that depend on changed operands..."
		},
		/* [2] */
		{32, 12, 238, 328},
		UserItem {
			disabled
		}
	}
};
