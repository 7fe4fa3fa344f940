resource 'STR#' (130, "Engraving texts") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Engrave me"
	}
};
