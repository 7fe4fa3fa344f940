resource 'STR ' (0) {
	"Choose a command or select geometry."
};

resource 'STR ' (1) {
	"Pick the entities to work on."
};
