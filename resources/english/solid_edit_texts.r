# Texts of the edit of a recorded operation: the body bag context menu's entry 9 while an edit
# is open.
resource 'STR#' (44, "Solid edit menu") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"End Edit of Operation"
	}
};
