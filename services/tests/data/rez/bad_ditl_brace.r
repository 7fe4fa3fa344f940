resource 'DITL' (129) {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{10, 20, 30, 80},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		40, 20, 56, 200,
		StaticText {
			enabled,
			"Text"
		}
	}
};
