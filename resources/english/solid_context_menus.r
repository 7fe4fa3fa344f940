# The right-click menus of a solid and of an edge, shown through the hidden dialog 15014.
# The solid menu (302): for a bagged solid entries 1 and 2 read entries 2 and 3 of string list 44
# and the menu ends at entry 13; 3, 8 and 14 open submenus.
resource 'MENU' (302, "Solid") {
	302,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Solid",
	{	/* array: 16 elements */
		/* [1] */
		"Put Solid in Body Bag", noIcon, noKey, noMark, plain,
		/* [2] */
		"Put Selected Solids in Body Bag", noIcon, noKey, noMark, plain,
		/* [3] */
		"Solid Type", noIcon, hierarchicalMenu, "\0x74", plain,
		/* [4] */
		"Properties...", noIcon, noKey, noMark, plain,
		/* [5] */
		"Properties of Selected Solids...", noIcon, noKey, noMark, plain,
		/* [6] */
		"User Attributes...", noIcon, noKey, noMark, plain,
		/* [7] */
		"User Attributes of Selected Solids...", noIcon, noKey, noMark, plain,
		/* [8] */
		"Add Faces by Rule", noIcon, hierarchicalMenu, "\0x75", plain,
		/* [9] */
		"Edit Operation", noIcon, noKey, noMark, plain,
		/* [10] */
		"Rebuild", noIcon, noKey, noMark, plain,
		/* [11] */
		"History...", noIcon, noKey, noMark, plain,
		/* [12] */
		"Clear History", noIcon, noKey, noMark, plain,
		/* [13] */
		"Clear History of Selected Solids", noIcon, noKey, noMark, plain,
		/* [14] */
		"Remove Faces by Rule", noIcon, hierarchicalMenu, "\0x76", plain,
		/* [15] */
		"Edges to Geometry...", noIcon, noKey, noMark, plain,
		/* [16] */
		"Place Solid on Face", noIcon, noKey, noMark, plain
	}
};
# The solid's type: entry t + 1 for type t.
resource 'MENU' (116, "Solid type") {
	116,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Solid Type",
	{	/* array: 5 elements */
		/* [1] */
		"Part", noIcon, noKey, noMark, plain,
		/* [2] */
		"Stock", noIcon, noKey, noMark, plain,
		/* [3] */
		"Fixture", noIcon, noKey, noMark, plain,
		/* [4] */
		"Second Stock", noIcon, noKey, noMark, plain,
		/* [5] */
		"Second Fixture", noIcon, noKey, noMark, plain
	}
};
# The face pick modes 1 to 9: 117 adds the faces its rule reaches, 118 removes them.
resource 'MENU' (117, "Add faces by rule") {
	117,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Add Faces by Rule",
	{	/* array: 9 elements */
		/* [1] */
		"Tangent Faces", noIcon, noKey, noMark, plain,
		/* [2] */
		"Faces Above", noIcon, noKey, noMark, plain,
		/* [3] */
		"Faces Below", noIcon, noKey, noMark, plain,
		/* [4] */
		"Floors", noIcon, noKey, noMark, plain,
		/* [5] */
		"Walls", noIcon, noKey, noMark, plain,
		/* [6] */
		"Slopes", noIcon, noKey, noMark, plain,
		/* [7] */
		"Fillets Between Floors and Walls", noIcon, noKey, noMark, plain,
		/* [8] */
		"Blends of the Same Kind", noIcon, noKey, noMark, plain,
		/* [9] */
		"Holes", noIcon, noKey, noMark, plain
	}
};
resource 'MENU' (118, "Remove faces by rule") {
	118,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Remove Faces by Rule",
	{	/* array: 9 elements */
		/* [1] */
		"Tangent Faces", noIcon, noKey, noMark, plain,
		/* [2] */
		"Faces Above", noIcon, noKey, noMark, plain,
		/* [3] */
		"Faces Below", noIcon, noKey, noMark, plain,
		/* [4] */
		"Floors", noIcon, noKey, noMark, plain,
		/* [5] */
		"Walls", noIcon, noKey, noMark, plain,
		/* [6] */
		"Slopes", noIcon, noKey, noMark, plain,
		/* [7] */
		"Fillets Between Floors and Walls", noIcon, noKey, noMark, plain,
		/* [8] */
		"Blends of the Same Kind", noIcon, noKey, noMark, plain,
		/* [9] */
		"Holes", noIcon, noKey, noMark, plain
	}
};
# The edge menu (335): 3 and 4 carry the check of the edge selection mode (0 chains, 1 single edges).
resource 'MENU' (335, "Edge") {
	335,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Edge",
	{	/* array: 6 elements */
		/* [1] */
		"Edges to Geometry...", noIcon, noKey, noMark, plain,
		/* [2] */
		"-", noIcon, noKey, noMark, plain,
		/* [3] */
		"Select Edge Chains", noIcon, noKey, noMark, plain,
		/* [4] */
		"Select Single Edges", noIcon, noKey, noMark, plain,
		/* [5] */
		"-", noIcon, noKey, noMark, plain,
		/* [6] */
		"User Attributes...", noIcon, noKey, noMark, plain
	}
};
