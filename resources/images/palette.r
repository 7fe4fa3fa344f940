# The view palette's pictures (window 12): buttons 5001 to 5024 (normal, pressed, mask), the
# ball 5025 and its mask 5026, the drag handles 5027 to 5030, the backgrounds and the palette
# mask 5100 to 5102, the machine's own side and isometric buttons 5150 to 5157 and their
# backgrounds 5160 to 5163. The images are drawn by palette/make_palette_images.py.
resource 'PICT' (5001) {
	"palette/b0.png"
};

resource 'PICT' (5002) {
	"palette/b0p.png"
};

resource 'PICT' (5003) {
	"palette/b0m.png"
};

resource 'PICT' (5004) {
	"palette/b1.png"
};

resource 'PICT' (5005) {
	"palette/b1p.png"
};

resource 'PICT' (5006) {
	"palette/b1m.png"
};

resource 'PICT' (5007) {
	"palette/b2.png"
};

resource 'PICT' (5008) {
	"palette/b2p.png"
};

resource 'PICT' (5009) {
	"palette/b2m.png"
};

resource 'PICT' (5010) {
	"palette/b3.png"
};

resource 'PICT' (5011) {
	"palette/b3p.png"
};

resource 'PICT' (5012) {
	"palette/b3m.png"
};

resource 'PICT' (5013) {
	"palette/b4.png"
};

resource 'PICT' (5014) {
	"palette/b4p.png"
};

resource 'PICT' (5015) {
	"palette/b4m.png"
};

resource 'PICT' (5016) {
	"palette/b5.png"
};

resource 'PICT' (5017) {
	"palette/b5p.png"
};

resource 'PICT' (5018) {
	"palette/b5m.png"
};

resource 'PICT' (5019) {
	"palette/b6.png"
};

resource 'PICT' (5020) {
	"palette/b6p.png"
};

resource 'PICT' (5021) {
	"palette/b6m.png"
};

resource 'PICT' (5022) {
	"palette/b7.png"
};

resource 'PICT' (5023) {
	"palette/b7p.png"
};

resource 'PICT' (5024) {
	"palette/b7m.png"
};

resource 'PICT' (5025) {
	"palette/ball.png"
};

resource 'PICT' (5026) {
	"palette/ballm.png"
};

resource 'PICT' (5027) {
	"palette/handle5027.png"
};

resource 'PICT' (5028) {
	"palette/handle5028.png"
};

resource 'PICT' (5029) {
	"palette/handle5029.png"
};

resource 'PICT' (5030) {
	"palette/handle5030.png"
};

resource 'PICT' (5100) {
	"palette/back_none.png"
};

resource 'PICT' (5101) {
	"palette/back_part.png"
};

resource 'PICT' (5102) {
	"palette/palm.png"
};

resource 'PICT' (5150) {
	"palette/side_plain.png"
};

resource 'PICT' (5151) {
	"palette/side_plainp.png"
};

resource 'PICT' (5152) {
	"palette/iso_plain.png"
};

resource 'PICT' (5153) {
	"palette/iso_plainp.png"
};

resource 'PICT' (5154) {
	"palette/side_lathe.png"
};

resource 'PICT' (5155) {
	"palette/side_lathep.png"
};

resource 'PICT' (5156) {
	"palette/iso_lathe.png"
};

resource 'PICT' (5157) {
	"palette/iso_lathep.png"
};

resource 'PICT' (5160) {
	"palette/back_plain_none.png"
};

resource 'PICT' (5161) {
	"palette/back_plain_part.png"
};

resource 'PICT' (5162) {
	"palette/back_lathe_none.png"
};

resource 'PICT' (5163) {
	"palette/back_lathe_part.png"
};
