# The CAD palette (window 10): a 3 x 3 grid of 24 x 24 cells and a fourth row below it. Items 1
# to 8 and 18 are buttons, items 9 to 17 picture switches; the sub-palettes show nine of them at
# a time, items 10 to 17 in the cells of items 1 to 8 and item 18 in the cell of item 9. The
# fourth row holds the two workgroup switches every level shows: 19 the workgroup settings
# (window 58) and 20 the workgroup list (window 52).
resource 'DLOG' (14001, "Geometry") {
	{60, 4, 166, 84},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	14001,
	"Geometry",
	noAutoCenter
};

resource 'DITL' (14001, "Geometry") {
	{	/* array DITLarray: 20 elements */
		/* [1] */
		{2, 2, 26, 26},
		Button {
			enabled,
			""
		},
		/* [2] */
		{2, 28, 26, 52},
		Button {
			enabled,
			""
		},
		/* [3] */
		{2, 54, 26, 78},
		Button {
			enabled,
			""
		},
		/* [4] */
		{28, 2, 52, 26},
		Button {
			enabled,
			""
		},
		/* [5] */
		{28, 28, 52, 52},
		Button {
			enabled,
			""
		},
		/* [6] */
		{28, 54, 52, 78},
		Button {
			enabled,
			""
		},
		/* [7] */
		{54, 2, 78, 26},
		Button {
			enabled,
			""
		},
		/* [8] */
		{54, 28, 78, 52},
		Button {
			enabled,
			""
		},
		/* [9] */
		{54, 54, 78, 78},
		UserItem {
			enabled
		},
		/* [10] */
		{2, 2, 26, 26},
		UserItem {
			enabled
		},
		/* [11] */
		{2, 28, 26, 52},
		UserItem {
			enabled
		},
		/* [12] */
		{2, 54, 26, 78},
		UserItem {
			enabled
		},
		/* [13] */
		{28, 2, 52, 26},
		UserItem {
			enabled
		},
		/* [14] */
		{28, 28, 52, 52},
		UserItem {
			enabled
		},
		/* [15] */
		{28, 54, 52, 78},
		UserItem {
			enabled
		},
		/* [16] */
		{54, 2, 78, 26},
		UserItem {
			enabled
		},
		/* [17] */
		{54, 28, 78, 52},
		UserItem {
			enabled
		},
		/* [18] */
		{54, 54, 78, 78},
		Button {
			enabled,
			""
		},
		/* [19] */
		{80, 2, 104, 26},
		UserItem {
			enabled
		},
		/* [20] */
		{80, 28, 104, 52},
		UserItem {
			enabled
		}
	}
};
