resource 'MENU' (303, "Workgroup list") {
	303,
	textMenuProc,
	allEnabled,
	enabled,
	"Workgroups",
	{	/* array: 17 elements */
		/* [1] */
		"Workgroup Settings...", noIcon, noKey, noMark, plain,
		/* [2] */
		"-", noIcon, noKey, noMark, plain,
		/* [3] */
		"Refresh List", noIcon, noKey, noMark, plain,
		/* [4] */
		"Delete Workgroup", noIcon, noKey, noMark, plain,
		/* [5] */
		"-", noIcon, noKey, noMark, plain,
		/* [6] */
		"Duplicate in Every Workgroup", noIcon, noKey, noMark, plain,
		/* [7] */
		"Transform...", noIcon, noKey, noMark, plain,
		/* [8] */
		"Force...", noIcon, noKey, noMark, plain,
		/* [9] */
		"Mirror...", noIcon, noKey, noMark, plain,
		/* [10] */
		"Rotate...", noIcon, noKey, noMark, plain,
		/* [11] */
		"Scale...", noIcon, noKey, noMark, plain,
		/* [12] */
		"Translate...", noIcon, noKey, noMark, plain,
		/* [13] */
		"Segment Curves...", noIcon, noKey, noMark, plain,
		/* [14] */
		"Sort and Transform Points...", noIcon, noKey, noMark, plain,
		/* [15] */
		"Reverse in Every Workgroup", noIcon, noKey, noMark, plain,
		/* [16] */
		"Convert to the Current CS in Every Workgroup", noIcon, noKey, noMark, plain,
		/* [17] */
		"Assign the Current CS in Every Workgroup", noIcon, noKey, noMark, plain
	}
};
