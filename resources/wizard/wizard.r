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
	{	/* array StringArray: 157 elements */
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
		"",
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
		"",
		/* [91] */
		"",
		/* [92] */
		"",
		/* [93] */
		"",
		/* [94] */
		"",
		/* [95] */
		"",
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
		"",
		/* [107] */
		"",
		/* [108] */
		"",
		/* [109] */
		"",
		/* [110] */
		"",
		/* [111] */
		"",
		/* [112] */
		"",
		/* [113] */
		"",
		/* [114] */
		"",
		/* [115] */
		"",
		/* [116] */
		"",
		/* [117] */
		"",
		/* [118] */
		"",
		/* [119] */
		"",
		/* [120] */
		"",
		/* [121] */
		"",
		/* [122] */
		"",
		/* [123] */
		"",
		/* [124] */
		"",
		/* [125] */
		"",
		/* [126] */
		"",
		/* [127] */
		"",
		/* [128] */
		"",
		/* [129] */
		"",
		/* [130] */
		"",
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
		"",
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
		"",
		/* [146] */
		"",
		/* [147] */
		"",
		/* [148] */
		"",
		/* [149] */
		"",
		/* [150] */
		"",
		/* [151] */
		"",
		/* [152] */
		"",
		/* [153] */
		"",
		/* [154] */
		"",
		/* [155] */
		"Wizard Checker",
		/* [156] */
		"Synchronization Checker",
		/* [157] */
		"There is nothing to check."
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
		"",
		/* [7] */
		"",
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
