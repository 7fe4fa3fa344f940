# The actions palette's pictures (window 2): the switches 1 to 14, 31550 (the
# synchronisation chart) and 31551 (the material data), each with its pressed form
# (id + 100). The images are drawn by actions/make_actions_images.py.
resource 'PICT' (1) {
	"actions/p1.png"
};

resource 'PICT' (101) {
	"actions/p101.png"
};

resource 'PICT' (2) {
	"actions/p2.png"
};

resource 'PICT' (102) {
	"actions/p102.png"
};

resource 'PICT' (3) {
	"actions/p3.png"
};

resource 'PICT' (103) {
	"actions/p103.png"
};

resource 'PICT' (4) {
	"actions/p4.png"
};

resource 'PICT' (104) {
	"actions/p104.png"
};

resource 'PICT' (5) {
	"actions/p5.png"
};

resource 'PICT' (105) {
	"actions/p105.png"
};

resource 'PICT' (6) {
	"actions/p6.png"
};

resource 'PICT' (106) {
	"actions/p106.png"
};

resource 'PICT' (7) {
	"actions/p7.png"
};

resource 'PICT' (107) {
	"actions/p107.png"
};

resource 'PICT' (8) {
	"actions/p8.png"
};

resource 'PICT' (108) {
	"actions/p108.png"
};

resource 'PICT' (9) {
	"actions/p9.png"
};

resource 'PICT' (109) {
	"actions/p109.png"
};

resource 'PICT' (10) {
	"actions/p10.png"
};

resource 'PICT' (110) {
	"actions/p110.png"
};

resource 'PICT' (11) {
	"actions/p11.png"
};

resource 'PICT' (111) {
	"actions/p111.png"
};

resource 'PICT' (12) {
	"actions/p12.png"
};

resource 'PICT' (112) {
	"actions/p112.png"
};

resource 'PICT' (13) {
	"actions/p13.png"
};

resource 'PICT' (113) {
	"actions/p113.png"
};

resource 'PICT' (14) {
	"actions/p14.png"
};

resource 'PICT' (114) {
	"actions/p114.png"
};

resource 'PICT' (31550) {
	"actions/p31550.png"
};

resource 'PICT' (31650) {
	"actions/p31650.png"
};

resource 'PICT' (31551) {
	"actions/p31551.png"
};

resource 'PICT' (31651) {
	"actions/p31651.png"
};

