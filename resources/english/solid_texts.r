resource 'STR#' (45, "Solid operation kinds") {
	{	/* array StringArray: 49 elements */
		/* [1] */
		"Sphere",
		/* [2] */
		"Block",
		/* [3] */
		"Extrude",
		/* [4] */
		"Revolve",
		/* [5] */
		"Swept solid",
		/* [6] */
		"Lofted solid",
		/* [7] */
		"Union",
		/* [8] */
		"Subtract",
		/* [9] */
		"Intersect",
		/* [10] */
		"Round",
		/* [11] */
		"Chamfer",
		/* [12] */
		"Mirror",
		/* [13] */
		"Rotate",
		/* [14] */
		"Translate",
		/* [15] */
		"Copy",
		/* [16] */
		"Explode",
		/* [17] */
		"Mirror, copies joined",
		/* [18] */
		"Rotate, copies joined",
		/* [19] */
		"Translate, copies joined",
		/* [20] */
		"Slice by plane",
		/* [21] */
		"Imported",
		/* [22] */
		"Planar sheets",
		/* [23] */
		"Revolved sheet",
		/* [24] */
		"Lofted sheet",
		/* [25] */
		"Swept sheet",
		/* [26] */
		"Boundary surface",
		/* [27] */
		"Solid from sheets",
		/* [28] */
		"Stitch",
		/* [29] */
		"Shrinkage scale",
		/* [30] */
		"Shell or offset",
		/* [31] */
		"Unstitch",
		/* [32] */
		"Variable round",
		/* [33] */
		"Slice by body",
		/* [34] */
		"Draft",
		/* [35] */
		"Trim sheets",
		/* [36] */
		"Untrim sheet",
		/* [37] */
		"Faces to sheets",
		/* [38] */
		"Separate faces",
		/* [39] */
		"",
		/* [40] */
		"Absolute rotate",
		/* [41] */
		"Absolute translate",
		/* [42] */
		"Absolute rotate, copies joined",
		/* [43] */
		"Absolute translate, copies joined",
		/* [44] */
		"Extend to point",
		/* [45] */
		"Extend to box",
		/* [46] */
		"Facet import",
		/* [47] */
		"Body file import",
		/* [48] */
		"Placed solid",
		/* [49] */
		"Auxiliary body"
	}
};

resource 'STR#' (56, "Solid messages") {
	{	/* array StringArray: 32 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		"",
		/* [5] */
		"",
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
		"This part has solids, but the solid modeller is not running: its solids are not shown.",
		/* [32] */
		"The solid modeller is not loaded: the part's solids will be dropped from the saved file."
	}
};
