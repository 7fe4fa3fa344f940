# The part stations list: the native dialog 128 with its one list (item 1034) and the toolbox
# dialog 417 that opens over it as window 211 (its one item covers the native dialog). The
# native dialog's 222 x 161 dialog units come out in pixels of our system font.

resource 'NDLG' (128, "EyeList") {
	{0, 0, 262, 333},
	"EyeList",
	0x80C00000,
	{	/* items */
		"SysListView32",
		1034,
		"",
		{0, 0, 262, 331},
		0x1081000D
	}
};

resource 'DLOG' (417, "Part Stations") {
	{80, 120, 342, 453},
	documentProc,
	invisible,
	goAway,
	0x0,
	417,
	"Part Stations",
	alertPositionMainScreen
};

resource 'DITL' (417, "Part Stations") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 262, 333},
		UserItem {
			disabled
		}
	}
};
