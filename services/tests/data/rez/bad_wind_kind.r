resource 'WIND' (128) {
	{40, 40, 340, 540},
	sideways,
	visible,
	goAway,
	0x0,
	"W",
	noAutoCenter
};
