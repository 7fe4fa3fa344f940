# The main window's background (window 0): a frameless window over the whole desk below the menu
# bar. It is made hidden; the shell sizes it to the main screen less the menu bar, then shows it
# with the start-screen picture while no part is open. The rectangle here is only its start.
resource 'WIND' (1, "Korvanex") {
	{20, 0, 1024, 1280},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	"",
	noAutoCenter
};
