# The gear palette (window 168): 1 to 4 the standards' titles (each starts with its pressure
# angle), 5 and 6 the radial labels, 7 to 9 the titles and 10, 11 the labels in the diameters
# mode, 12 and 13 item 44's label, 14 to 16 the alerts of a tooth that cannot be made.
resource 'STR#' (80, "Gear") {
	{	/* array StringArray: 16 elements */
		/* [1] */
		"14.5 Composite",
		/* [2] */
		"20 Full depth",
		/* [3] */
		"20 Fine pitch",
		/* [4] */
		"25 Full depth",
		/* [5] */
		"Addendum",
		/* [6] */
		"Dedendum",
		/* [7] */
		"14.5 degrees",
		/* [8] */
		"20 degrees",
		/* [9] */
		"25 degrees",
		/* [10] */
		"Outside diameter",
		/* [11] */
		"Root diameter",
		/* [12] */
		"Diametral pitch",
		/* [13] */
		"Teeth per inch of pitch diameter",
		/* [14] */
		"The root circle would have a negative radius: make the dedendum smaller.",
		/* [15] */
		"The addendum must not be negative.",
		/* [16] */
		"The outside diameter must not be smaller than the pitch diameter."
	}
};
