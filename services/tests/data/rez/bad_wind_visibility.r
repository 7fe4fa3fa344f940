resource 'WIND' (128) {
	{40, 40, 340, 540},
	documentProc,
	seen,
	goAway,
	0x0,
	"W",
	noAutoCenter
};
