resource 'STR#' (150, "List") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"One",
		/* [2] */
		"Two and "
		"a half",
		/* [3] */
		"\0x31\0x32"
	}
};

resource 'STR#' (151) {
	{	/* array StringArray: 0 elements */
	}
};
