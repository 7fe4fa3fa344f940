resource 'STR#' (1, "Tooltips") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"New part",
		/* [2] */
		"Open part",
		/* [3] */
		"Save part",
		/* [4] */
		"Print",
		/* [5] */
		"Zoom to fit"
	}
};
