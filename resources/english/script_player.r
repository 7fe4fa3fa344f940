resource 'STR#' (540, "Script player") {
	{	/* array StringArray: 8 elements */
		/* [1] */
		"Script Line #%d",
		/* [2] */
		"Open script file",
		/* [3] */
		"Script files",
		/* [4] */
		"%s (%s)",
		/* [5] */
		"*.txt",
		/* [6] */
		"Cannot Find Folder ",
		/* [7] */
		" - Stopping Script",
		/* [8] */
		"RENDER,    Cycle %d / %d"
	}
};
