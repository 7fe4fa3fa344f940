# The sort window's axis texts (window 82): items 10 and 13 show the axis letter, a blank and one
# of these.

resource 'STR#' (16, "Sort window axis texts") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"Band width",
		/* [2] */
		"Gap"
	}
};
