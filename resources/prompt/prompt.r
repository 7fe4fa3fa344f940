resource 'STR ' (0) {
	"Choose a command or select geometry."
};

resource 'STR ' (1) {
	"Pick the entities to work on."
};

resource 'fntr' (21) {
	0,
	10
};

resource 'fntr' (22) {
	0,
	9
};

// The palette fonts of the tile lists: 5 the tool position digits, 26 the tile numbers, 27 the
// operation's tool number, 28 the tool tile text, 29 the process tile's "T".
resource 'fntr' (5) {
	0,
	9
};

resource 'fntr' (26) {
	0,
	10
};

resource 'fntr' (27) {
	0,
	9
};

resource 'fntr' (28) {
	0,
	9
};

resource 'fntr' (29) {
	0,
	9
};

// The blend dialog: 8 the font of its edit text, 20 that of its Apply button.
resource 'fntr' (8) {
	0,
	10
};

resource 'fntr' (20) {
	0,
	12
};

# Alert balloons of refused entries: -105 a number field that got a letter.
resource 'STR ' (-105) {
	"This field takes a number: type one in."
};

// The Variable Walker's edit text (window 86).
resource 'fntr' (9) {
	0,
	10
};

// The construction prompt (window 11): 11 the font of its edit fields, 17 the font of its
// entry labels.
resource 'fntr' (11) {
	0,
	10
};

resource 'fntr' (17) {
	0,
	9
};

// The printed NC program (30) and the workgroup geometry list, window 53 (14): fixed-width
// text, so that the columns of a program line stay under each other.
resource 'fntr' (30) {
	22,
	10
};

resource 'fntr' (14) {
	22,
	10
};

// The keyboard shortcut reference's texts, legend and printed sheet.
resource 'fntr' (4) {
	0,
	10
};

// The balloon of the CAM palette's mill utility tile on a mill-turn machine.
resource 'STR ' (29450) {
	"Drag this tile onto a process slot to add a lathe utility process there for the slot's tool; its dialog opens for the action and its values."
};
