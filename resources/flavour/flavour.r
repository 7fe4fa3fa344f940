/* Flavour file: 'fver' 0 must be 26. */
resource 'fver' (0) {
	26
};

resource 'STR#' (1, "Flavour") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Korvanex Mill-Turn"
	}
};
