# The help pictures of the helix entry palette (window 63, item 38), drawn by
# entry_help/make_entry_help_images.py.

resource 'PICT' (3199) {
	"entry_help/3199.png"
};

resource 'PICT' (3200) {
	"entry_help/3200.png"
};

resource 'PICT' (3201) {
	"entry_help/3201.png"
};

resource 'PICT' (3202) {
	"entry_help/3202.png"
};

resource 'PICT' (3203) {
	"entry_help/3203.png"
};

resource 'PICT' (3204) {
	"entry_help/3204.png"
};

resource 'PICT' (3205) {
	"entry_help/3205.png"
};
