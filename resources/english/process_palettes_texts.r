# The pop-up menu of the pocket DT tab (window 136, item 25): how the pocket's regions are
# traversed; the tab stores the entry less one.
resource 'MENU' (511, "Pocket traverse") {
	511,
	textMenuProc,
	allEnabled,
	enabled,
	"Traverse",
	{	/* array: 3 elements */
		/* [1] */
		"Direct", noIcon, noKey, noMark, plain,
		/* [2] */
		"Along the walls", noIcon, noKey, noMark, plain,
		/* [3] */
		"Shortest", noIcon, noKey, noMark, plain
	}
};
