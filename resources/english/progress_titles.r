# The progress titles by key (services/progress.cpp's table gives each key its item): 15 the
# rounds (key 35), 16 the chamfer (key 4); the transforms' 2 (key 3), 52 (key 10), 36 (key 24),
# 35 (key 34), 37 (key 38) and 34 (key 47), the part origin move's 39 (key 25); the offset 31 (key 27), the shell 32 (key 18) and
# the draft 51 (key 9); the block 4 (key 2) and the sphere 3 (key 42). Items of keys not titled yet are empty.
# The sheet and split commands: 19 the sweep (key 46), 42 the split (key 44), 27 the trim (key 48),
# 49 the untrim (key 51) and 53 the extensions (key 52).
resource 'STR#' (43, "Progress titles") {
	{	/* array StringArray: 53 elements */
		/* [1] */
		"Refaceting solids",
		/* [2] */
		"Joining solid copies",
		/* [3] */
		"Making a sphere",
		/* [4] */
		"Making a block",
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
		"Revolving profiles",
		/* [15] */
		"Rounding edges",
		/* [16] */
		"Chamfering edges",
		/* [17] */
		"Lofting profiles",
		/* [18] */
		"Slicing solids",
		/* [19] */
		"Sweeping sections",
		/* [20] */
		"Separating lumps",
		/* [21] */
		"Making solids from sheets",
		/* [22] */
		"",
		/* [23] */
		"",
		/* [24] */
		"Making planar sheets",
		/* [25] */
		"",
		/* [26] */
		"",
		/* [27] */
		"Trimming sheets",
		/* [28] */
		"",
		/* [29] */
		"",
		/* [30] */
		"Inverting sheets",
		/* [31] */
		"Offsetting solids",
		/* [32] */
		"Shelling solids",
		/* [33] */
		"",
		/* [34] */
		"Translating solids",
		/* [35] */
		"Rotating solids",
		/* [36] */
		"Mirroring solids",
		/* [37] */
		"Shrinking solids",
		/* [38] */
		"",
		/* [39] */
		"Moving the part origin",
		/* [40] */
		"",
		/* [41] */
		"",
		/* [42] */
		"Splitting solids",
		/* [43] */
		"",
		/* [44] */
		"",
		/* [45] */
		"Making the boundary surface",
		/* [46] */
		"",
		/* [47] */
		"",
		/* [48] */
		"",
		/* [49] */
		"Untrimming sheets",
		/* [50] */
		"",
		/* [51] */
		"Drafting faces",
		/* [52] */
		"Duplicating and transforming",
		/* [53] */
		"Extending sheets"
	}
};
