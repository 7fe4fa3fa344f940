# The coordinate-system tools palette (window 122): nine icon buttons in one row, opened beside
# the actions palette's item 10. 1 origin, 2 X axis, 3 Y axis, 4 CS from geometry, 5 (not in
# use, always disabled), 6 top, 7 front, 8 side view of the work piece, 9 reset rotation.
resource 'DLOG' (71, "CS Tools") {
	{230, 415, 258, 603},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	71,
	"CS Tools",
	alertPositionMainScreen
};

resource 'DITL' (71, "CS Tools") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{4, 4, 24, 24},
		UserItem {
			enabled
		},
		/* [2] */
		{4, 24, 24, 44},
		UserItem {
			enabled
		},
		/* [3] */
		{4, 44, 24, 64},
		UserItem {
			enabled
		},
		/* [4] */
		{4, 64, 24, 84},
		UserItem {
			enabled
		},
		/* [5] */
		{4, 84, 24, 104},
		UserItem {
			disabled
		},
		/* [6] */
		{4, 104, 24, 124},
		UserItem {
			enabled
		},
		/* [7] */
		{4, 124, 24, 144},
		UserItem {
			enabled
		},
		/* [8] */
		{4, 144, 24, 164},
		UserItem {
			enabled
		},
		/* [9] */
		{4, 164, 24, 184},
		UserItem {
			enabled
		}
	}
};
