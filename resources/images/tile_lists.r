# The tile-list windows' background templates (10003; 10103 with tool position ids), which
# BuildTileListItems cuts into a top cap, a band per tile and a bottom cap, and the picture the
# main window shows without a part (998). The images are drawn by
# tilelists/make_tile_list_images.py.
resource 'PICT' (10003) {
	"tilelists/tile_list_template.png"
};

resource 'PICT' (10103) {
	"tilelists/tile_list_template_pos.png"
};

resource 'PICT' (998) {
	"tilelists/no_part.png"
};
