resource 'STR#' (15, "Workgroups") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Workgroup"
	}
};
