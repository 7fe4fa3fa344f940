resource 'STR#' (330, "Mill process kinds") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"Drill",
		/* [2] */
		"Contour",
		/* [3] */
		"Pocket",
		/* [4] */
		"Thread Mill",
		/* [5] */
		"Surface"
	}
};

resource 'STR#' (331, "Lathe process kinds") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"Contour",
		/* [2] */
		"Rough",
		/* [3] */
		"Thread",
		/* [4] */
		"Drill",
		/* [5] */
		"Utility"
	}
};

resource 'STR#' (141, "Drilling process tabs") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"Drill",
		/* [2] */
		"Hole Features",
		/* [3] */
		"Bore",
		/* [4] */
		"Pre-Drill",
		/* [5] */
		"Feature",
		/* [6] */
		"Rotary"
	}
};

resource 'STR#' (142, "Thread milling process tabs") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"Thread Mill",
		/* [2] */
		"Rotary"
	}
};

resource 'STR#' (136, "Contour process tabs") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"Contour",
		/* [2] */
		"Feature",
		/* [3] */
		"Solids",
		/* [4] */
		"CAM",
		/* [5] */
		"Entry/Exit",
		/* [6] */
		"Rotary"
	}
};

resource 'STR#' (137, "Pocket process tabs") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"Pocket",
		/* [2] */
		"Feature",
		/* [3] */
		"Solids",
		/* [4] */
		"CAM",
		/* [5] */
		"DT",
		/* [6] */
		"Entry/Exit",
		/* [7] */
		"Rotary"
	}
};

resource 'STR#' (134, "Surface process tabs") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"Surface",
		/* [2] */
		"Feature",
		/* [3] */
		"Options",
		/* [4] */
		"CAM",
		/* [5] */
		"Rotary"
	}
};

resource 'MENU' (21, "Process tab coordinate systems") {
	21,
	textMenuProc,
	allEnabled,
	enabled,
	"CS",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (23, "Process tab workgroups") {
	23,
	textMenuProc,
	allEnabled,
	enabled,
	"Workgroups",
	{	/* array: 0 elements */
	}
};

