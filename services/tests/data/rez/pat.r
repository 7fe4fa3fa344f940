resource 'PAT#' (170) {
	{	/* array PatArray: 2 elements */
		/* [1] */
		$"0102 0304 0506 0708",
		/* [2] */
		$"A1A2 A3A4 A5A6"
	}
};
