resource 'STR#' (531, "Drill cycle names") {
	{	/* array StringArray: 15 elements */
		/* [1] */
		"Drill",
		/* [2] */
		"Peck",
		/* [3] */
		"Tap",
		/* [4] */
		"Rigid tap",
		/* [5] */
		"Chip break",
		/* [6] */
		"Bore",
		/* [7] */
		"Machine cycle 6",
		/* [8] */
		"Machine cycle 7",
		/* [9] */
		"Machine cycle 8",
		/* [10] */
		"Machine cycle 9",
		/* [11] */
		"Machine cycle 10",
		/* [12] */
		"Machine cycle 11",
		/* [13] */
		"Cycle 12",
		/* [14] */
		"Cycle 13",
		/* [15] */
		"Custom cycle"
	}
};

resource 'STR#' (532, "Coolant names") {
	{	/* array StringArray: 10 elements */
		/* [1] */
		"Coolant off",
		/* [2] */
		"Flood",
		/* [3] */
		"Mist",
		/* [4] */
		"Through tool",
		/* [5] */
		"Air blast",
		/* [6] */
		"Coolant 5",
		/* [7] */
		"Coolant 6",
		/* [8] */
		"Coolant 7",
		/* [9] */
		"Coolant 8",
		/* [10] */
		"Coolant 9"
	}
};
