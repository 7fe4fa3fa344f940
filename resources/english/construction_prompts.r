resource 'STR#' (3, "Construction prompt labels") {
	{	/* array StringArray: 11 elements */
		/* [1] */
		"Point",
		/* [2] */
		"Line",
		/* [3] */
		"Circle",
		/* [4] */
		"Distance",
		/* [5] */
		"Angle",
		/* [6] */
		"Radius",
		/* [7] */
		"Center",
		/* [8] */
		"Curve",
		/* [9] */
		"Entity",
		/* [10] */
		"Some of the selected solids were not made by a geometry operation of this part and cannot be made again from it. Delete them anyway?",
		/* [11] */
		"Out of range"
	}
};

# The parameterisation of a curve fitted through points (pop-up 10 of the connect-points window
# 99): the entry less one is the kind the fitting takes, 0 chord length, 1 uniform, 2 the square
# root of the chord length.
resource 'MENU' (300, "Curve parameterisation") {
	300,
	textMenuProc,
	allEnabled,
	enabled,
	"Parameters",
	{	/* array: 3 elements */
		/* [1] */
		"Chord Length", noIcon, noKey, noMark, plain,
		/* [2] */
		"Uniform", noIcon, noKey, noMark, plain,
		/* [3] */
		"Centripetal", noIcon, noKey, noMark, plain
	}
};
