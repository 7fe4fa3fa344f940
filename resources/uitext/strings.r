resource 'TEXT' (33, "Operation tile menu") {
	"Operation Modifiers..."
};

resource 'TEXT' (516, "Process menu") {
	"Process Manager..."
};

resource 'TEXT' (1030, "Process browser root button help") {
	"Bring up directory selection to dialog to choose the process root directory."
};
