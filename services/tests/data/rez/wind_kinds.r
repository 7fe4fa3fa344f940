resource 'WIND' (1000) {
	{0, 0, 10, 10},
	documentProc,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1001) {
	{0, 0, 10, 10},
	dBoxProc,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1002) {
	{0, 0, 10, 10},
	plainDBox,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1003) {
	{0, 0, 10, 10},
	altDBoxProc,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1004) {
	{0, 0, 10, 10},
	noGrowDocProc,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1005) {
	{0, 0, 10, 10},
	movableDBoxProc,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1006) {
	{0, 0, 10, 10},
	zoomDocProc,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1007) {
	{0, 0, 10, 10},
	zoomNoGrow,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1008) {
	{0, 0, 10, 10},
	rDocProc,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1009) {
	{0, 0, 10, 10},
	dialogKind,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1010) {
	{0, 0, 10, 10},
	userKind,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

resource 'WIND' (1011) {
	{0, 0, 10, 10},
	1985,
	visible,
	goAway,
	0x0,
	"K",
	noAutoCenter
};

