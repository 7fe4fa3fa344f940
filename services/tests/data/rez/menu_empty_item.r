resource 'MENU' (132) {
	132,
	textMenuProc,
	allEnabled,
	enabled,
	"Edit",
	{	/* array: 1 elements */
		/* [1] */
		"", noIcon, noKey, noMark, plain
	}
};
