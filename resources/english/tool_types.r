resource 'STR#' (519, "Mill tool types") {
	{	/* array StringArray: 26 elements */
		/* [1] */
		"Rough End Mill",
		/* [2] */
		"Finish End Mill",
		/* [3] */
		"Ball End Mill",
		/* [4] */
		"Shell Mill",
		/* [5] */
		"Face Mill",
		/* [6] */
		"Key Cutter",
		/* [7] */
		"Drill",
		/* [8] */
		"Center Drill",
		/* [9] */
		"Spot Drill",
		/* [10] */
		"Bore",
		/* [11] */
		"Tap",
		/* [12] */
		"Countersink",
		/* [13] */
		"Reamer",
		/* [14] */
		"Spot Face",
		/* [15] */
		"Fly Cutter",
		/* [16] */
		"Thread Mill",
		/* [17] */
		"Back Bore",
		/* [18] */
		"Rigid Tap",
		/* [19] */
		"Round Over",
		/* [20] */
		"2D Form",
		/* [21] */
		"3D Form",
		/* [22] */
		"",
		/* [23] */
		"Lollipop",
		/* [24] */
		"Convex Tip Mill",
		/* [25] */
		"Barrel Mill",
		/* [26] */
		"Dovetail Mill"
	}
};

resource 'STR#' (521, "Lathe tool post types") {
	{	/* array StringArray: 19 elements */
		/* [1] */
		"DIAMOND80",
		/* [2] */
		"DIAMOND55",
		/* [3] */
		"DIAMOND35",
		/* [4] */
		"ROUND",
		/* [5] */
		"SQUARE",
		/* [6] */
		"TRIANGLE",
		/* [7] */
		"TRIGON",
		/* [8] */
		"PENTAGON",
		/* [9] */
		"PARALLELOGRAM",
		/* [10] */
		"RECTANGLE",
		/* [11] */
		"GROOVE",
		/* [12] */
		"CUTOFF",
		/* [13] */
		"THREADN",
		/* [14] */
		"THREADL",
		/* [15] */
		"PROFILE",
		/* [16] */
		"FORM2D",
		/* [17] */
		"FORM3D",
		/* [18] */
		"UTILITY",
		/* [19] */
		"DIAMOND75"
	}
};

resource 'STR#' (522, "Lathe tool types") {
	{	/* array StringArray: 19 elements */
		/* [1] */
		"80 Diamond",
		/* [2] */
		"55 Diamond",
		/* [3] */
		"35 Diamond",
		/* [4] */
		"Round",
		/* [5] */
		"Square",
		/* [6] */
		"Triangle",
		/* [7] */
		"Trigon",
		/* [8] */
		"Pentagon",
		/* [9] */
		"Parallelogram",
		/* [10] */
		"Rectangle",
		/* [11] */
		"Groove",
		/* [12] */
		"Cut-Off",
		/* [13] */
		"Thread N-Type",
		/* [14] */
		"Thread L-Type",
		/* [15] */
		"Profile",
		/* [16] */
		"2D Form",
		/* [17] */
		"3D Form",
		/* [18] */
		"Utility",
		/* [19] */
		"75 Diamond"
	}
};
