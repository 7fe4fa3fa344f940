resource 'STR#' (3, "Construction prompt labels") {
	{	/* array StringArray: 9 elements */
		/* [1] */
		"Point",
		/* [2] */
		"Line",
		/* [3] */
		"Circle",
		/* [4] */
		"Distance",
		/* [5] */
		"Angle",
		/* [6] */
		"Radius",
		/* [7] */
		"Center",
		/* [8] */
		"Curve",
		/* [9] */
		"Entity"
	}
};
