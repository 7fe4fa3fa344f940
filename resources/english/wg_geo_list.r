# The workgroup geometry list (window 53): its three tables' columns (points 'SUMF' 2, lines 3,
# circles 4: type, inch and metric headings, width in pixels, field width and decimals of inch
# and metric parts, shown flag), the section titles (200), the kind names of points, lines and
# circles (300, kind + 1), the spreadsheet kinds (301) and the entity types of references (310).
resource 'SUMF' (2, "Workgroup list points") {
	{	/* array: 14 elements */
		/* [1] */
		0,
		"No.",
		"No.",
		40, 10, 4, 10, 3,
		1,
		"",
		/* [2] */
		1,
		"Kind",
		"Kind",
		90, 10, 4, 10, 3,
		1,
		"",
		/* [3] */
		2,
		"X (in)",
		"X (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [4] */
		3,
		"Y (in)",
		"Y (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [5] */
		4,
		"Z (in)",
		"Z (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [6] */
		5,
		"Angle",
		"Angle",
		60, 10, 4, 10, 3,
		1,
		"",
		/* [7] */
		6,
		"Joined",
		"Joined",
		50, 10, 4, 10, 3,
		1,
		"",
		/* [8] */
		7,
		"Value",
		"Value",
		70, 10, 4, 10, 3,
		1,
		"",
		/* [9] */
		8,
		"Ref",
		"Ref",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [10] */
		9,
		"Joined 1",
		"Joined 1",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [11] */
		10,
		"Joined 2",
		"Joined 2",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [12] */
		11,
		"Units",
		"Units",
		40, 10, 4, 10, 3,
		0,
		"",
		/* [13] */
		12,
		"Field",
		"Field",
		50, 10, 4, 10, 3,
		0,
		"",
		/* [14] */
		13,
		"CS",
		"CS",
		30, 10, 4, 10, 3,
		1,
		""
	}
};

resource 'SUMF' (3, "Workgroup list lines") {
	{	/* array: 14 elements */
		/* [1] */
		0,
		"No.",
		"No.",
		40, 10, 4, 10, 3,
		1,
		"",
		/* [2] */
		1,
		"Kind",
		"Kind",
		90, 10, 4, 10, 3,
		1,
		"",
		/* [3] */
		2,
		"X (in)",
		"X (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [4] */
		3,
		"Y (in)",
		"Y (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [5] */
		4,
		"Z (in)",
		"Z (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [6] */
		5,
		"Angle",
		"Angle",
		60, 10, 4, 10, 3,
		1,
		"",
		/* [7] */
		6,
		"Joined",
		"Joined",
		50, 10, 4, 10, 3,
		1,
		"",
		/* [8] */
		7,
		"Value",
		"Value",
		70, 10, 4, 10, 3,
		1,
		"",
		/* [9] */
		8,
		"End point",
		"End point",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [10] */
		9,
		"Ref 3/4",
		"Ref 3/4",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [11] */
		10,
		"Ref 1/2",
		"Ref 1/2",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [12] */
		11,
		"Units",
		"Units",
		40, 10, 4, 10, 3,
		0,
		"",
		/* [13] */
		12,
		"Field",
		"Field",
		50, 10, 4, 10, 3,
		0,
		"",
		/* [14] */
		13,
		"CS",
		"CS",
		30, 10, 4, 10, 3,
		1,
		""
	}
};

resource 'SUMF' (4, "Workgroup list circles") {
	{	/* array: 15 elements */
		/* [1] */
		0,
		"No.",
		"No.",
		40, 10, 4, 10, 3,
		1,
		"",
		/* [2] */
		1,
		"Kind",
		"Kind",
		90, 10, 4, 10, 3,
		1,
		"",
		/* [3] */
		2,
		"X (in)",
		"X (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [4] */
		3,
		"Y (in)",
		"Y (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [5] */
		4,
		"Z (in)",
		"Z (mm)",
		100, 10, 4, 10, 3,
		1,
		"",
		/* [6] */
		5,
		"Centre",
		"Centre",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [7] */
		6,
		"Radius",
		"Radius",
		70, 10, 4, 10, 3,
		1,
		"",
		/* [8] */
		7,
		"Direction",
		"Direction",
		90, 10, 4, 10, 3,
		1,
		"",
		/* [9] */
		8,
		"Arc",
		"Arc",
		30, 10, 4, 10, 3,
		1,
		"",
		/* [10] */
		9,
		"Start",
		"Start",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [11] */
		10,
		"Ref 4-6",
		"Ref 4-6",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [12] */
		11,
		"Ref 1",
		"Ref 1",
		80, 10, 4, 10, 3,
		1,
		"",
		/* [13] */
		12,
		"Units",
		"Units",
		40, 10, 4, 10, 3,
		0,
		"",
		/* [14] */
		13,
		"Field",
		"Field",
		50, 10, 4, 10, 3,
		0,
		"",
		/* [15] */
		14,
		"CS",
		"CS",
		30, 10, 4, 10, 3,
		1,
		""
	}
};

resource 'STR#' (200, "Workgroup list titles") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"Points",
		/* [2] */
		"Lines",
		/* [3] */
		"Circles"
	}
};

resource 'STR#' (300, "Geometry kinds") {
	{	/* array StringArray: 21 elements */
		/* [1] */
		"Point",
		/* [2] */
		"Angle point",
		/* [3] */
		"Intersection",
		/* [4] */
		"Tangent point",
		/* [5] */
		"Centre point",
		/* [6] */
		"Midpoint",
		/* [7] */
		"End point",
		/* [8] */
		"Polar point",
		/* [9] */
		"Offset point",
		/* [10] */
		"Projected point",
		/* [11] */
		"Line",
		/* [12] */
		"Horizontal line",
		/* [13] */
		"Vertical line",
		/* [14] */
		"Angled line",
		/* [15] */
		"Parallel line",
		/* [16] */
		"Group line",
		/* [17] */
		"Tangent line",
		/* [18] */
		"Circle",
		/* [19] */
		"Arc",
		/* [20] */
		"Fillet",
		/* [21] */
		"Tangent circle"
	}
};

resource 'STR#' (301, "Spreadsheet kinds") {
	{	/* array StringArray: 11 elements */
		/* [1] */
		"Sheet point",
		/* [2] */
		"Sheet line",
		/* [3] */
		"Sheet line",
		/* [4] */
		"Sheet line",
		/* [5] */
		"Sheet arc",
		/* [6] */
		"Sheet arc",
		/* [7] */
		"Sheet arc",
		/* [8] */
		"Sheet arc",
		/* [9] */
		"Sheet circle",
		/* [10] */
		"Sheet circle",
		/* [11] */
		"Sheet point"
	}
};

resource 'STR#' (310, "Reference types") {
	{	/* array StringArray: 16 elements */
		/* [1] */
		"Pt",
		/* [2] */
		"Ln",
		/* [3] */
		"Ci",
		/* [4] */
		"Geo",
		/* [5] */
		"Geo",
		/* [6] */
		"Cv",
		/* [7] */
		"Geo",
		/* [8] */
		"Geo",
		/* [9] */
		"Geo",
		/* [10] */
		"Geo",
		/* [11] */
		"Geo",
		/* [12] */
		"Geo",
		/* [13] */
		"Geo",
		/* [14] */
		"Geo",
		/* [15] */
		"Dim",
		/* [16] */
		"Txt"
	}
};
