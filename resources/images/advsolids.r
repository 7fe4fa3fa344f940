# The Advanced Solid Modeling palette's pictures (window 152): items 1 to 9 as 30030 + item,
# pressed as 30130 + item. The images are drawn by advsolids/make_advsolids_images.py.
resource 'PICT' (30031) {
	"advsolids/p30031.png"
};

resource 'PICT' (30131) {
	"advsolids/p30131.png"
};

resource 'PICT' (30032) {
	"advsolids/p30032.png"
};

resource 'PICT' (30132) {
	"advsolids/p30132.png"
};

resource 'PICT' (30033) {
	"advsolids/p30033.png"
};

resource 'PICT' (30133) {
	"advsolids/p30133.png"
};

resource 'PICT' (30034) {
	"advsolids/p30034.png"
};

resource 'PICT' (30134) {
	"advsolids/p30134.png"
};

resource 'PICT' (30035) {
	"advsolids/p30035.png"
};

resource 'PICT' (30135) {
	"advsolids/p30135.png"
};

resource 'PICT' (30036) {
	"advsolids/p30036.png"
};

resource 'PICT' (30136) {
	"advsolids/p30136.png"
};

resource 'PICT' (30037) {
	"advsolids/p30037.png"
};

resource 'PICT' (30137) {
	"advsolids/p30137.png"
};

resource 'PICT' (30038) {
	"advsolids/p30038.png"
};

resource 'PICT' (30138) {
	"advsolids/p30138.png"
};

resource 'PICT' (30039) {
	"advsolids/p30039.png"
};

resource 'PICT' (30139) {
	"advsolids/p30139.png"
};

