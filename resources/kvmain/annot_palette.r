# The annotation palette (window 172): ten picture switches, the text tool and the nine
# dimension tools, one below the other; at most one is on.
resource 'DLOG' (14003, "Annotations") {
	{60, 560, 268, 588},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	14003,
	"Annotations",
	alertPositionMainScreen
};

resource 'DITL' (14003, "Annotations") {
	{	/* array DITLarray: 10 elements */
		/* [1] */
		{4, 4, 24, 24},
		UserItem {
			enabled
		},
		/* [2] */
		{24, 4, 44, 24},
		UserItem {
			enabled
		},
		/* [3] */
		{44, 4, 64, 24},
		UserItem {
			enabled
		},
		/* [4] */
		{64, 4, 84, 24},
		UserItem {
			enabled
		},
		/* [5] */
		{84, 4, 104, 24},
		UserItem {
			enabled
		},
		/* [6] */
		{104, 4, 124, 24},
		UserItem {
			enabled
		},
		/* [7] */
		{124, 4, 144, 24},
		UserItem {
			enabled
		},
		/* [8] */
		{144, 4, 164, 24},
		UserItem {
			enabled
		},
		/* [9] */
		{164, 4, 184, 24},
		UserItem {
			enabled
		},
		/* [10] */
		{184, 4, 204, 24},
		UserItem {
			enabled
		}
	}
};

# The switches' faces (28100 + item) and their pressed forms (+ 100), drawn by
# annot/make_annot_images.py.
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

