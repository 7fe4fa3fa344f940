resource 'MENU' (500, "Journal") {
	500,
	textMenuProc,
	allEnabled,
	enabled,
	"Journal",
	{	/* array: 6 elements */
		/* [1] */
		"Record Journal", noIcon, noKey, noMark, plain,
		/* [2] */
		"Record Trace", noIcon, noKey, noMark, plain,
		/* [3] */
		"Stop Recording", noIcon, noKey, noMark, plain,
		/* [4] */
		"Play Journal...", noIcon, noKey, noMark, plain,
		/* [5] */
		"Stop Playback", noIcon, noKey, noMark, plain,
		/* [6] */
		"Trace Settings...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (500) {
	{	/* array: 7 elements */
		/* [1] */
		120,
		/* [2] */
		125,
		/* [3] */
		121,
		/* [4] */
		122,
		/* [5] */
		123,
		/* [6] */
		124,
		/* [7] */
		0
	}
};
