# The CAM palette's pictures (window 13): the Do-It faces 51 and 52 (also the
# reorder button), the mill tiles 53 to 57, the solid-mode buttons 205 to 208, the
# lathe tiles 29450 and 29453 to 29457, the mill and lathe switch 29458 and 29459,
# the lathe solid-mode face 29460, each with its pressed form (id + 100) but for 55
# and 56, whose pressed numbers are the tile lists' drag arrows. The
# images are drawn by campal/make_campal_images.py.
resource 'PICT' (51) {
	"campal/p51.png"
};

resource 'PICT' (151) {
	"campal/p151.png"
};

resource 'PICT' (52) {
	"campal/p52.png"
};

resource 'PICT' (152) {
	"campal/p152.png"
};

resource 'PICT' (53) {
	"campal/p53.png"
};

resource 'PICT' (153) {
	"campal/p153.png"
};

resource 'PICT' (54) {
	"campal/p54.png"
};

resource 'PICT' (154) {
	"campal/p154.png"
};

resource 'PICT' (55) {
	"campal/p55.png"
};

resource 'PICT' (56) {
	"campal/p56.png"
};

resource 'PICT' (57) {
	"campal/p57.png"
};

resource 'PICT' (157) {
	"campal/p157.png"
};

resource 'PICT' (205) {
	"campal/p205.png"
};

resource 'PICT' (305) {
	"campal/p305.png"
};

resource 'PICT' (206) {
	"campal/p206.png"
};

resource 'PICT' (306) {
	"campal/p306.png"
};

resource 'PICT' (207) {
	"campal/p207.png"
};

resource 'PICT' (307) {
	"campal/p307.png"
};

resource 'PICT' (208) {
	"campal/p208.png"
};

resource 'PICT' (308) {
	"campal/p308.png"
};

resource 'PICT' (29450) {
	"campal/p29450.png"
};

resource 'PICT' (29550) {
	"campal/p29550.png"
};

resource 'PICT' (29453) {
	"campal/p29453.png"
};

resource 'PICT' (29553) {
	"campal/p29553.png"
};

resource 'PICT' (29454) {
	"campal/p29454.png"
};

resource 'PICT' (29554) {
	"campal/p29554.png"
};

resource 'PICT' (29455) {
	"campal/p29455.png"
};

resource 'PICT' (29555) {
	"campal/p29555.png"
};

resource 'PICT' (29456) {
	"campal/p29456.png"
};

resource 'PICT' (29556) {
	"campal/p29556.png"
};

resource 'PICT' (29457) {
	"campal/p29457.png"
};

resource 'PICT' (29557) {
	"campal/p29557.png"
};

resource 'PICT' (29458) {
	"campal/p29458.png"
};

resource 'PICT' (29558) {
	"campal/p29558.png"
};

resource 'PICT' (29459) {
	"campal/p29459.png"
};

resource 'PICT' (29559) {
	"campal/p29559.png"
};

resource 'PICT' (29460) {
	"campal/p29460.png"
};

resource 'PICT' (29560) {
	"campal/p29560.png"
};

