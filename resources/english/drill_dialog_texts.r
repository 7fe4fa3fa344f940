resource 'STR#' (55, "Drilling main tab labels") {
	{	/* array StringArray: 15 elements */
		/* [1] */
		"First feed in",
		/* [2] */
		"Second feed in",
		/* [3] */
		"Clearance",
		/* [4] */
		"Peck",
		/* [5] */
		"Thread pitch",
		/* [6] */
		"",
		/* [7] */
		"",
		/* [8] */
		"",
		/* [9] */
		"",
		/* [10] */
		"",
		/* [11] */
		"",
		/* [12] */
		"",
		/* [13] */
		"",
		/* [14] */
		"Retract",
		/* [15] */
		"Pull-off"
	}
};
