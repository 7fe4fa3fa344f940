# The annotation palette's switches (window 172): the faces 28101 to 28110 (28100 + item) and
# their pressed forms (+ 100), drawn by annot/make_annot_images.py.
resource 'PICT' (28101) {
	"annot/a28101.png"
};

resource 'PICT' (28201) {
	"annot/a28201.png"
};

resource 'PICT' (28102) {
	"annot/a28102.png"
};

resource 'PICT' (28202) {
	"annot/a28202.png"
};

resource 'PICT' (28103) {
	"annot/a28103.png"
};

resource 'PICT' (28203) {
	"annot/a28203.png"
};

resource 'PICT' (28104) {
	"annot/a28104.png"
};

resource 'PICT' (28204) {
	"annot/a28204.png"
};

resource 'PICT' (28105) {
	"annot/a28105.png"
};

resource 'PICT' (28205) {
	"annot/a28205.png"
};

resource 'PICT' (28106) {
	"annot/a28106.png"
};

resource 'PICT' (28206) {
	"annot/a28206.png"
};

resource 'PICT' (28107) {
	"annot/a28107.png"
};

resource 'PICT' (28207) {
	"annot/a28207.png"
};

resource 'PICT' (28108) {
	"annot/a28108.png"
};

resource 'PICT' (28208) {
	"annot/a28208.png"
};

resource 'PICT' (28109) {
	"annot/a28109.png"
};

resource 'PICT' (28209) {
	"annot/a28209.png"
};

resource 'PICT' (28110) {
	"annot/a28110.png"
};

resource 'PICT' (28210) {
	"annot/a28210.png"
};

