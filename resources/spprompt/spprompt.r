resource 'STR#' (1, "Status prompts") {
	{	/* array StringArray: 4 elements */
		/* [1] */
		"Ready",
		/* [2] */
		"Working...",
		/* [3] */
		"Select geometry",
		/* [4] */
		"Select a tool"
	}
};
