# The three tile-list palettes: the operation list (window 3), the tool list (window 4) and the
# process list (window 5). Item 1 is the up arrow, item 2 the down arrow and items 3 to 7 the five
# tile rows, 34 pixels apart below the up arrow; a list window takes 39 pixels beyond its rows.
# They are made hidden: the actions palette shows the tool list and the CAM palette the other two.
resource 'DLOG' (2, "Operations") {
	{40, 10, 249, 70},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	2,
	"Operations",
	alertPositionMainScreen
};

resource 'DITL' (2, "Operations") {
	{	/* array DITLarray: 7 elements */
		/* [1] */
		{0, 0, 19, 60},
		UserItem {
			enabled
		},
		/* [2] */
		{189, 0, 209, 60},
		UserItem {
			enabled
		},
		/* [3] */
		{19, 0, 53, 60},
		UserItem {
			enabled
		},
		/* [4] */
		{53, 0, 87, 60},
		UserItem {
			enabled
		},
		/* [5] */
		{87, 0, 121, 60},
		UserItem {
			enabled
		},
		/* [6] */
		{121, 0, 155, 60},
		UserItem {
			enabled
		},
		/* [7] */
		{155, 0, 189, 60},
		UserItem {
			enabled
		}
	}
};

resource 'DLOG' (10, "Tools") {
	{40, 10, 249, 70},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	10,
	"Tools",
	alertPositionMainScreen
};

resource 'DITL' (10, "Tools") {
	{	/* array DITLarray: 7 elements */
		/* [1] */
		{0, 0, 19, 60},
		UserItem {
			enabled
		},
		/* [2] */
		{189, 0, 209, 60},
		UserItem {
			enabled
		},
		/* [3] */
		{19, 0, 53, 60},
		UserItem {
			enabled
		},
		/* [4] */
		{53, 0, 87, 60},
		UserItem {
			enabled
		},
		/* [5] */
		{87, 0, 121, 60},
		UserItem {
			enabled
		},
		/* [6] */
		{121, 0, 155, 60},
		UserItem {
			enabled
		},
		/* [7] */
		{155, 0, 189, 60},
		UserItem {
			enabled
		}
	}
};

resource 'DLOG' (13, "Processes") {
	{40, 10, 249, 70},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	13,
	"Processes",
	alertPositionMainScreen
};

resource 'DITL' (13, "Processes") {
	{	/* array DITLarray: 7 elements */
		/* [1] */
		{0, 0, 19, 60},
		UserItem {
			enabled
		},
		/* [2] */
		{189, 0, 209, 60},
		UserItem {
			enabled
		},
		/* [3] */
		{19, 0, 53, 60},
		UserItem {
			enabled
		},
		/* [4] */
		{53, 0, 87, 60},
		UserItem {
			enabled
		},
		/* [5] */
		{87, 0, 121, 60},
		UserItem {
			enabled
		},
		/* [6] */
		{121, 0, 155, 60},
		UserItem {
			enabled
		},
		/* [7] */
		{155, 0, 189, 60},
		UserItem {
			enabled
		}
	}
};
