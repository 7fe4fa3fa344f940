# Fonts plug-ins draw their texts in (font numbers 0 to 30 of the drawing calls; 0 takes 21).
# The numbers the program uses itself are in the files of their windows; these fill the rest
# with the system font at 12 pixels.
resource 'fntr' (0) {
	0,
	12
};

resource 'fntr' (1) {
	0,
	12
};

resource 'fntr' (2) {
	0,
	12
};

resource 'fntr' (6) {
	0,
	12
};

resource 'fntr' (7) {
	0,
	12
};

resource 'fntr' (10) {
	0,
	12
};

resource 'fntr' (12) {
	0,
	12
};

resource 'fntr' (13) {
	0,
	12
};

resource 'fntr' (18) {
	0,
	12
};

resource 'fntr' (23) {
	0,
	12
};

resource 'fntr' (25) {
	0,
	12
};
