resource 'STR#' (201, "Synchronisation chart") {
	{	/* array StringArray: 43 elements */
		/* [1] */
		"Sync",
		/* [2] */
		"Spindle speed not owned in operation",
		/* [3] */
		"The flows wait on each other forever (dead lock)",
		/* [4] */
		"The program runs longer than one day",
		/* [5] */
		"The time axis is hidden while the total time is above 24 hours.",
		/* [6] */
		"Show the operation summary",
		/* [7] */
		"There is nothing to synchronise: no flows or no operations.",
		/* [8] */
		"This sync point would make the flows wait on each other forever.",
		/* [9] */
		"No sync point was found.",
		/* [10] */
		"A stroke sync can only be placed on lathe operations.",
		/* [11] */
		"The operations take no time: the chart cannot be scaled.",
		/* [12] */
		"Make this operation own the spindle speed",
		/* [13] */
		"Spindle speed conflict at operation",
		/* [14] */
		"Two operations that share a spindle both own its speed.",
		/* [15] */
		"Invalid operation",
		/* [16] */
		"Select the operation",
		/* [17] */
		"Spindle direction conflict at operation",
		/* [18] */
		"Wrong tool in operation",
		/* [19] */
		"Tool not reachable by a tool change in operation",
		/* [20] */
		"Tool cannot reach its position in operation",
		/* [21] */
		"Bad position in operation",
		/* [22] */
		"Tool cannot reach its orientation in operation",
		/* [23] */
		"Bad orientation in operation",
		/* [24] */
		"",
		/* [25] */
		"Axis conflict between operations",
		/* [26] */
		"before operation",
		/* [27] */
		"after operation",
		/* [28] */
		"between operation",
		/* [29] */
		"in operation",
		/* [30] */
		"and operation",
		/* [31] */
		"Sync points conflict: the flows do not meet where the chart shows.",
		/* [32] */
		"Utility operation",
		/* [33] */
		"Tap feed rate does not match the tool's pitch in operation",
		/* [34] */
		"Feed rate problem in operation",
		/* [35] */
		"A rotary axis is needed for operation",
		/* [36] */
		"No axis set for flow",
		/* [37] */
		"Limits exceeded: axis",
		/* [38] */
		"goes past its travel",
		/* [39] */
		"Bad utility operation #",
		/* [40] */
		"Bad turning plane for flow",
		/* [41] */
		"Swiss collision in operation",
		/* [42] */
		"Unsupported stock for operation",
		/* [43] */
		"Flows not shown (the chart shows 32 flows), count:"
	}
};

resource 'STR#' (534, "Sync chart change labels") {
	{	/* array StringArray: 3 elements */
		/* [1] */
		"Tool group change",
		/* [2] */
		"Part",
		/* [3] */
		"Start"
	}
};
