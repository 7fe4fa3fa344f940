# The hole wizard's fonts: 31 the labels of the kind buttons, 32 and 33 the pages' notes and
# their headings, 34 the page titles.
resource 'fntr' (31) {
	0,
	10
};

resource 'fntr' (32) {
	0,
	9
};

resource 'fntr' (33) {
	0,
	10
};

resource 'fntr' (34) {
	0,
	12
};
