resource 'STR#' (14, "Coordinate systems") {
	{	/* array StringArray: 32 elements */
		/* [1] */
		" Plane",
		/* [2] */
		"New CS",
		/* [3] */
		"Imported CS",
		/* [4] */
		"Delete Coordinate System: Yes moves its users to another coordinate system, No deletes them",
		/* [5] */
		"",
		/* [6] */
		"operations",
		/* [7] */
		"",
		/* [8] */
		"solids",
		/* [9] */
		"is used by",
		/* [10] */
		" and ",
		/* [11] */
		"Coordinate system",
		/* [12] */
		", ",
		/* [13] */
		"New CS",
		/* [14] */
		"  (Ctrl+click)",
		/* [15] */
		"  (Shift+click)",
		/* [16] */
		"Align X Axis Through Point",
		/* [17] */
		"Align Y Axis Through Point",
		/* [18] */
		"CS from Plane, Level",
		/* [19] */
		"Copy",
		/* [20] */
		"Two of the three points are the same point.",
		/* [21] */
		"The three points lie on one line.",
		/* [22] */
		"Align X Axis with Copy",
		/* [23] */
		"Align Y Axis with Copy",
		/* [24] */
		"CS from Plane with Copy",
		/* [25] */
		"New Coordinate System",
		/* [26] */
		"geometry",
		/* [27] */
		" Plane (reversed)",
		/* [28] */
		"",
		/* [29] */
		"",
		/* [30] */
		"Some of the selected geometry lies in another coordinate system than the current one, where it is not wrapped. Move only the geometry of the current coordinate system?",
		/* [31] */
		" - Work piece ",
		/* [32] */
		"Coordinate system "
	}
};

resource 'STR#' (530, "Axis labels") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"A",
		/* [2] */
		"B",
		/* [3] */
		"C",
		/* [4] */
		"R",
		/* [5] */
		"X",
		/* [6] */
		"Y",
		/* [7] */
		"Z",
		/* [8] */
		"X'",
		/* [9] */
		"Y'",
		/* [10] */
		"Z'",
		/* [11] */
		" (radius)",
		/* [12] */
		" (diameter)"
	}
};
