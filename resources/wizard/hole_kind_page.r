# The hole kind page of the hole wizard (window 179): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the
# title, 6 the separator, 7 the page number, 8 to 15 the kind buttons (Drill, Tap, Ream, Bolt,
# Spot Face, Blind Bore, Through Bore, Back Bore).

resource 'DLOG' (16001, "Hole kind") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16001,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16001, "Hole kind") {
	{	/* array DITLarray: 15 elements */
		/* [1] */
		{262, 140, 282, 210},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{262, 296, 282, 366},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{262, 218, 282, 288},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{262, 62, 282, 132},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 320},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 366},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 326, 38, 366},
		UserItem {
			disabled
		},
		/* [8] */
		{58, 10, 148, 96},
		UserItem {
			enabled
		},
		/* [9] */
		{58, 100, 148, 186},
		UserItem {
			enabled
		},
		/* [10] */
		{58, 190, 148, 276},
		UserItem {
			enabled
		},
		/* [11] */
		{58, 280, 148, 366},
		UserItem {
			enabled
		},
		/* [12] */
		{156, 10, 246, 96},
		UserItem {
			enabled
		},
		/* [13] */
		{156, 100, 246, 186},
		UserItem {
			enabled
		},
		/* [14] */
		{156, 190, 246, 276},
		UserItem {
			enabled
		},
		/* [15] */
		{156, 280, 246, 366},
		UserItem {
			enabled
		}
	}
};
