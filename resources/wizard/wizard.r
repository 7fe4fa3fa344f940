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
	{	/* array StringArray: 184 elements */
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
		"Make the processes of the hole first.",
		/* [23] */
		"Select the operations to make.",
		/* [24] */
		"Place the Holes",
		/* [25] */
		"Build the Holes",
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
		"",
		/* [32] */
		"",
		/* [33] */
		"",
		/* [34] */
		"",
		/* [35] */
		"",
		/* [36] */
		"",
		/* [37] */
		"",
		/* [38] */
		"Tip angle",
		/* [39] */
		"",
		/* [40] */
		"",
		/* [41] */
		"",
		/* [42] */
		"",
		/* [43] */
		"",
		/* [44] */
		"",
		/* [45] */
		"",
		/* [46] */
		"",
		/* [47] */
		"",
		/* [48] */
		"",
		/* [49] */
		"",
		/* [50] */
		"",
		/* [51] */
		"",
		/* [52] */
		"",
		/* [53] */
		"",
		/* [54] */
		"",
		/* [55] */
		"",
		/* [56] */
		"",
		/* [57] */
		"",
		/* [58] */
		"",
		/* [59] */
		"",
		/* [60] */
		"",
		/* [61] */
		"",
		/* [62] */
		"",
		/* [63] */
		"",
		/* [64] */
		"",
		/* [65] */
		"",
		/* [66] */
		"",
		/* [67] */
		"",
		/* [68] */
		"",
		/* [69] */
		"",
		/* [70] */
		"",
		/* [71] */
		"",
		/* [72] */
		"",
		/* [73] */
		"",
		/* [74] */
		"",
		/* [75] */
		"",
		/* [76] */
		"",
		/* [77] */
		"",
		/* [78] */
		"",
		/* [79] */
		"",
		/* [80] */
		"",
		/* [81] */
		"",
		/* [82] */
		"",
		/* [83] */
		"",
		/* [84] */
		"",
		/* [85] */
		"",
		/* [86] */
		"",
		/* [87] */
		"",
		/* [88] */
		"",
		/* [89] */
		"",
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
		"",
		/* [97] */
		"",
		/* [98] */
		"",
		/* [99] */
		"",
		/* [100] */
		"",
		/* [101] */
		"",
		/* [102] */
		"",
		/* [103] */
		"",
		/* [104] */
		"",
		/* [105] */
		"",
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
		"",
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
		"",
		/* [132] */
		"",
		/* [133] */
		"",
		/* [134] */
		"",
		/* [135] */
		"",
		/* [136] */
		"",
		/* [137] */
		"Steps and tools",
		/* [138] */
		"",
		/* [139] */
		"",
		/* [140] */
		"",
		/* [141] */
		"",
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
		"",
		/* [151] */
		"",
		/* [152] */
		"",
		/* [153] */
		"",
		/* [154] */
		"Press Build to make the missing tools and the processes.",
		/* [155] */
		"Wizard Checker",
		/* [156] */
		"Synchronization Checker",
		/* [157] */
		"There is nothing to check.",
		/* [158] */
		"",
		/* [159] */
		"",
		/* [160] */
		"",
		/* [161] */
		"",
		/* [162] */
		"",
		/* [163] */
		"",
		/* [164] */
		"",
		/* [165] */
		"",
		/* [166] */
		"",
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
		"tip angle: the first angle of the list is shown."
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
