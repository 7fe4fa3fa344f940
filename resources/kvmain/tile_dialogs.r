# The tile lists' find dialog (window 166) and move dialog (window 167). Their titles are texts
# 13 to 18 of the language file's 'STR#' 50 (find: tools, processes, operations; move: tools,
# processes, operations; "^0" is the tile number).
# Find: 1 the Find button, 2 a button kept hidden, 3 the number, 4 its label, 5 the mode pop-up
# (menu 501). Move: 1 the Move button, 2 the destination, 3 its label, 4 a note, 5 Move to End.
resource 'DLOG' (303, "Find Tile") {
	{80, 80, 178, 330},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	303,
	"Find",
	alertPositionMainScreen
};

resource 'DITL' (303, "Find Tile") {
	{	/* array DITLarray: 5 elements */
		/* [1] */
		{64, 160, 84, 236},
		Button {
			enabled,
			"Find"
		},
		/* [2] */
		{64, 74, 84, 150},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{36, 160, 52, 236},
		EditText {
			enabled,
			"1"
		},
		/* [4] */
		{36, 14, 52, 154},
		StaticText {
			disabled,
			"Number"
		},
		/* [5] */
		{10, 14, 28, 236},
		UserItem {
			enabled
		}
	}
};

resource 'DLOG' (304, "Move Tile") {
	{80, 80, 190, 330},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	304,
	"Move",
	alertPositionMainScreen
};

resource 'DITL' (304, "Move Tile") {
	{	/* array DITLarray: 5 elements */
		/* [1] */
		{76, 160, 96, 236},
		Button {
			enabled,
			"Move"
		},
		/* [2] */
		{12, 160, 28, 236},
		EditText {
			enabled,
			"1"
		},
		/* [3] */
		{12, 14, 28, 154},
		StaticText {
			disabled,
			"To place"
		},
		/* [4] */
		{38, 14, 68, 236},
		StaticText {
			disabled,
			"Or click a tile in the list to move it instead."
		},
		/* [5] */
		{76, 40, 96, 150},
		Button {
			enabled,
			"Move to End"
		}
	}
};
