# The shape spreadsheet's solving errors, shown as a tip at the row's cell: entry 1 for any
# failure without a text of its own, 2 and 3 for the intersection tools' results, 4 to 14 for
# the solving codes -3200 to -3190 in that order.
resource 'STR#' (132, "Spreadsheet solving errors") {
	{	/* array StringArray: 14 elements */
		/* [1] */
		"This row cannot be solved.",
		/* [2] */
		"The elements do not meet.",
		/* [3] */
		"No element of this row touches the one before it.",
		/* [4] */
		"The lines do not meet.",
		/* [5] */
		"The end point is farther from the start than twice the radius.",
		/* [6] */
		"The end point does not lie on the arc.",
		/* [7] */
		"The chamfer length is too small.",
		/* [8] */
		"The fillet radius is too small.",
		/* [9] */
		"No tangent arc of this radius.",
		/* [10] */
		"No tangent line from this point.",
		/* [11] */
		"No tangent arc through this point.",
		/* [12] */
		"The start point is not on the previous arc.",
		/* [13] */
		"The fillet does not fit between its neighbours.",
		/* [14] */
		"The chamfer does not fit on its neighbours."
	}
};
