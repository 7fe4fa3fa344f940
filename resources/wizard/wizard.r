resource 'wver' (0) {
	1
};

resource 'STR#' (300, "Hole wizard") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"Drill",
		/* [2] */
		"Tap",
		/* [3] */
		"Bore",
		/* [4] */
		"Ream",
		/* [5] */
		"Counterbore",
		/* [6] */
		"Countersink"
	}
};
