# The annotation palette (window 172): ten picture switches, the text tool and the nine
# dimension tools, one below the other; at most one is on.
resource 'DLOG' (14003, "Annotations") {
	{60, 560, 268, 588},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	14003,
	"Annotations",
	alertPositionMainScreen
};

resource 'DITL' (14003, "Annotations") {
	{	/* array DITLarray: 10 elements */
		/* [1] */
		{4, 4, 24, 24},
		UserItem {
			enabled
		},
		/* [2] */
		{24, 4, 44, 24},
		UserItem {
			enabled
		},
		/* [3] */
		{44, 4, 64, 24},
		UserItem {
			enabled
		},
		/* [4] */
		{64, 4, 84, 24},
		UserItem {
			enabled
		},
		/* [5] */
		{84, 4, 104, 24},
		UserItem {
			enabled
		},
		/* [6] */
		{104, 4, 124, 24},
		UserItem {
			enabled
		},
		/* [7] */
		{124, 4, 144, 24},
		UserItem {
			enabled
		},
		/* [8] */
		{144, 4, 164, 24},
		UserItem {
			enabled
		},
		/* [9] */
		{164, 4, 184, 24},
		UserItem {
			enabled
		},
		/* [10] */
		{184, 4, 204, 24},
		UserItem {
			enabled
		}
	}
};
