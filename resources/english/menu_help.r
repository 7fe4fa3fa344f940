resource 'MENU' (12, "Help") {
	12,
	textMenuProc,
	allEnabled,
	enabled,
	"Help",
	{	/* array: 16 elements */
		/* [1] */
		"Help Contents", noIcon, "?", noMark, plain,
		/* [2] */
		"Context Help", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Getting Started", noIcon, noKey, noMark, plain,
		/* [5] */
		"Master Document", noIcon, noKey, noMark, plain,
		/* [6] */
		"-", noIcon, noKey, noMark, plain,
		/* [7] */
		"Balloon Help", noIcon, noKey, noMark, plain,
		/* [8] */
		"Balloon Detail", noIcon, noKey, noMark, plain,
		/* [9] */
		"Prompts", noIcon, noKey, noMark, plain,
		/* [10] */
		"Prompt Detail", noIcon, noKey, noMark, plain,
		/* [11] */
		"Tooltips...", noIcon, noKey, noMark, plain,
		/* [12] */
		"Shortcuts...", noIcon, noKey, noMark, plain,
		/* [13] */
		"On-screen Modifier Keys", noIcon, noKey, noMark, plain,
		/* [14] */
		"-", noIcon, noKey, noMark, plain,
		/* [15] */
		"Check for Updates...", noIcon, noKey, noMark, plain,
		/* [16] */
		"About Korvanex...", noIcon, noKey, noMark, plain
	}
};

resource 'MEFU' (12) {
	{	/* array: 17 elements */
		/* [1] */
		135,
		/* [2] */
		136,
		/* [3] */
		30123,
		/* [4] */
		138,
		/* [5] */
		139,
		/* [6] */
		30126,
		/* [7] */
		86,
		/* [8] */
		88,
		/* [9] */
		87,
		/* [10] */
		89,
		/* [11] */
		102,
		/* [12] */
		106,
		/* [13] */
		127,
		/* [14] */
		30134,
		/* [15] */
		146,
		/* [16] */
		90,
		/* [17] */
		0
	}
};
