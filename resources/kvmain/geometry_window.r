resource 'WIND' (9, "Geometry") {
	{20, 0, 620, 800},
	plainDBox,
	visible,
	noGoAway,
	0x0,
	"Geometry",
	noAutoCenter
};
