# The edges-to-geometry dialog (window slot 114): part geometry of the listed solid edges and of
# the selected profiler paths. Items: 1 the button that converts, 2 the tolerance, 3 its label.
resource 'DLOG' (15005, "Edges to Geometry") {
	{60, 60, 160, 330},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15005,
	"Edges to Geometry",
	alertPositionMainScreen
};

resource 'DITL' (15005, "Edges to Geometry") {
	{	/* array DITLarray: 3 elements */
		/* [1] */
		{60, 160, 80, 250},
		Button {
			enabled,
			"Convert"
		},
		/* [2] */
		{20, 130, 36, 220},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{20, 20, 36, 124},
		StaticText {
			disabled,
			"Tolerance"
		}
	}
};
