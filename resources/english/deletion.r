resource 'STR#' (3, "Deletion warnings") {
	{	/* array StringArray: 10 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		"",
		/* [5] */
		"",
		/* [6] */
		"",
		/* [7] */
		"",
		/* [8] */
		"",
		/* [9] */
		"",
		/* [10] */
		"Some of the selected solids were not made by a geometry operation of this part and cannot be made again from it. Delete them anyway?"
	}
};
