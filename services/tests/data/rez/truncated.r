resource 'STR#' (152) {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"One",
		/* [2] */
