resource 'STR#' (5, "Geometry context menu") {
	{	/* array StringArray: 63 elements */
		/* [1] */
		"Surface speed (m/min)",
		/* [2] */
		"mm",
		/* [3] */
		"Surface speed (ft/min)",
		/* [4] */
		"Chip load",
		/* [5] */
		"Feed per tooth",
		/* [6] */
		"Distance",
		/* [7] */
		"Angle",
		/* [8] */
		"Width",
		/* [9] */
		"Radius",
		/* [10] */
		"Feed per rev",
		/* [11] */
		"Feed per rev, roughing",
		/* [12] */
		"Feed per rev, finishing",
		/* [13] */
		"in",
		/* [14] */
		"Chip load (in/tooth)",
		/* [15] */
		"Feed (in/rev)",
		/* [16] */
		"Spindle speed (RPM)",
		/* [17] */
		"Surface speed (ft/min)",
		/* [18] */
		"Surface speed (m/min)",
		/* [19] */
		"Chip load (mm/tooth)",
		/* [20] */
		"in",
		/* [21] */
		"mm",
		/* [22] */
		"Select",
		/* [23] */
		"Deselect",
		/* [24] */
		"CW",
		/* [25] */
		"CCW",
		/* [26] */
		"Scaled uniformly by ",
		/* [27] */
		"Scaled in X by ",
		/* [28] */
		"in Y by ",
		/* [29] */
		"in Z by ",
		/* [30] */
		"Not scaled",
		/* [31] */
		"Scaled by an unknown amount",
		/* [32] */
		"Feed (mm/rev)",
		/* [33] */
		"in",
		/* [34] */
		"Alternate blend (variable radius)",
		/* [35] */
		"Alternate blend",
		/* [36] */
		"Show the 3-D Position",
		/* [37] */
		"Show the 2-D Position",
		/* [38] */
		"not given in the file",
		/* [39] */
		"Make Current CS: ",
		/* [40] */
		"cm",
		/* [41] */
		"Set to Air",
		/* [42] */
		"Set to Cut Geometry",
		/* [43] */
		"Top of",
		/* [44] */
		"Bottom of",
		/* [45] */
		"plane",
		/* [46] */
		"",
		/* [47] */
		"",
		/* [48] */
		"Plug-ins",
		/* [49] */
		"Set Offset...",
		/* [50] */
		"F4",
		/* [51] */
		"Q",
		/* [52] */
		"Restore All Parked Windows",
		/* [53] */
		"Park All Windows",
		/* [54] */
		"Place Start Markers Here",
		/* [55] */
		"Place End Markers Here",
		/* [56] */
		"Surface speed (SFM)",
		/* [57] */
		"",
		/* [58] */
		"",
		/* [59] */
		"",
		/* [60] */
		"Hole feature",
		/* [61] */
		"",
		/* [62] */
		"",
		/* [63] */
		"Diameter"
	}
};

resource 'STR#' (143, "Dimension texts") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		" deg",
		/* [5] */
		"Dia ",
		/* [6] */
		"R "
	}
};
