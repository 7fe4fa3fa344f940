resource 'STR#' (160, "Hole segment titles") {
	{	/* array StringArray: 9 elements */
		/* [1] */
		"Segment %d: taper %.2f deg",
		/* [2] */
		"Segment %d: thread %.0f TPI",
		/* [3] */
		"Segment %d: thread pitch %.2f mm",
		/* [4] */
		"Segment %d: drilled dia %.4f in",
		/* [5] */
		"Segment %d: drilled dia %.3f mm",
		/* [6] */
		"Segment %d: spot face dia %.4f in",
		/* [7] */
		"Segment %d: spot face dia %.3f mm",
		/* [8] */
		"Segment %d: counterbore dia %.4f in",
		/* [9] */
		"Segment %d: counterbore dia %.3f mm"
	}
};

resource 'MENU' (63, "Hole segments") {
	63,
	textMenuProc,
	allEnabled,
	enabled,
	"Segment",
	{	/* array: 0 elements */
	}
};
