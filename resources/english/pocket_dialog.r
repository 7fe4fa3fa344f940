resource 'MENU' (42, "Pocket styles") {
	42,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Pocket styles",
	{	/* array: 4 elements */
		/* [1] */
		"Offset", noIcon, noKey, noMark, plain,
		/* [2] */
		"Offset with cleanup", noIcon, noKey, noMark, plain,
		/* [3] */
		"Zig-zag", noIcon, noKey, noMark, plain,
		/* [4] */
		"Directional", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (40, "Pocket entries") {
	40,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Pocket entries",
	{	/* array: 4 elements */
		/* [1] */
		"Plunge", noIcon, noKey, noMark, plain,
		/* [2] */
		"User points", noIcon, noKey, noMark, plain,
		/* [3] */
		"Ramp", noIcon, noKey, noMark, plain,
		/* [4] */
		"Helix", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (44, "Zig-zag entries") {
	44,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Zig-zag entries",
	{	/* array: 3 elements */
		/* [1] */
		"Plunge", noIcon, noKey, noMark, plain,
		/* [2] */
		"Ramp", noIcon, noKey, noMark, plain,
		/* [3] */
		"Periphery ramp", noIcon, noKey, noMark, plain
	}
};

resource 'MENU' (65, "Cleanup passes") {
	65,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Cleanup passes",
	{	/* array: 3 elements */
		/* [1] */
		"No cleanup pass", noIcon, noKey, noMark, plain,
		/* [2] */
		"First cleanup pass", noIcon, noKey, noMark, plain,
		/* [3] */
		"Both cleanup passes", noIcon, noKey, noMark, plain
	}
};
