# The window preferences: the native dialog 114 (checks 1020 to 1022 and 1024 to 1026, the
# transparency field 1027, the buttons 1056 "Reset All" and 1057 "Apply") and the toolbox dialog
# 151 that opens over it as window 95 (its one item covers the native dialog).

resource 'NDLG' (114, "Window Prefs") {
	{0, 0, 200, 260},
	"Window Prefs",
	0x80C00000,
	{	/* items */
		"Button",
		1020,
		"Start Maximized",
		{10, 12, 26, 250},
		0x50010003;
		"Button",
		1021,
		"Enable Caption",
		{30, 28, 46, 250},
		0x50010003;
		"Button",
		1022,
		"Transparent Dialogs",
		{56, 12, 72, 180},
		0x50010003;
		"Edit",
		1027,
		"",
		{54, 186, 74, 230},
		0x50810000;
		"Static",
		1028,
		"%",
		{56, 234, 72, 250},
		0x50000000;
		"Button",
		1024,
		"Window Snap Positioning",
		{82, 12, 98, 250},
		0x50010003;
		"Button",
		1025,
		"Dialogs Roll-up",
		{104, 12, 120, 250},
		0x50010003;
		"Button",
		1026,
		"Dialogs Follow Application",
		{126, 12, 142, 250},
		0x50010003;
		"Button",
		1056,
		"Reset All",
		{162, 12, 186, 112},
		0x50010000;
		"Button",
		1057,
		"Apply",
		{162, 148, 186, 248},
		0x50010001
	}
};

resource 'DLOG' (151, "Window Prefs") {
	{80, 120, 280, 380},
	noGrowDocProc,
	visible,
	goAway,
	0x0,
	151,
	"Window Prefs",
	alertPositionMainScreen
};

resource 'DITL' (151, "Window Prefs") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{0, 0, 200, 260},
		UserItem {
			disabled
		}
	}
};
