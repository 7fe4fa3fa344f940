# The shape spreadsheet's row-type palette pictures (window 84, items 1 to 7: line, chamfer,
# fillet, clockwise arc, counter-clockwise arc, closing row, macro row), 26 x 22, and the same
# pressed 100 above, drawn by spread_types/make_spread_type_images.py.
resource 'PICT' (2030) {
	"spread_types/t2030.png"
};

resource 'PICT' (2031) {
	"spread_types/t2031.png"
};

resource 'PICT' (2032) {
	"spread_types/t2032.png"
};

resource 'PICT' (2033) {
	"spread_types/t2033.png"
};

resource 'PICT' (2034) {
	"spread_types/t2034.png"
};

resource 'PICT' (2035) {
	"spread_types/t2035.png"
};

resource 'PICT' (2036) {
	"spread_types/t2036.png"
};

resource 'PICT' (2130) {
	"spread_types/t2130.png"
};

resource 'PICT' (2131) {
	"spread_types/t2131.png"
};

resource 'PICT' (2132) {
	"spread_types/t2132.png"
};

resource 'PICT' (2133) {
	"spread_types/t2133.png"
};

resource 'PICT' (2134) {
	"spread_types/t2134.png"
};

resource 'PICT' (2135) {
	"spread_types/t2135.png"
};

resource 'PICT' (2136) {
	"spread_types/t2136.png"
};
