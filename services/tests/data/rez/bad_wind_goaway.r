resource 'WIND' (128) {
	{40, 40, 340, 540},
	documentProc,
	visible,
	maybe,
	0x0,
	"W",
	noAutoCenter
};
