resource 'STR#' (137, "Pocket process tabs") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"Pocket",
		/* [2] */
		"Heights",
		/* [3] */
		"Solids",
		/* [4] */
		"Tool",
		/* [5] */
		"Direction",
		/* [6] */
		"Entry/Exit",
		/* [7] */
		"Axis"
	}
};
