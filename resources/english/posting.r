resource 'STR#' (500, "Posting alerts") {
	{	/* array StringArray: 69 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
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
		"",
		/* [13] */
		"",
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
		"",
		/* [24] */
		"",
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
		"",
		/* [38] */
		"",
		/* [39] */
		"",
		/* [40] */
		"",
		/* [41] */
		"",
		/* [42] */
		"",
		/* [43] */
		"",
		/* [44] */
		"",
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
		"",
		/* [62] */
		"",
		/* [63] */
		"",
		/* [64] */
		"",
		/* [65] */
		"",
		/* [66] */
		"",
		/* [67] */
		"",
		/* [68] */
		"",
		/* [69] */
		"The machine rotates its head between parts: the parts are posted with a full retract between them instead of at the third clearance plane."
	}
};
