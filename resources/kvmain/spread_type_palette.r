# The shape spreadsheet's row-type palette (window 84): seven buttons side by side, 27 pixels
# apart, one per row type in type order (line, chamfer, fillet, clockwise arc, counter-clockwise
# arc, closing row, macro row).
resource 'DLOG' (301, "SpreadType") {
	{40, 40, 64, 230},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	301,
	"SpreadType",
	alertPositionMainScreen
};

resource 'DITL' (301, "SpreadType") {
	{	/* array DITLarray: 7 elements */
		/* [1] */
		{1, 1, 23, 27},
		UserItem {
			enabled
		},
		/* [2] */
		{1, 28, 23, 54},
		UserItem {
			enabled
		},
		/* [3] */
		{1, 55, 23, 81},
		UserItem {
			enabled
		},
		/* [4] */
		{1, 82, 23, 108},
		UserItem {
			enabled
		},
		/* [5] */
		{1, 109, 23, 135},
		UserItem {
			enabled
		},
		/* [6] */
		{1, 136, 23, 162},
		UserItem {
			enabled
		},
		/* [7] */
		{1, 163, 23, 189},
		UserItem {
			enabled
		}
	}
};
