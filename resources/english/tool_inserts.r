resource 'STR#' (19, "Insert designations") {
	{	/* array StringArray: 20 elements */
		/* [1] */
		"Insert",
		/* [2] */
		"C",
		/* [3] */
		"D",
		/* [4] */
		"V",
		/* [5] */
		"R",
		/* [6] */
		"S",
		/* [7] */
		"T",
		/* [8] */
		"W",
		/* [9] */
		"P",
		/* [10] */
		"K",
		/* [11] */
		"L",
		/* [12] */
		"Groove ",
		/* [13] */
		"Cut-off ",
		/* [14] */
		"Thread N",
		/* [15] */
		"Thread L",
		/* [16] */
		"VN",
		/* [17] */
		"Metric insert",
		/* [18] */
		"",
		/* [19] */
		"",
		/* [20] */
		"E"
	}
};
resource 'STR#' (30, "Thread insert types") {
	{	/* array StringArray: 4 elements */
		/* [1] */
		"Standard",
		/* [2] */
		"Full profile",
		/* [3] */
		"Partial profile",
		/* [4] */
		"Multi-point"
	}
};
resource 'STR#' (31, "Thread insert styles") {
	{	/* array StringArray: 18 elements */
		/* [1] */
		"None",
		/* [2] */
		"UN",
		/* [3] */
		"ISO metric",
		/* [4] */
		"V 60 deg",
		/* [5] */
		"Acme",
		/* [6] */
		"Stub Acme",
		/* [7] */
		"N partial",
		/* [8] */
		"UN partial",
		/* [9] */
		"Whitworth",
		/* [10] */
		"BSPT",
		/* [11] */
		"BSP",
		/* [12] */
		"Trapezoidal",
		/* [13] */
		"Round",
		/* [14] */
		"",
		/* [15] */
		"API",
		/* [16] */
		"NPT",
		/* [17] */
		"Buttress",
		/* [18] */
		"Modified Acme"
	}
};
resource 'STR#' (32, "N-type thread styles") {
	{	/* array StringArray: 10 elements */
		/* [1] */
		"60 deg V",
		/* [2] */
		"UN",
		/* [3] */
		"Acme",
		/* [4] */
		"Stub Acme",
		/* [5] */
		"ISO metric",
		/* [6] */
		"Whitworth",
		/* [7] */
		"NPT",
		/* [8] */
		"BSPT",
		/* [9] */
		"API",
		/* [10] */
		"Trapezoidal"
	}
};
resource 'STR#' (33, "L-type thread styles") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"UN 60 deg",
		/* [2] */
		"UN 60 deg partial",
		/* [3] */
		"ISO metric",
		/* [4] */
		"NPT",
		/* [5] */
		"Acme",
		/* [6] */
		"Stub Acme",
		/* [7] */
		"API round",
		/* [8] */
		"Whitworth",
		/* [9] */
		"BSPT",
		/* [10] */
		"BSP",
		/* [11] */
		"Trapezoidal",
		/* [12] */
		"Round"
	}
};
resource 'STR#' (34, "N-type thread tiles") {
	{	/* array StringArray: 10 elements */
		/* [1] */
		"V60",
		/* [2] */
		"UN",
		/* [3] */
		"ACME",
		/* [4] */
		"STUB",
		/* [5] */
		"ISO",
		/* [6] */
		"WHIT",
		/* [7] */
		"NPT",
		/* [8] */
		"BSPT",
		/* [9] */
		"API",
		/* [10] */
		"TRAP"
	}
};
resource 'STR#' (35, "L-type thread tiles") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"UN",
		/* [2] */
		"UNP",
		/* [3] */
		"ISO",
		/* [4] */
		"NPT",
		/* [5] */
		"ACME",
		/* [6] */
		"STUB",
		/* [7] */
		"APIR",
		/* [8] */
		"WHIT",
		/* [9] */
		"BSPT",
		/* [10] */
		"BSP",
		/* [11] */
		"TRAP",
		/* [12] */
		"RND"
	}
};
resource 'STR#' (40, "Thread values") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"",
		/* [2] */
		"None"
	}
};
resource 'STR#' (912, "Form tool messages") {
	{	/* array StringArray: 9 elements */
		/* [1] */
		"Some of the selected tools are used by operations. Deleting a tool deletes its operations too. Delete the selected tools?",
		/* [2] */
		"A picked tool vector line has no usable ends: join both ends of the line, or give a construction line a start point.",
		/* [3] */
		"Pick at least one tool vector before making the operation.",
		/* [4] */
		"",
		/* [5] */
		"Pick exactly one tool vector entity for each element of the contour.",
		/* [6] */
		"While a profiler path is selected, the tool vectors must be derived from the contour.",
		/* [7] */
		"",
		/* [8] */
		"",
		/* [9] */
		"Select exactly one solid to define the form tool."
	}
};
