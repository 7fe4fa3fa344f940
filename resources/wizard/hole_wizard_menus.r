# The hole pages' popups: 600 the chamfer angles and 601 the tip angles (filled from the tools in
# use and the preferences' angle tables), 602 the number of bore passes.
resource 'MENU' (600, "Chamfer angles") {
	600,
	textMenuProc,
	allEnabled,
	enabled,
	"Chamfer Angle",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (601, "Tip angles") {
	601,
	textMenuProc,
	allEnabled,
	enabled,
	"Tip Angle",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (602, "Bore passes") {
	602,
	textMenuProc,
	allEnabled,
	enabled,
	"Passes",
	{	/* array: 3 elements */
		/* [1] */
		"1", noIcon, noKey, noMark, plain,
		/* [2] */
		"2", noIcon, noKey, noMark, plain,
		/* [3] */
		"3", noIcon, noKey, noMark, plain
	}
};
