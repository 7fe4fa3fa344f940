# The alerts of the solid-from-sheets command.
resource 'STR#' (27, "Solids from sheets") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"This way of making a solid from sheets is not known.",
		/* [2] */
		"Select one or more sheets first: the selection holds no sheet.",
		/* [3] */
		"This way of making a solid takes one sheet: select only one."
	}
};
