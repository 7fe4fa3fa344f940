# The workgroup list (window 52) and the coordinate-system list (window 57): toolbox dialogs 32
# and 33 that open over the list dialogs' native template 128 (station_list.r); each one item
# covers the native dialog.

resource 'DLOG' (32, "Workgroups") {
	{80, 120, 342, 453},
	documentProc,
	invisible,
	goAway,
	0x0,
	32,
	"Workgroups",
	alertPositionMainScreen
};

resource 'DITL' (32, "Workgroups") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 262, 333},
		UserItem {
			disabled
		}
	}
};

resource 'DLOG' (33, "Coordinate Systems") {
	{80, 140, 342, 473},
	documentProc,
	invisible,
	goAway,
	0x0,
	33,
	"Coordinate Systems",
	alertPositionMainScreen
};

resource 'DITL' (33, "Coordinate Systems") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 262, 333},
		UserItem {
			disabled
		}
	}
};
