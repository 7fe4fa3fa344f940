resource 'MENU' (501, "Find Tile") {
	501,
	textMenuProc,
	allEnabled,
	enabled,
	"Find",
	{	/* array: 3 elements */
		/* [1] */
		"Last Tile", noIcon, noKey, noMark, plain,
		/* [2] */
		"Tile Number", noIcon, noKey, noMark, plain,
		/* [3] */
		"Operation by Tool Number", noIcon, noKey, noMark, plain
	}
};

resource 'STR ' (1071) {
	"Operation Manager..."
};

resource 'STR ' (1072) {
	"Process Manager..."
};

resource 'STR ' (1073) {
	"Tool Manager..."
};
