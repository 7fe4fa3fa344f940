# Texts of the solid context menu: entry 9 while the edit of a recorded operation is open, and
# entries 1 and 2 for a solid in the body bag.
resource 'STR#' (44, "Solid edit menu") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"End Edit of Operation",
		/* [2] */
		"Take Solid out of Body Bag",
		/* [3] */
		"Take Selected Solids out of Body Bag"
	}
};
