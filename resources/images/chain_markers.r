# The chain markers' icons, marker slot n = 0 to 4: 7000 + n the icon, 7500 + n the mask. The
# images are drawn by chain_markers/make_chain_marker_icons.py.
resource 'PICT' (7000) {
	"chain_markers/icon_0.png"
};

resource 'PICT' (7500) {
	"chain_markers/mask_0.png"
};

resource 'PICT' (7001) {
	"chain_markers/icon_1.png"
};

resource 'PICT' (7501) {
	"chain_markers/mask_1.png"
};

resource 'PICT' (7002) {
	"chain_markers/icon_2.png"
};

resource 'PICT' (7502) {
	"chain_markers/mask_2.png"
};

resource 'PICT' (7003) {
	"chain_markers/icon_3.png"
};

resource 'PICT' (7503) {
	"chain_markers/mask_3.png"
};

resource 'PICT' (7004) {
	"chain_markers/icon_4.png"
};

resource 'PICT' (7504) {
	"chain_markers/mask_4.png"
};

