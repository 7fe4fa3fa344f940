resource 'fver' (0) {
	26
};

resource 'STR#' (1, "Flavour") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Korvanex Mill-Turn"
	}
};
