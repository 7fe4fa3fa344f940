# The protocol pop-ups of the NC transfer window (menu 14, item 6 of window 43) and of its
# protocol settings window (menu 15, item 1 of window 44): empty here, filled with the protocol
# table's names when the windows are set up.
resource 'MENU' (14, "Transfer protocols") {
	14,
	textMenuProc,
	allEnabled,
	enabled,
	"Protocol",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (15, "Settings protocols") {
	15,
	textMenuProc,
	allEnabled,
	enabled,
	"Protocol",
	{	/* array: 0 elements */
	}
};
