# The shape spreadsheet's row messages: entries 8 to 30 are the messages of the row states'
# transitions (entries 1 to 7 are not used by them and stay empty).
resource 'STR#' (128, "Spreadsheet row messages") {
	{	/* array StringArray: 30 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		"",
		/* [5] */
		"",
		/* [6] */
		"",
		/* [7] */
		"",
		/* [8] */
		"The first row fixes nothing: type a point, an angle or a centre.",
		/* [9] */
		"A first arc needs its centre as well as its radius.",
		/* [10] */
		"After the first point the arc needs its centre, not only a radius.",
		/* [11] */
		"After the first line's angle the arc needs its centre, not only a radius.",
		/* [12] */
		"A line from the last point takes its end point or its angle, not both.",
		/* [13] */
		"A line without direction must be followed by an arc with its centre.",
		/* [14] */
		"After a corner the line needs a point or an angle.",
		/* [15] */
		"After a corner the arc needs its centre, not only a radius.",
		/* [16] */
		"After a corner and a point the arc needs its centre, not only a radius.",
		/* [17] */
		"After a corner and an angle the arc needs its centre, not only a radius.",
		/* [18] */
		"After a line the row needs a point, an angle or a radius.",
		/* [19] */
		"After a line and a point the arc needs its centre, not only a radius.",
		/* [20] */
		"After a line and an angle the arc needs its centre, not only a radius.",
		/* [21] */
		"After a line and a corner the row needs a point, an angle or a radius.",
		/* [22] */
		"After a line, a corner and a point the arc needs its centre, not only a radius.",
		/* [23] */
		"After a line, a corner and an angle the arc needs its centre, not only a radius.",
		/* [24] */
		"After an arc and a line without direction the arc needs its centre, not only a radius.",
		/* [25] */
		"After an arc and a corner the row needs a point or an angle.",
		/* [26] */
		"After an arc and a corner the arc needs its centre, not only a radius.",
		/* [27] */
		"After an arc, a corner and a point the arc needs its centre, not only a radius.",
		/* [28] */
		"After an arc, a corner and an angle the arc needs its centre, not only a radius.",
		/* [29] */
		"An earlier row could not be solved: correct it first.",
		/* [30] */
		"A first line with only its angle takes its point from the next row."
	}
};
