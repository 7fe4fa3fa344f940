resource 'STR#' (3, "Construction prompt labels") {
	{	/* array StringArray: 11 elements */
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
		"Entity",
		/* [10] */
		"Some of the selected solids were not made by a geometry operation of this part and cannot be made again from it. Delete them anyway?",
		/* [11] */
		"Out of range"
	}
};
