# The engraving window's pictures (window 96, dialog 63), drawn by
# engraving/make_engraving_pictures.py: 8011 to 8022 the writing pictures of the
# direction, alignment and line-order buttons and of the placement indicators (items 87 to 98),
# 8023 to 8034 the justification pictures items 20 to 22 take at run time, and 100 above each
# its pressed look.
resource 'PICT' (8011) {
	"engraving/indicator_8011.png"
};

resource 'PICT' (8012) {
	"engraving/indicator_8012.png"
};

resource 'PICT' (8013) {
	"engraving/indicator_8013.png"
};

resource 'PICT' (8014) {
	"engraving/indicator_8014.png"
};

resource 'PICT' (8015) {
	"engraving/indicator_8015.png"
};

resource 'PICT' (8016) {
	"engraving/indicator_8016.png"
};

resource 'PICT' (8017) {
	"engraving/indicator_8017.png"
};

resource 'PICT' (8018) {
	"engraving/indicator_8018.png"
};

resource 'PICT' (8019) {
	"engraving/indicator_8019.png"
};

resource 'PICT' (8020) {
	"engraving/indicator_8020.png"
};

resource 'PICT' (8021) {
	"engraving/indicator_8021.png"
};

resource 'PICT' (8022) {
	"engraving/indicator_8022.png"
};

resource 'PICT' (8023) {
	"engraving/justify_8023.png"
};

resource 'PICT' (8024) {
	"engraving/justify_8024.png"
};

resource 'PICT' (8025) {
	"engraving/justify_8025.png"
};

resource 'PICT' (8026) {
	"engraving/justify_8026.png"
};

resource 'PICT' (8027) {
	"engraving/justify_8027.png"
};

resource 'PICT' (8028) {
	"engraving/justify_8028.png"
};

resource 'PICT' (8029) {
	"engraving/justify_8029.png"
};

resource 'PICT' (8030) {
	"engraving/justify_8030.png"
};

resource 'PICT' (8031) {
	"engraving/justify_8031.png"
};

resource 'PICT' (8032) {
	"engraving/justify_8032.png"
};

resource 'PICT' (8033) {
	"engraving/justify_8033.png"
};

resource 'PICT' (8034) {
	"engraving/justify_8034.png"
};

resource 'PICT' (8111) {
	"engraving/pressed_8111.png"
};

resource 'PICT' (8112) {
	"engraving/pressed_8112.png"
};

resource 'PICT' (8113) {
	"engraving/pressed_8113.png"
};

resource 'PICT' (8114) {
	"engraving/pressed_8114.png"
};

resource 'PICT' (8115) {
	"engraving/pressed_8115.png"
};

resource 'PICT' (8116) {
	"engraving/pressed_8116.png"
};

resource 'PICT' (8117) {
	"engraving/pressed_8117.png"
};

resource 'PICT' (8118) {
	"engraving/pressed_8118.png"
};

resource 'PICT' (8119) {
	"engraving/pressed_8119.png"
};

resource 'PICT' (8120) {
	"engraving/pressed_8120.png"
};

resource 'PICT' (8121) {
	"engraving/pressed_8121.png"
};

resource 'PICT' (8122) {
	"engraving/pressed_8122.png"
};

resource 'PICT' (8123) {
	"engraving/pressed_8123.png"
};

resource 'PICT' (8124) {
	"engraving/pressed_8124.png"
};

resource 'PICT' (8125) {
	"engraving/pressed_8125.png"
};

resource 'PICT' (8126) {
	"engraving/pressed_8126.png"
};

resource 'PICT' (8127) {
	"engraving/pressed_8127.png"
};

resource 'PICT' (8128) {
	"engraving/pressed_8128.png"
};

resource 'PICT' (8129) {
	"engraving/pressed_8129.png"
};

resource 'PICT' (8130) {
	"engraving/pressed_8130.png"
};

resource 'PICT' (8131) {
	"engraving/pressed_8131.png"
};

resource 'PICT' (8132) {
	"engraving/pressed_8132.png"
};

resource 'PICT' (8133) {
	"engraving/pressed_8133.png"
};

resource 'PICT' (8134) {
	"engraving/pressed_8134.png"
};

# The anchor grids: 8035 an anchor button, 8135 the chosen one; 8041 to 8046 the pictures of
# items 54, 55, 56, 84, 85 and 86 beside their buttons.
resource 'PICT' (8035) {
	"engraving/anchor_8035.png"
};

resource 'PICT' (8135) {
	"engraving/pressed_8135.png"
};

resource 'PICT' (8041) {
	"engraving/grid_8041.png"
};

resource 'PICT' (8042) {
	"engraving/grid_8042.png"
};

resource 'PICT' (8043) {
	"engraving/grid_8043.png"
};

resource 'PICT' (8044) {
	"engraving/grid_8044.png"
};

resource 'PICT' (8045) {
	"engraving/grid_8045.png"
};

resource 'PICT' (8046) {
	"engraving/grid_8046.png"
};
