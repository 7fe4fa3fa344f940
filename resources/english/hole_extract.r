resource 'STR#' (140, "Hole extraction texts") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Extracting holes"
	}
};
