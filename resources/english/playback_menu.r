resource 'MENU' (330, "Playback") {
	330,
	textMenuProc,
	allEnabled,
	enabled,
	"Playback",
	{	/* array: 6 elements */
		/* [1] */
		"Scan Forward...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Start at Operation", noIcon, noKey, noMark, plain,
		/* [3] */
		"Stop at Operation", noIcon, noKey, noMark, plain,
		/* [4] */
		"Stop at Part Moves", noIcon, noKey, noMark, plain,
		/* [5] */
		"-", noIcon, noKey, noMark, plain,
		/* [6] */
		"Show Time", noIcon, noKey, noMark, plain
	}
};

resource 'STR#' (533, "Flow texts") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"Flow",
		/* [2] */
		"Flows",
		/* [3] */
		"Show Flow",
		/* [4] */
		"Operation",
		/* [5] */
		"Show Operation"
	}
};
