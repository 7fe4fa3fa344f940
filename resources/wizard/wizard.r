resource 'wver' (0) {
	1
};

resource 'STR#' (300, "Hole wizard") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"Drill",
		/* [2] */
		"Tap",
		/* [3] */
		"Bore",
		/* [4] */
		"Ream",
		/* [5] */
		"Counterbore",
		/* [6] */
		"Countersink"
	}
};

/* The wizards' indexed texts (GetWizardString0 to GetWizardString2); their entries come with the
   wizards, the synchronisation chart and the dialogs that show them. */
resource 'STR#' (0, "Wizard texts") {
	{	/* array StringArray: 186 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		"",
		/* [5] */
		"Choose the Kind of Hole",
		/* [6] */
		"Drill",
		/* [7] */
		"Tap",
		/* [8] */
		"Ream",
		/* [9] */
		"Bolt",
		/* [10] */
		"Spot Face",
		/* [11] */
		"Blind Bore",
		/* [12] */
		"Through Bore",
		/* [13] */
		"Back Bore",
		/* [14] */
		"Drill Hole Sizes",
		/* [15] */
		"Tapped Hole",
		/* [16] */
		"",
		/* [17] */
		"Bolt Hole",
		/* [18] */
		"",
		/* [19] */
		"",
		/* [20] */
		"",
		/* [21] */
		"",
		/* [22] */
		"Make the processes of the hole first.",
		/* [23] */
		"Select the operations to make.",
		/* [24] */
		"Place the Holes",
		/* [25] */
		"Build the Holes",
		/* [26] */
		"Thread Table",
		/* [27] */
		"Bolt Table",
		/* [28] */
		"Size",
		/* [29] */
		"Major Diameter",
		/* [30] */
		"Pitch (mm)",
		/* [31] */
		"Tap Drill",
		/* [32] */
		"Chamfer",
		/* [33] */
		"Drill Depth Beyond Thread",
		/* [34] */
		"Counterbore Diameter",
		/* [35] */
		"Counterbore Depth",
		/* [36] */
		"Chamfer Diameter",
		/* [37] */
		"Chamfer Angle",
		/* [38] */
		"Tip angle",
		/* [39] */
		"Size",
		/* [40] */
		"Head style",
		/* [41] */
		"Threads per Inch",
		/* [42] */
		"Block",
		/* [43] */
		"Cylinder",
		/* [44] */
		"Choose the Shape of the Stock",
		/* [45] */
		"Stock Size",
		/* [46] */
		"A Hole Through the Top?",
		/* [47] */
		"Hole Size",
		/* [48] */
		"Rectangular Hole",
		/* [49] */
		"Round Hole",
		/* [50] */
		"",
		/* [51] */
		"(no sizes)",
		/* [52] */
		"Diameter",
		/* [53] */
		"Type",
		/* [54] */
		"Center drill",
		/* [55] */
		"Reamer",
		/* [56] */
		"Spot drill",
		/* [57] */
		"- or -",
		/* [58] */
		"Countersink",
		/* [59] */
		"Body angle",
		/* [60] */
		"Drill diameter",
		/* [61] */
		"Flute length",
		/* [62] */
		"Drill depth",
		/* [63] */
		"Body diameter",
		/* [64] */
		"Tip diameter",
		/* [65] */
		"Tip angle",
		/* [66] */
		"Overall length",
		/* [67] */
		"Draft angle",
		/* [68] */
		"Finish end mill",
		/* [69] */
		"Countersink",
		/* [70] */
		"Threads per inch",
		/* [71] */
		"",
		/* [72] */
		"",
		/* [73] */
		"",
		/* [74] */
		"Rough end mill",
		/* [75] */
		"No tool in the part does this step. A tool that would:",
		/* [76] */
		"Counterbore: no tool found",
		/* [77] */
		"Finish bore: no tool found",
		/* [78] */
		"Semi-finish bore: no tool found",
		/* [79] */
		"Countersink: no tool found",
		/* [80] */
		"Rough bore: no tool found",
		/* [81] */
		"The rough boring bar is sized from the semi-finish bar,",
		/* [82] */
		"then check the hole again.",
		/* [83] */
		"Rough back bore: no tool found",
		/* [84] */
		"Semi-finish back bore: no tool found",
		/* [85] */
		"Finish back bore: no tool found",
		/* [86] */
		"Circle mill: no tool found",
		/* [87] */
		"Chamfer mill: no tool found",
		/* [88] */
		"Finish mill: no tool found",
		/* [89] */
		"Rough mill: no tool found",
		/* [90] */
		"The angle lists are complete.",
		/* [91] */
		"Missing information",
		/* [92] */
		"Every step has a tool.",
		/* [93] */
		"No points, circles or hole features are selected.",
		/* [94] */
		"No tip angle is known: add one to the preferences or use a drill.",
		/* [95] */
		"No chamfer angle is known: add one to the preferences or use a chamfering tool.",
		/* [96] */
		"the preferences ask for a finish mill other than the rough mill.",
		/* [97] */
		"The only finish mill found is the rough mill;",
		/* [98] */
		"Spot: no tool found",
		/* [99] */
		"Pilot drill: no tool found",
		/* [100] */
		"Ream: no tool found",
		/* [101] */
		"Rough ream: no tool found",
		/* [102] */
		"Drill: no tool found",
		/* [103] */
		"Chamfer: no tool found",
		/* [104] */
		"Rigid tap",
		/* [105] */
		"Tap: no tool found",
		/* [106] */
		"Spot drill",
		/* [107] */
		"Drill",
		/* [108] */
		"Tap",
		/* [109] */
		"Ream",
		/* [110] */
		"Pre-drill for ream",
		/* [111] */
		"Spot face",
		/* [112] */
		"Rough bore",
		/* [113] */
		"Finish bore",
		/* [114] */
		"Chamfer mill",
		/* [115] */
		"Finish mill",
		/* [116] */
		"Rough back bore",
		/* [117] */
		"Finish back bore",
		/* [118] */
		"Back chamfer",
		/* [119] */
		"tool",
		/* [120] */
		"no tool",
		/* [121] */
		"The processes are made: make the operations now.",
		/* [122] */
		"Hole pattern",
		/* [123] */
		"The operations are selected.",
		/* [124] */
		"Build",
		/* [125] */
		"for a drill of diameter",
		/* [126] */
		"pilot",
		/* [127] */
		"Chamfer",
		/* [128] */
		"Rough mill",
		/* [129] */
		"Countersink",
		/* [130] */
		"Semi-finish bore",
		/* [131] */
		"Pilot drill",
		/* [132] */
		"Drill",
		/* [133] */
		"Flute length",
		/* [134] */
		"A flat-bottomed cutter with a small corner radius",
		/* [135] */
		"",
		/* [136] */
		"",
		/* [137] */
		"Steps and tools",
		/* [138] */
		"which has not been found yet: add the semi-finish bar first,",
		/* [139] */
		"Add another finish end mill or change the preferences.",
		/* [140] */
		"(corner radius 0.01) cuts the counterbore floor.",
		/* [141] */
		"Hole Diameter",
		/* [142] */
		"",
		/* [143] */
		"",
		/* [144] */
		"",
		/* [145] */
		"Conflicting steps",
		/* [146] */
		"Rough milling and rough boring are both chosen.",
		/* [147] */
		"Finish milling and finish boring are both chosen.",
		/* [148] */
		"Two chamfer steps are both chosen.",
		/* [149] */
		"The chamfer size is negative.",
		/* [150] */
		"The chamfer with its clearance is wider than the counterbore:",
		/* [151] */
		"no tool is requested for the chamfer.",
		/* [152] */
		"The bolt hole has no counterbore:",
		/* [153] */
		"no counterbore tool is requested.",
		/* [154] */
		"Press Build to make the missing tools and the processes.",
		/* [155] */
		"Wizard Checker",
		/* [156] */
		"Synchronization Checker",
		/* [157] */
		"There is nothing to check.",
		/* [158] */
		"Make this tool",
		/* [159] */
		"Make a rough end mill",
		/* [160] */
		"Make a finish end mill",
		/* [161] */
		"Make a spot drill",
		/* [162] */
		"Make a center drill",
		/* [163] */
		"Make a countersink",
		/* [164] */
		"Make a drill",
		/* [165] */
		"- or -",
		/* [166] */
		"This tapered end mill is wider than the largest milling cutter of the preferences: no tool is requested.",
		/* [167] */
		"These steps are switched off:",
		/* [168] */
		"Drill",
		/* [169] */
		"Chamfer",
		/* [170] */
		"Tap",
		/* [171] */
		"Pre-drill for ream",
		/* [172] */
		"Spot face",
		/* [173] */
		"Rough mill",
		/* [174] */
		"Semi-finish bore",
		/* [175] */
		"Finish mill",
		/* [176] */
		"Rough back bore",
		/* [177] */
		"Finish back bore",
		/* [178] */
		"Back chamfer",
		/* [179] */
		"Chamfer mill",
		/* [180] */
		"Every step the hole needs is chosen.",
		/* [181] */
		"Steps switched off",
		/* [182] */
		"Stored angles not in the lists",
		/* [183] */
		"chamfer angle: the first angle of the list is shown.",
		/* [184] */
		"tip angle: the first angle of the list is shown.",
		/* [185] */
		"Make the pilot drill and the drill",
		/* [186] */
		"Make a spot face tool",
		/* [187] */
		"custom",
		/* [188] */
		"A size of the table has numbers but no name: give it a name before the table is saved."
	}
};

resource 'STR#' (1, "Wizard texts 1") {
	{	/* array StringArray: 13 elements */
		/* [1] */
		"This value does not belong to a hole of this kind.",
		/* [2] */
		"There is no hole step of that number to read.",
		/* [3] */
		"There is no hole step of that number to set.",
		/* [4] */
		"There is no hole to work on: choose the kind of hole first.",
		/* [5] */
		"The wizard has no page to go to: choose what the page before it asks for first.",
		/* [6] */
		"There is no chamfer angle of that number in the list.",
		/* [7] */
		"There is no tip angle of that number in the list.",
		/* [8] */
		"",
		/* [9] */
		"There is no hole step of that number to read the tool of.",
		/* [10] */
		"There is no hole step of that number to give a tool.",
		/* [11] */
		"The preferences file is not open, so the hole wizard cannot keep its settings.",
		/* [12] */
		"The checker line is too long.",
		/* [13] */
		"There is no such checker line."
	}
};

resource 'STR#' (2, "Wizard texts 2") {
	{	/* array StringArray: 0 elements */
	}
};
