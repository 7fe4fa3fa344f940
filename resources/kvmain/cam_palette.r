# The CAM palette (window 13): one row of process tiles (items 3 to 7), the solid selection
# modes (10 the custom mode menu, 11 to 13 the standard modes), the reorder button 14 and the
# two Do-It buttons 2 and 1 at the right edge. Dialog 46 is the form for machines with live
# tooling: its tiles start at x = 0 and items 8 (mill) and 9 (lathe) switch the machine type.
# Dialog 44 keeps items 8 and 9 as empty, disabled places.
resource 'DLOG' (44, "CAM Palette") {
	{40, 40, 76, 536},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	44,
	"CAM Palette",
	alertPositionMainScreen
};

resource 'DITL' (44, "CAM Palette") {
	{	/* array DITLarray: 14 elements */
		/* [1] */
		{2, 426, 34, 496},
		UserItem {
			enabled
		},
		/* [2] */
		{2, 326, 34, 426},
		UserItem {
			enabled
		},
		/* [3] */
		{2, 2, 34, 34},
		UserItem {
			enabled
		},
		/* [4] */
		{2, 34, 34, 66},
		UserItem {
			enabled
		},
		/* [5] */
		{2, 66, 34, 98},
		UserItem {
			enabled
		},
		/* [6] */
		{2, 98, 34, 130},
		UserItem {
			enabled
		},
		/* [7] */
		{2, 130, 34, 162},
		UserItem {
			enabled
		},
		/* [8] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [9] */
		{0, 0, 0, 0},
		UserItem {
			disabled
		},
		/* [10] */
		{6, 166, 30, 190},
		UserItem {
			enabled
		},
		/* [11] */
		{6, 190, 30, 214},
		UserItem {
			enabled
		},
		/* [12] */
		{6, 214, 30, 238},
		UserItem {
			enabled
		},
		/* [13] */
		{6, 238, 30, 262},
		UserItem {
			enabled
		},
		/* [14] */
		{2, 262, 34, 326},
		UserItem {
			enabled
		}
	}
};

resource 'DLOG' (46, "CAM Palette") {
	{40, 40, 76, 582},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	46,
	"CAM Palette",
	alertPositionMainScreen
};

resource 'DITL' (46, "CAM Palette") {
	{	/* array DITLarray: 14 elements */
		/* [1] */
		{2, 424, 34, 494},
		UserItem {
			enabled
		},
		/* [2] */
		{2, 324, 34, 424},
		UserItem {
			enabled
		},
		/* [3] */
		{2, 0, 34, 32},
		UserItem {
			enabled
		},
		/* [4] */
		{2, 32, 34, 64},
		UserItem {
			enabled
		},
		/* [5] */
		{2, 64, 34, 96},
		UserItem {
			enabled
		},
		/* [6] */
		{2, 96, 34, 128},
		UserItem {
			enabled
		},
		/* [7] */
		{2, 128, 34, 160},
		UserItem {
			enabled
		},
		/* [8] */
		{2, 494, 34, 518},
		UserItem {
			enabled
		},
		/* [9] */
		{2, 518, 34, 542},
		UserItem {
			enabled
		},
		/* [10] */
		{6, 164, 30, 188},
		UserItem {
			enabled
		},
		/* [11] */
		{6, 188, 30, 212},
		UserItem {
			enabled
		},
		/* [12] */
		{6, 212, 30, 236},
		UserItem {
			enabled
		},
		/* [13] */
		{6, 236, 30, 260},
		UserItem {
			enabled
		},
		/* [14] */
		{2, 260, 34, 324},
		UserItem {
			enabled
		}
	}
};

