resource 'STR#' (15, "Workgroups") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"Workgroup",
		/* [2] */
		"",
		/* [3] */
		"New WG",
		/* [4] */
		"New Workgroup",
		/* [5] */
		"Stock outline "
	}
};
