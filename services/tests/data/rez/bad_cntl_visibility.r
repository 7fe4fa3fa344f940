resource 'CNTL' (300, "Units") {
	{10, 20, 30, 120},
	5,
	shown,
	100,
	1,
	popupMenuProc,
	0,
	"Units:"
};

resource 'CNTL' (301) {
	{0, 0, 16, 16},
	0,
	invisible,
	-5,
	-10,
	scrollBarProc,
	0,
	""
};
