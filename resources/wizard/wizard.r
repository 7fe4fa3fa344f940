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
	{	/* array StringArray: 0 elements */
	}
};

resource 'STR#' (1, "Wizard texts 1") {
	{	/* array StringArray: 0 elements */
	}
};

resource 'STR#' (2, "Wizard texts 2") {
	{	/* array StringArray: 0 elements */
	}
};
