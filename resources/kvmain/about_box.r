# The About box: the native dialog 126 with its logo (1078), version label and text (1019, 1038)
# and tab control (1000); its pages 9043 (the notices, edit 1032), 9044 (the contacts: links
# 1035, 1036 and 1074; 1008 and 1038 are hidden) and 9045 (the plug-in list 1020); the toolbox
# window 31 that hosts it; the logos 'PNG ' 9056 and 9057 (logo/make_logo.py draws them).

resource 'WIND' (31, "About") {
	{60, 100, 390, 516},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	"About Korvanex",
	noAutoCenter
};

resource 'NDLG' (126, "About") {
	{0, 0, 330, 416},
	"About Korvanex",
	0x80C00000,
	{	/* items */
		"Static",
		1078,
		"",
		{8, 8, 68, 408},
		0x50000000;
		"Static",
		1019,
		"Version",
		{80, 8, 96, 64},
		0x50000000;
		"Edit",
		1038,
		"",
		{77, 68, 97, 408},
		0x50800800;
		"SysTabControl32",
		1000,
		"",
		{104, 8, 322, 408},
		0x50010000
	}
};

resource 'NDLG' (9043, "About: notices") {
	{0, 0, 194, 396},
	"",
	0x40000000,
	{	/* items */
		"Edit",
		1032,
		"",
		{0, 0, 194, 396},
		0x50200804
	}
};

resource 'NDLG' (9044, "About: contacts") {
	{0, 0, 194, 396},
	"",
	0x40000000,
	{	/* items */
		"Static",
		1008,
		"Contacts",
		{4, 8, 20, 200},
		0x50000000;
		"Static",
		1038,
		"",
		{4, 200, 20, 390},
		0x50000000;
		"Static",
		1090,
		"Support:",
		{30, 8, 46, 86},
		0x50000000;
		"Static",
		1035,
		"support@korvanex.example",
		{30, 90, 46, 390},
		0x50000000;
		"Static",
		1091,
		"Sales:",
		{54, 8, 70, 86},
		0x50000000;
		"Static",
		1036,
		"sales@korvanex.example",
		{54, 90, 70, 390},
		0x50000000;
		"Static",
		1092,
		"Web:",
		{78, 8, 94, 86},
		0x50000000;
		"Static",
		1074,
		"https://korvanex.example",
		{78, 90, 94, 390},
		0x50000000
	}
};

resource 'NDLG' (9045, "About: plug-ins") {
	{0, 0, 194, 396},
	"",
	0x40000000,
	{	/* items */
		"SysListView32",
		1020,
		"",
		{0, 0, 194, 396},
		0x50800005
	}
};

resource 'PNG ' (9056, "Logo") {
	"logo/about_logo.png"
};

resource 'PNG ' (9057, "Logo of the other product") {
	"logo/about_logo_other.png"
};
