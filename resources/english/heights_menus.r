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
