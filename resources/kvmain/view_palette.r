# The view palette (window 12): a frameless floating window of the palette's 100 x 100 picture
# near the top-left of the drawing area. It is made hidden and shows once its indicator is drawn.
resource 'WIND' (1000, "View") {
	{30, 10, 130, 110},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	"View",
	noAutoCenter
};
