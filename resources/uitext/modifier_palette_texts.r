resource 'TEXT' (142, "Modifier palette: shift") {
	"Shift"
};

resource 'TEXT' (143, "Modifier palette: command") {
	"Command"
};

resource 'TEXT' (144, "Modifier palette: option") {
	"Option"
};
