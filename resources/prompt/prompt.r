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
