resource 'STR#' (138, "Chamfer width messages") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"The chamfer is wider than the tool.",
		/* [2] */
		"The chamfer is too small to cut."
	}
};
