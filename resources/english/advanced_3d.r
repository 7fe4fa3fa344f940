resource 'STR#' (157, "Advanced 3-D engine") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"The engine did not return a complete toolpath for this operation. Regenerate it."
	}
};
