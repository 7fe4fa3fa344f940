# The thread and bolt table dialog: the native dialog 1045 (the grid 1053, OK 1049, Cancel 1050,
# Insert Row 1047, Delete Row 1048, the picture 1046, the units 1077) and the toolbox dialogs
# 1025 (bolt table, window 229) and 1026 (thread table, window 230) that open over it; the
# pictures of the measured feature (table_pictures/make_table_pictures.py draws them).

resource 'NDLG' (1045, "Bolt Table") {
	{0, 0, 300, 560},
	"Bolt Table",
	0x80C00000,
	{	/* items */
		"SysListView32",
		1053,
		"",
		{10, 10, 290, 440},
		0x1081020D;
		"Button",
		1049,
		"OK",
		{10, 450, 34, 550},
		0x50010000;
		"Button",
		1050,
		"Cancel",
		{40, 450, 64, 550},
		0x50010000;
		"ComboBox",
		1077,
		"",
		{70, 450, 92, 550},
		0x50010003;
		"Static",
		1046,
		"",
		{100, 452, 220, 548},
		0x5000000E;
		"Button",
		1047,
		"Insert Row",
		{236, 450, 260, 550},
		0x50010000;
		"Button",
		1048,
		"Delete Row",
		{266, 450, 290, 550},
		0x50010000
	}
};

resource 'DLOG' (1025, "Bolt Table") {
	{80, 120, 380, 680},
	documentProc,
	invisible,
	goAway,
	0x0,
	1025,
	"Bolt Table",
	alertPositionMainScreen
};

resource 'DITL' (1025, "Bolt Table") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 300, 560},
		UserItem {
			disabled
		}
	}
};

resource 'DLOG' (1026, "Thread Table") {
	{80, 120, 380, 680},
	documentProc,
	invisible,
	goAway,
	0x0,
	1026,
	"Thread Table",
	alertPositionMainScreen
};

resource 'DITL' (1026, "Thread Table") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 300, 560},
		UserItem {
			disabled
		}
	}
};

resource 'BMP ' (1051, "Bolt table picture") {
	"table_pictures/bolt_table.png"
};

resource 'BMP ' (1052, "Thread table picture") {
	"table_pictures/thread_table.png"
};
