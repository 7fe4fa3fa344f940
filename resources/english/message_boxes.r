# The buttons of the message boxes drawn on the screen, in the order of the answers they give:
# 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 Try Again, 9 Continue. A box whose
# text is missing here shows the English label.

resource 'STR#' (6050, "Message box buttons") {
	{	/* array StringArray: 9 elements */
		/* [1] */
		"OK",
		/* [2] */
		"Cancel",
		/* [3] */
		"Abort",
		/* [4] */
		"Retry",
		/* [5] */
		"Ignore",
		/* [6] */
		"Yes",
		/* [7] */
		"No",
		/* [8] */
		"Try Again",
		/* [9] */
		"Continue"
	}
};
