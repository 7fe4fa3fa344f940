# The utility operation dialog's texts: 1 + option code the device choices, 12 + parameter the
# row titles, 32 + switch the work-piece labels, 35 to 39 the unit labels, 40 + state the titles
# of the states without a box of their own, 46 + action the action pop-up's entries.
resource 'STR#' (170, "Utility dialog") {
	{	/* array StringArray: 63 elements */
		/* [1] */
		"Manual",
		/* [2] */
		"Auto Chuck",
		/* [3] */
		"Bar Feed",
		/* [4] */
		"Auto Bar Feed",
		/* [5] */
		"Bar Pull",
		/* [6] */
		"Subspindle Pull",
		/* [7] */
		"Robot",
		/* [8] */
		"Part Catcher",
		/* [9] */
		"Part Gripper",
		/* [10] */
		"Part Drop",
		/* [11] */
		"Push Out",
		/* [12] */
		"Spindle speed",
		/* [13] */
		"Z clearance",
		/* [14] */
		"X position",
		/* [15] */
		"Z initial face",
		/* [16] */
		"Z grip",
		/* [17] */
		"Feed distance",
		/* [18] */
		"Time",
		/* [19] */
		"Z retract",
		/* [20] */
		"X drop",
		/* [21] */
		"Z drop",
		/* [22] */
		"Z position",
		/* [23] */
		"Feed rate",
		/* [24] */
		"Orientation",
		/* [25] */
		"Part shift distance",
		/* [26] */
		"Torque",
		/* [27] */
		"Pull back",
		/* [28] */
		"Tailstock X",
		/* [29] */
		"Tailstock Z",
		/* [30] */
		"X clearance",
		/* [31] */
		"Steady rest",
		/* [32] */
		"Work piece",
		/* [33] */
		"From work piece",
		/* [34] */
		"To work piece",
		/* [35] */
		"in/min",
		/* [36] */
		"mm/min",
		/* [37] */
		"RPM",
		/* [38] */
		"sec",
		/* [39] */
		"deg",
		/* [40] */
		"C axis synchronised",
		/* [41] */
		"Sub spindle in unload",
		/* [42] */
		"Remove automatically",
		/* [43] */
		"Torque sensing",
		/* [44] */
		"Spindle unloaded",
		/* [45] */
		"Full return",
		/* [46] */
		"Load Spindle",
		/* [47] */
		"Unload Spindle",
		/* [48] */
		"Move Part",
		/* [49] */
		"Subspindle On",
		/* [50] */
		"Subspindle Off",
		/* [51] */
		"Tailstock In",
		/* [52] */
		"Tailstock Out",
		/* [53] */
		"Part Shift",
		/* [54] */
		"Part Catcher In",
		/* [55] */
		"Part Catcher Out",
		/* [56] */
		"Part Index",
		/* [57] */
		"Move Toolgroup",
		/* [58] */
		"Position Tailstock",
		/* [59] */
		"All Stop",
		/* [60] */
		"Machining Mode",
		/* [61] */
		"Steady Rest In",
		/* [62] */
		"Steady Rest Out",
		/* [63] */
		"Position Steady Rest"
	}
};

# The utility dialog's pop-up menus, filled when the dialog is laid out.
resource 'MENU' (107, "Action") {
	107,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Action",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (108, "Flow") {
	108,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Flow",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (109, "Work piece") {
	109,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Work piece",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (110, "Action") {
	110,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Action",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (111, "Flow") {
	111,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Flow",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (112, "To work piece") {
	112,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"To work piece",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (333, "Tool group") {
	333,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Tool group",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (336, "Machining mode") {
	336,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Machining mode",
	{	/* array: 0 elements */
	}
};
