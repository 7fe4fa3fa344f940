resource 'STR#' (8, "Material database comments") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"No comment"
	}
};

resource 'STR#' (11, "Default material entry") {
	{	/* array StringArray: 10 elements */
		/* [1] */
		"Aluminium",
		/* [2] */
		"6061",
		/* [3] */
		"150 BHN",
		/* [4] */
		"",
		/* [5] */
		" 4",
		/* [6] */
		".100000",
		/* [7] */
		" 1",
		/* [8] */
		".50000",
		/* [9] */
		"800",
		/* [10] */
		".0040"
	}
};
