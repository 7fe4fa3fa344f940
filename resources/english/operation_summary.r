# The operation summary (window 55): its mill ('SUMF' 5) and lathe ('SUMF' 7) columns, one
# record per column in display order (type, inch and metric titles, width in pixels of the
# sheet's font, field width and decimals of inch and metric parts, shown flag). The records of
# types 23 to 25 are hidden: they only place the comment and utility text rows. Then the names the
# cells read: tool kinds (320 mill, 321 lathe, kind + 1), the lathe operation's side (341) and the
# spindle speed units (432: constant surface speed in an inch part, turns per minute, constant
# surface speed in a metric part).
resource 'SUMF' (5, "Operation summary mill columns") {
	{	/* array: 24 elements */
		/* [1] */
		0,
		"Op",
		"Op",
		30, 4, 0, 4, 0,
		1,
		"",
		/* [2] */
		1,
		"",
		"",
		10, 1, 0, 1, 0,
		1,
		"",
		/* [3] */
		2,
		"Kind",
		"Kind",
		70, 10, 0, 10, 0,
		1,
		"",
		/* [4] */
		3,
		"WG",
		"WG",
		30, 4, 0, 4, 0,
		1,
		"",
		/* [5] */
		4,
		"Tool",
		"Tool",
		56, 4, 0, 4, 0,
		1,
		"",
		/* [6] */
		5,
		"Tool Kind",
		"Tool Kind",
		100, 10, 0, 10, 0,
		1,
		"",
		/* [7] */
		6,
		"Size",
		"Size",
		60, 8, 4, 8, 3,
		1,
		"",
		/* [8] */
		7,
		"D",
		"D",
		24, 3, 0, 3, 0,
		1,
		"",
		/* [9] */
		8,
		"H",
		"H",
		24, 3, 0, 3, 0,
		1,
		"",
		/* [10] */
		9,
		"Bottom Z",
		"Bottom Z",
		64, 8, 4, 8, 3,
		1,
		"",
		/* [11] */
		10,
		"Step",
		"Step",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [12] */
		11,
		"Cuts",
		"Cuts",
		36, 4, 0, 4, 0,
		1,
		"",
		/* [13] */
		12,
		"Stock",
		"Stock",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [14] */
		13,
		"Entry",
		"Entry",
		56, 8, 1, 8, 0,
		1,
		"",
		/* [15] */
		14,
		"Feed",
		"Feed",
		56, 8, 1, 8, 0,
		1,
		"",
		/* [16] */
		15,
		"Speed",
		"Speed",
		56, 6, 0, 6, 0,
		1,
		"",
		/* [17] */
		16,
		"Length (in)",
		"Length (mm)",
		80, 10, 3, 10, 2,
		1,
		"",
		/* [18] */
		17,
		"Time",
		"Time",
		64, 5, 0, 5, 0,
		1,
		"",
		/* [19] */
		18,
		"Process",
		"Process",
		50, 4, 0, 4, 0,
		1,
		"",
		/* [20] */
		26,
		"CS",
		"CS",
		24, 3, 0, 3, 0,
		1,
		"",
		/* [21] */
		27,
		"Solid Stock",
		"Solid Stock",
		80, 8, 4, 8, 3,
		0,
		"",
		/* [22] */
		24,
		"Start Text",
		"Start Text",
		600, 0, 0, 0, 0,
		0,
		"",
		/* [23] */
		25,
		"End Text",
		"End Text",
		600, 0, 0, 0, 0,
		0,
		"",
		/* [24] */
		23,
		"Comment",
		"Comment",
		600, 0, 0, 0, 0,
		0,
		""
	}
};

resource 'SUMF' (7, "Operation summary lathe columns") {
	{	/* array: 26 elements */
		/* [1] */
		0,
		"Op",
		"Op",
		30, 4, 0, 4, 0,
		1,
		"",
		/* [2] */
		1,
		"",
		"",
		10, 1, 0, 1, 0,
		1,
		"",
		/* [3] */
		2,
		"Kind",
		"Kind",
		70, 10, 0, 10, 0,
		1,
		"",
		/* [4] */
		3,
		"WG",
		"WG",
		30, 4, 0, 4, 0,
		1,
		"",
		/* [5] */
		4,
		"Tool",
		"Tool",
		56, 4, 0, 4, 0,
		1,
		"",
		/* [6] */
		5,
		"Tool Kind",
		"Tool Kind",
		100, 10, 0, 10, 0,
		1,
		"",
		/* [7] */
		6,
		"Size",
		"Size",
		60, 8, 4, 8, 3,
		1,
		"",
		/* [8] */
		7,
		"D",
		"D",
		24, 3, 0, 3, 0,
		1,
		"",
		/* [9] */
		8,
		"H",
		"H",
		24, 3, 0, 3, 0,
		1,
		"",
		/* [10] */
		22,
		"Side",
		"Side",
		56, 8, 0, 8, 0,
		1,
		"",
		/* [11] */
		9,
		"Cut",
		"Cut",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [12] */
		10,
		"Step",
		"Step",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [13] */
		12,
		"Stock",
		"Stock",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [14] */
		20,
		"X Stock",
		"X Stock",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [15] */
		21,
		"Z Stock",
		"Z Stock",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [16] */
		13,
		"Entry",
		"Entry",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [17] */
		14,
		"Feed",
		"Feed",
		56, 8, 4, 8, 3,
		1,
		"",
		/* [18] */
		15,
		"Speed",
		"Speed",
		80, 6, 0, 6, 0,
		1,
		"",
		/* [19] */
		19,
		"Max RPM",
		"Max RPM",
		56, 6, 0, 6, 0,
		1,
		"",
		/* [20] */
		16,
		"Length (in)",
		"Length (mm)",
		80, 10, 3, 10, 2,
		1,
		"",
		/* [21] */
		17,
		"Time",
		"Time",
		64, 5, 0, 5, 0,
		1,
		"",
		/* [22] */
		18,
		"Process",
		"Process",
		50, 4, 0, 4, 0,
		1,
		"",
		/* [23] */
		26,
		"CS",
		"CS",
		24, 3, 0, 3, 0,
		1,
		"",
		/* [24] */
		24,
		"Start Text",
		"Start Text",
		600, 0, 0, 0, 0,
		0,
		"",
		/* [25] */
		25,
		"End Text",
		"End Text",
		600, 0, 0, 0, 0,
		0,
		"",
		/* [26] */
		23,
		"Comment",
		"Comment",
		600, 0, 0, 0, 0,
		0,
		""
	}
};

resource 'STR#' (320, "Summary mill tool kinds") {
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

resource 'STR#' (321, "Summary lathe tool kinds") {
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

resource 'STR#' (341, "Summary lathe sides") {
	{	/* array StringArray: 4 elements */
		/* [1] */
		"Outside",
		/* [2] */
		"Inside",
		/* [3] */
		"Face",
		/* [4] */
		"Back Face"
	}
};

resource 'STR#' (432, "Summary spindle units") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		" SFM",
		/* [2] */
		" RPM",
		/* [3] */
		" m/min"
	}
};
