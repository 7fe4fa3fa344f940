resource 'STR#' (500, "Posting alerts") {
	{	/* array StringArray: 71 elements */
		/* [1] */
		"STORED PATH",
		/* [2] */
		"ABSOLUTE",
		/* [3] */
		"INCREMENTAL",
		/* [4] */
		"",
		/* [5] */
		"The machine motion of the operations could not be computed for posting, so nothing was posted.",
		/* [6] */
		"",
		/* [7] */
		"",
		/* [8] */
		"",
		/* [9] */
		"",
		/* [10] */
		"",
		/* [11] */
		"",
		/* [12] */
		"The post cannot write a rational spline as a polynomial; the spline was left out.",
		/* [13] */
		"The post writes splines of degree 3 at most as polynomials; a spline of a higher degree was left out.",
		/* [14] */
		"",
		/* [15] */
		"",
		/* [16] */
		"",
		/* [17] */
		"",
		/* [18] */
		"",
		/* [19] */
		"",
		/* [20] */
		"",
		/* [21] */
		"",
		/* [22] */
		"",
		/* [23] */
		"A corner vector of the toolpath lies beyond the coordinate limit of the post; 0 was written in its place.",
		/* [24] */
		"(CORNER VECTOR BEYOND THE COORDINATE LIMIT)",
		/* [25] */
		"",
		/* [26] */
		"",
		/* [27] */
		"",
		/* [28] */
		"",
		/* [29] */
		"",
		/* [30] */
		"",
		/* [31] */
		"",
		/* [32] */
		"",
		/* [33] */
		"None of the selected operations can be posted. The run goes on with the operations it finds.",
		/* [34] */
		"",
		/* [35] */
		"",
		/* [36] */
		"",
		/* [37] */
		"Post Processor",
		/* [38] */
		"",
		/* [39] */
		"",
		/* [40] */
		"",
		/* [41] */
		"",
		/* [42] */
		"The post processor does not support utility operations. Those operations are left out.",
		/* [43] */
		"The post processor does not support back side turning operations. Those operations are left out.",
		/* [44] */
		"The post processor does not support turning operations on the negative side. Those operations are left out.",
		/* [45] */
		"",
		/* [46] */
		"",
		/* [47] */
		"",
		/* [48] */
		"",
		/* [49] */
		"",
		/* [50] */
		"",
		/* [51] */
		"",
		/* [52] */
		"",
		/* [53] */
		"",
		/* [54] */
		"",
		/* [55] */
		"",
		/* [56] */
		"",
		/* [57] */
		"",
		/* [58] */
		"",
		/* [59] */
		"Unable to load the post processor, so nothing was posted.",
		/* [60] */
		"",
		/* [61] */
		"None of the operations to post has a toolpath, so nothing was posted.",
		/* [62] */
		"The post processor does not support tilted tapping cycles. Those five-axis drilling operations are left out.",
		/* [63] */
		"",
		/* [64] */
		"The operations hold sync points between operations, which the post processor does not support, so nothing was posted.",
		/* [65] */
		"The operations hold duplicate sync points, which the post processor does not support, so nothing was posted.",
		/* [66] */
		"The post processor does not support milling operations. Those operations are left out.",
		/* [67] */
		"The post processor does not support turning operations. Those operations are left out.",
		/* [68] */
		"",
		/* [69] */
		"The machine rotates its head between parts: the parts are posted with a full retract between them instead of at the third clearance plane.",
		/* [70] */
		"An operation uses the legacy variable geo-radius. Check its output carefully.",
		/* [71] */
		"The post processor asks for a table it does not define; 0 is used instead."
	}
};

resource 'STR#' (440, "Mill cycle names") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"DRILL",
		/* [2] */
		"CONTOUR",
		/* [3] */
		"POCKET",
		/* [4] */
		"THREAD MILL",
		/* [5] */
		"SURFACE",
		/* [6] */
		"HELICAL BORE"
	}
};

resource 'STR#' (441, "Lathe cycle names") {
	{	/* array StringArray: 4 elements */
		/* [1] */
		"CONTOUR",
		/* [2] */
		"ROUGH",
		/* [3] */
		"THREAD",
		/* [4] */
		"DRILL"
	}
};
