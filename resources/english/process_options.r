# Shown in the item itself when a width, step or cusp typed against the tool cannot be: the chamfer
# palette, the solids tabs' cusp heights and the surfacing dialog's step-over and scallop share them.
resource 'STR#' (138, "Tool width messages") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"Wider than the tool",
		/* [2] */
		"Too small to cut"
	}
};
