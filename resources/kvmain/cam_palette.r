# The CAM palette (window 13): a row of process tiles (items 3 to 7, the custom tiles follow
# them), the reorder button 14 and the two Do-It buttons 2 and 1 at the right edge; below the
# tiles the solid selection modes (10 the custom mode menu, 11 to 13 the standard modes).
# Dialog 46 is the form for machines with live tooling: its tiles start at x = 0 and items 8
# (mill) and 9 (lathe), below the Do-It buttons, switch the machine type. Dialog 44 keeps
# items 8 and 9 as empty, disabled places.
resource 'DLOG' (44, "CAM Palette") {
	{40, 40, 110, 444},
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
		{2, 334, 34, 404},
		UserItem {
			enabled
		},
		/* [2] */
		{2, 234, 34, 334},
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
		{36, 2, 68, 26},
		UserItem {
			enabled
		},
		/* [11] */
		{36, 26, 68, 50},
		UserItem {
			enabled
		},
		/* [12] */
		{36, 50, 68, 74},
		UserItem {
			enabled
		},
		/* [13] */
		{36, 74, 68, 98},
		UserItem {
			enabled
		},
		/* [14] */
		{2, 170, 34, 234},
		UserItem {
			enabled
		}
	}
};

resource 'DLOG' (46, "CAM Palette") {
	{40, 40, 110, 442},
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
		{2, 332, 34, 402},
		UserItem {
			enabled
		},
		/* [2] */
		{2, 232, 34, 332},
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
		{36, 354, 68, 378},
		UserItem {
			enabled
		},
		/* [9] */
		{36, 378, 68, 402},
		UserItem {
			enabled
		},
		/* [10] */
		{36, 0, 68, 24},
		UserItem {
			enabled
		},
		/* [11] */
		{36, 24, 68, 48},
		UserItem {
			enabled
		},
		/* [12] */
		{36, 48, 68, 72},
		UserItem {
			enabled
		},
		/* [13] */
		{36, 72, 68, 96},
		UserItem {
			enabled
		},
		/* [14] */
		{2, 168, 34, 232},
		UserItem {
			enabled
		}
	}
};

