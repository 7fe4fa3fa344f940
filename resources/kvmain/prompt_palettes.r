# The prompt palettes: 131 below the geometry palette (windows 10 and 11), 132 below the CAM
# palette (window 13). Frameless; item 1 is the sentence (sized to it when shown), item 2 an empty
# text that takes the selection while the sentence cannot be edited.
resource 'DLOG' (131, "Geometry prompt") {
	{0, 0, 28, 180},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	131,
	"",
	noAutoCenter
};

resource 'DITL' (131, "Geometry prompt") {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{0, 0, 28, 180},
		StaticText {
			disabled,
			""
		},
		/* [2] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			""
		}
	}
};

resource 'DLOG' (132, "CAM prompt") {
	{0, 0, 28, 180},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	132,
	"",
	noAutoCenter
};

resource 'DITL' (132, "CAM prompt") {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{0, 0, 28, 180},
		StaticText {
			disabled,
			""
		},
		/* [2] */
		{0, 0, 0, 0},
		StaticText {
			disabled,
			""
		}
	}
};
