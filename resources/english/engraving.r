resource 'STR#' (130, "Engraving texts") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Engrave me"
	}
};

# The engraving window's item 115 names the kind of base line: entry 1 for the two arc
# alignments (0 and 2), entry 2 for the straight one (1).
resource 'STR#' (131, "Engraving alignment texts") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"On an arc",
		/* [2] */
		"Straight"
	}
};
