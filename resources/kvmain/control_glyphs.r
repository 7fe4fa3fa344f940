# The check-box and radio-button glyphs of the program's control definition (start-up draws them
# into palette ports 43 to 46): check box off and on, radio button off and on. The images are
# drawn by resources/images/glyphs/make_glyph_images.py.
resource 'PICT' (2004) {
	"glyphs/check_off.png"
};

resource 'PICT' (2005) {
	"glyphs/check_on.png"
};

resource 'PICT' (2006) {
	"glyphs/radio_off.png"
};

resource 'PICT' (2007) {
	"glyphs/radio_on.png"
};
