# The tile-list windows' background templates (10003; 10103 with tool position ids), which
# BuildTileListItems cuts into a top cap, a band per tile and a bottom cap, and the picture the
# main window shows without a part (998), the row pictures (the tile frame 10001, 10101 with
# tool position ids; the edge windows' frame 10004, 10104) and the lists' arrows (up 37, down
# 38, pressed 137 and 138; 41, 42, 141, 142 with tool position ids). The images are drawn by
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

resource 'PICT' (10001) {
	"tilelists/tile_frame.png"
};

resource 'PICT' (10101) {
	"tilelists/tile_frame_pos.png"
};

resource 'PICT' (10004) {
	"tilelists/edge_frame.png"
};

resource 'PICT' (10104) {
	"tilelists/edge_frame_pos.png"
};

resource 'PICT' (37) {
	"tilelists/arrow_up.png"
};

resource 'PICT' (38) {
	"tilelists/arrow_down.png"
};

resource 'PICT' (137) {
	"tilelists/arrow_up_pressed.png"
};

resource 'PICT' (138) {
	"tilelists/arrow_down_pressed.png"
};

resource 'PICT' (41) {
	"tilelists/arrow_up_pos.png"
};

resource 'PICT' (42) {
	"tilelists/arrow_down_pos.png"
};

resource 'PICT' (141) {
	"tilelists/arrow_up_pressed_pos.png"
};

resource 'PICT' (142) {
	"tilelists/arrow_down_pressed_pos.png"
};
