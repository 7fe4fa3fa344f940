resource 'MENU' (48, "Clearance 1 attribute") {
	48,
	textMenuProc,
	allEnabled,
	enabled,
	"Attribute",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (49, "Z top attribute") {
	49,
	textMenuProc,
	allEnabled,
	enabled,
	"Attribute",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (50, "Z bottom attribute") {
	50,
	textMenuProc,
	allEnabled,
	enabled,
	"Attribute",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (53, "CS attribute") {
	53,
	textMenuProc,
	allEnabled,
	enabled,
	"Attribute",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (57, "Clearance 2 attribute") {
	57,
	textMenuProc,
	allEnabled,
	enabled,
	"Attribute",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (46, "Clearance 1 source") {
	46,
	textMenuProc,
	allEnabled,
	enabled,
	"Clearance",
	{	/* array: 4 elements */
		/* [1] */
		"Absolute", noIcon, noKey, noMark, plain,
		/* [2] */
		"Incremental", noIcon, noKey, noMark, plain,
		/* [3] */
		"Attribute", noIcon, noKey, noMark, plain,
		/* [4] */
		"From the hole", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (47, "Level source") {
	47,
	textMenuProc,
	allEnabled,
	enabled,
	"Level",
	{	/* array: 3 elements */
		/* [1] */
		"Value", noIcon, noKey, noMark, plain,
		/* [2] */
		"Attribute", noIcon, noKey, noMark, plain,
		/* [3] */
		"From the hole", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (54, "Machining CS") {
	54,
	textMenuProc,
	allEnabled,
	enabled,
	"CS",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (55, "CS source") {
	55,
	textMenuProc,
	allEnabled,
	enabled,
	"CS",
	{	/* array: 2 elements */
		/* [1] */
		"CS list", noIcon, noKey, noMark, plain,
		/* [2] */
		"Attribute", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (56, "Clearance 2 source") {
	56,
	textMenuProc,
	allEnabled,
	enabled,
	"Clearance",
	{	/* array: 3 elements */
		/* [1] */
		"Value", noIcon, noKey, noMark, plain,
		/* [2] */
		"None", noIcon, noKey, noMark, plain,
		/* [3] */
		"Attribute", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (58, "Drilling clearance 2 source") {
	58,
	textMenuProc,
	allEnabled,
	enabled,
	"Clearance",
	{	/* array: 3 elements */
		/* [1] */
		"Value", noIcon, noKey, noMark, plain,
		/* [2] */
		"None", noIcon, noKey, noMark, plain,
		/* [3] */
		"Attribute", noIcon, noKey, noMark, plain
	}
};
