resource 'STR#' (148, "Toolpath check") {
	{	/* array StringArray: 13 elements */
		/* [1] */
		"The toolpath holds an element of an unknown type.",
		/* [2] */
		"An element of the toolpath does not start where the previous one ended.",
		/* [3] */
		"",
		/* [4] */
		"A rapid move of the toolpath moves in XY and in Z at once.",
		/* [5] */
		"A point of the toolpath lies below the operation's bottom level.",
		/* [6] */
		"A point of the toolpath lies above the operation's top level.",
		/* [7] */
		"The toolpath has no cutting element.",
		/* [8] */
		"The toolpath is empty.",
		/* [9] */
		"",
		/* [10] */
		"The toolpath test program reported a failure.",
		/* [11] */
		"The first feed move after a rapid moves in XY.",
		/* [12] */
		"The first feed move after a rapid finds the cutting marker off.",
		/* [13] */
		"A feed move that does not follow a rapid finds the cutting marker on."
	}
};
# Window 123: the dialogs tour opens it as the tools tile, and every context menu opens it
# hidden as the host of its pop-up (item 1, at the top-left corner, so that the pop-up shows
# just below and right of the click).
resource 'DLOG' (15014, "Tool tile") {
	{60, 60, 200, 360},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15014,
	"Tools",
	alertPositionMainScreen
};
resource 'DITL' (15014, "Tool tile") {
	{	/* array DITLarray: 4 elements */
		/* [1] */
		{0, 0, 18, 160},
		UserItem {
			enabled
		},
		/* [2] */
		{104, 210, 124, 290},
		Button {
			enabled,
			"Close"
		},
		/* [3] */
		{22, 10, 40, 290},
		StaticText {
			disabled,
			"Tools of the part"
		},
		/* [4] */
		{44, 10, 96, 290},
		UserItem {
			enabled
		}
	}
};
