resource 'STR#' (152, "Mill front-holder types") {
	{	/* array StringArray: 10 elements */
		/* [1] */
		"Collet chuck",
		/* [2] */
		"Shell mill arbor",
		/* [3] */
		"Side lock holder",
		/* [4] */
		"Shrink-fit holder",
		/* [5] */
		"Hydraulic chuck",
		/* [6] */
		"Milling chuck",
		/* [7] */
		"Drill chuck",
		/* [8] */
		"Tapping chuck",
		/* [9] */
		"Boring head",
		/* [10] */
		"Holder"
	}
};

resource 'STR#' (153, "Mill back-end kinds") {
	{	/* array StringArray: 33 elements */
		/* [1] */
		"Back-end 0 (gauge 22 mm)",
		/* [2] */
		"Back-end 1 (gauge 24 mm)",
		/* [3] */
		"Back-end 2 (gauge 27 mm)",
		/* [4] */
		"Back-end 3 (gauge 33 mm)",
		/* [5] */
		"Back-end 4 (gauge 38 mm)",
		/* [6] */
		"Back-end 5 (gauge 48 mm)",
		/* [7] */
		"Back-end 6 (gauge 19.1 mm)",
		/* [8] */
		"Back-end 7 (gauge 19.1 mm)",
		/* [9] */
		"Back-end 8 (gauge 19.1 mm)",
		/* [10] */
		"Back-end 9 (gauge 19.1 mm)",
		/* [11] */
		"Back-end 10 (gauge 19.1 mm)",
		/* [12] */
		"Back-end 11 (gauge 19.1 mm)",
		/* [13] */
		"Back-end 12 (gauge 19.1 mm)",
		/* [14] */
		"Back-end 13 (gauge 19.1 mm)",
		/* [15] */
		"Back-end 14 (gauge 19.1 mm)",
		/* [16] */
		"Back-end 15 (gauge 19.1 mm)",
		/* [17] */
		"Back-end 16 (gauge 20 mm)",
		/* [18] */
		"Back-end 17 (gauge 20 mm)",
		/* [19] */
		"Back-end 18 (gauge 26 mm)",
		/* [20] */
		"Back-end 19 (gauge 26 mm)",
		/* [21] */
		"Back-end 20 (gauge 26 mm)",
		/* [22] */
		"Back-end 21 (gauge 9.6 mm)",
		/* [23] */
		"Back-end 22 (gauge 11.6 mm)",
		/* [24] */
		"Back-end 23 (gauge 13.2 mm)",
		/* [25] */
		"Back-end 24 (gauge 15.2 mm)",
		/* [26] */
		"No back-end",
		/* [27] */
		"Back-end 26 (gauge 23.2 mm)",
		/* [28] */
		"Back-end 27 (gauge 23.2 mm)",
		/* [29] */
		"Back-end 28 (gauge 12 mm)",
		/* [30] */
		"Back-end 29 (gauge 2 mm)",
		/* [31] */
		"Back-end 30 (gauge 22.04 mm)",
		/* [32] */
		"Back-end 31 (gauge 24 mm)",
		/* [33] */
		"Back-end 32 (gauge 21.8 mm)"
	}
};
