resource 'STR ' (190) {
	"ソn表\\x"
};

resource 'STR#' (191) {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"ソ"
		"表n"
	}
};

resource 'DLOG' (192) {
	{0, 0, 100, 100},
	dBoxProc,
	visible,
	noGoAway,
	0x0,
	192,
	"ソ\"",
	alertPositionMainScreen
};

resource 'WIND' (193) {
	{0, 0, 100, 100},
	documentProc,
	visible,
	goAway,
	0x0,
	"ABソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソソ",
	noAutoCenter
};
