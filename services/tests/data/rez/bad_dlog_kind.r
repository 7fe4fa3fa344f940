resource 'DLOG' (200, "About") {
	{40, 40, 240, 440},
	-1,
	visible,
	noGoAway,
	0x12345678,
	777,
	"About Korv"
	"anex",
	alertPositionMainScreen
};
