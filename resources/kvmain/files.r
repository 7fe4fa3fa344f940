resource 'STR#' (128, "Program files") {
	{	/* array StringArray: 4 elements */
		/* [1] */
		"prompt.rsc",
		/* [2] */
		"spprompt.rsc",
		/* [3] */
		"tooltip.rsc",
		/* [4] */
		"defaults.rsc"
	}
};
