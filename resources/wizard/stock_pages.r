# The stock wizard's pages (windows 192 to 198): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the title,
# 6 the separator, 7 the page number on every page.

# Page 1 (window 192): 8 block, 9 cylinder, text-and-picture choices.
resource 'DLOG' (16100, "Stock shape") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16100,
	"Stock Wizard",
	noAutoCenter
};

resource 'DITL' (16100, "Stock shape") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{262, 140, 282, 210},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{262, 296, 282, 366},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{262, 218, 282, 288},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{262, 62, 282, 132},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 320},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 366},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 326, 38, 366},
		UserItem {
			disabled
		},
		/* [8] */
		{58, 40, 218, 178},
		UserItem {
			enabled
		},
		/* [9] */
		{58, 198, 218, 336},
		UserItem {
			enabled
		}
	}
};

# Page 2 of a block (window 193): 8 maximum X, 10 minimum X, 12 maximum Y, 14 minimum Y, each
# with its frame after it; 16 the bottom Z and 18 the top Z of work piece 1 (shown); 26 the picture.
resource 'DLOG' (16101, "Block stock") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16101,
	"Stock Wizard",
	noAutoCenter
};

resource 'DITL' (16101, "Block stock") {
	{	/* array DITLarray: 26 elements */
		/* [1] */
		{262, 140, 282, 210},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{262, 296, 282, 366},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{262, 218, 282, 288},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{262, 62, 282, 132},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 320},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 366},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 326, 38, 366},
		UserItem {
			disabled
		},
		/* [8] */
		{62, 110, 78, 186},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{60, 108, 80, 188},
		UserItem {
			disabled
		},
		/* [10] */
		{90, 110, 106, 186},
		EditText {
			enabled,
			"0"
		},
		/* [11] */
		{88, 108, 108, 188},
		UserItem {
			disabled
		},
		/* [12] */
		{128, 110, 144, 186},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{126, 108, 146, 188},
		UserItem {
			disabled
		},
		/* [14] */
		{156, 110, 172, 186},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{154, 108, 174, 188},
		UserItem {
			disabled
		},
		/* [16] */
		{194, 110, 210, 186},
		StaticText {
			disabled,
			"0"
		},
		/* [17] */
		{194, 10, 210, 106},
		StaticText {
			disabled,
			"Bottom Z"
		},
		/* [18] */
		{218, 110, 234, 186},
		StaticText {
			disabled,
			"0"
		},
		/* [19] */
		{218, 10, 234, 106},
		StaticText {
			disabled,
			"Top Z"
		},
		/* [20] */
		{62, 10, 78, 106},
		StaticText {
			disabled,
			"Maximum X"
		},
		/* [21] */
		{90, 10, 106, 106},
		StaticText {
			disabled,
			"Minimum X"
		},
		/* [22] */
		{128, 10, 144, 106},
		StaticText {
			disabled,
			"Maximum Y"
		},
		/* [23] */
		{156, 10, 172, 106},
		StaticText {
			disabled,
			"Minimum Y"
		},
		/* [24] */
		{112, 10, 128, 14},
		StaticText {
			disabled,
			""
		},
		/* [25] */
		{180, 10, 196, 14},
		StaticText {
			disabled,
			""
		},
		/* [26] */
		{58, 206, 246, 366},
		UserItem {
			disabled
		}
	}
};

# Page 2 of a cylinder (window 194): 8 the top Z and 10 the bottom Z (shown), 12 the radius, 18
# the centre X, 21 the centre Y (frames after them), 24 a note, 17 the picture.
resource 'DLOG' (16102, "Cylinder stock") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16102,
	"Stock Wizard",
	noAutoCenter
};

resource 'DITL' (16102, "Cylinder stock") {
	{	/* array DITLarray: 24 elements */
		/* [1] */
		{262, 140, 282, 210},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{262, 296, 282, 366},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{262, 218, 282, 288},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{262, 62, 282, 132},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 320},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 366},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 326, 38, 366},
		UserItem {
			disabled
		},
		/* [8] */
		{194, 110, 210, 186},
		StaticText {
			disabled,
			"0"
		},
		/* [9] */
		{194, 10, 210, 106},
		StaticText {
			disabled,
			"Top Z"
		},
		/* [10] */
		{218, 110, 234, 186},
		StaticText {
			disabled,
			"0"
		},
		/* [11] */
		{218, 10, 234, 106},
		StaticText {
			disabled,
			"Bottom Z"
		},
		/* [12] */
		{62, 110, 78, 186},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{60, 108, 80, 188},
		UserItem {
			disabled
		},
		/* [14] */
		{62, 10, 78, 106},
		StaticText {
			disabled,
			"Radius"
		},
		/* [15] */
		{90, 10, 106, 70},
		StaticText {
			disabled,
			"Centre"
		},
		/* [16] */
		{112, 10, 128, 14},
		StaticText {
			disabled,
			""
		},
		/* [17] */
		{58, 206, 246, 366},
		UserItem {
			disabled
		},
		/* [18] */
		{112, 110, 128, 186},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{110, 108, 130, 188},
		UserItem {
			disabled
		},
		/* [20] */
		{112, 30, 128, 90},
		StaticText {
			disabled,
			"X"
		},
		/* [21] */
		{140, 110, 156, 186},
		EditText {
			enabled,
			"0"
		},
		/* [22] */
		{138, 108, 158, 188},
		UserItem {
			disabled
		},
		/* [23] */
		{140, 30, 156, 90},
		StaticText {
			disabled,
			"Y"
		},
		/* [24] */
		{166, 10, 186, 196},
		StaticText {
			disabled,
			"Z comes from work piece 1."
		}
	}
};

# Page 3 (windows 195 and 196): 8 rectangular hole, 9 round hole.
resource 'DLOG' (16103, "Stock hole") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16103,
	"Stock Wizard",
	noAutoCenter
};

resource 'DITL' (16103, "Stock hole") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{262, 140, 282, 210},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{262, 296, 282, 366},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{262, 218, 282, 288},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{262, 62, 282, 132},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 320},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 366},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 326, 38, 366},
		UserItem {
			disabled
		},
		/* [8] */
		{58, 40, 218, 178},
		UserItem {
			enabled
		},
		/* [9] */
		{58, 198, 218, 336},
		UserItem {
			enabled
		}
	}
};

# Page 4, a rectangular hole (window 197): 8 maximum X, 11 minimum X, 14 maximum Y, 17 minimum
# Y; the hole bottom Z in 20 with its label 13 under a block, in 24 with its label 26 under a
# cylinder; 23 the picture.
resource 'DLOG' (16104, "Rectangular hole") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16104,
	"Stock Wizard",
	noAutoCenter
};

resource 'DITL' (16104, "Rectangular hole") {
	{	/* array DITLarray: 26 elements */
		/* [1] */
		{262, 140, 282, 210},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{262, 296, 282, 366},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{262, 218, 282, 288},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{262, 62, 282, 132},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 320},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 366},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 326, 38, 366},
		UserItem {
			disabled
		},
		/* [8] */
		{62, 110, 78, 186},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{60, 108, 80, 188},
		UserItem {
			disabled
		},
		/* [10] */
		{62, 10, 78, 106},
		StaticText {
			disabled,
			"Maximum X"
		},
		/* [11] */
		{90, 110, 106, 186},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{88, 108, 108, 188},
		UserItem {
			disabled
		},
		/* [13] */
		{194, 10, 210, 106},
		StaticText {
			disabled,
			"Hole bottom Z"
		},
		/* [14] */
		{128, 110, 144, 186},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{126, 108, 146, 188},
		UserItem {
			disabled
		},
		/* [16] */
		{128, 10, 144, 106},
		StaticText {
			disabled,
			"Maximum Y"
		},
		/* [17] */
		{156, 110, 172, 186},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{154, 108, 174, 188},
		UserItem {
			disabled
		},
		/* [19] */
		{156, 10, 172, 106},
		StaticText {
			disabled,
			"Minimum Y"
		},
		/* [20] */
		{194, 110, 210, 186},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{192, 108, 212, 188},
		UserItem {
			disabled
		},
		/* [22] */
		{90, 10, 106, 106},
		StaticText {
			disabled,
			"Minimum X"
		},
		/* [23] */
		{58, 206, 246, 366},
		UserItem {
			disabled
		},
		/* [24] */
		{222, 110, 238, 186},
		EditText {
			enabled,
			"0"
		},
		/* [25] */
		{220, 108, 240, 188},
		UserItem {
			disabled
		},
		/* [26] */
		{222, 10, 238, 106},
		StaticText {
			disabled,
			"Hole bottom Z"
		}
	}
};

# Page 4, a round hole (window 198): 8 the centre X, 11 the centre Y, 15 the hole bottom Z;
# the radius in 17 with its label 19 under a block, in 22 with its label 24 under a cylinder;
# 20 a note, 21 the picture.
resource 'DLOG' (16105, "Round hole") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16105,
	"Stock Wizard",
	noAutoCenter
};

resource 'DITL' (16105, "Round hole") {
	{	/* array DITLarray: 24 elements */
		/* [1] */
		{262, 140, 282, 210},
		Button {
			enabled,
			"Next >"
		},
		/* [2] */
		{262, 296, 282, 366},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{262, 218, 282, 288},
		Button {
			enabled,
			"Finish"
		},
		/* [4] */
		{262, 62, 282, 132},
		Button {
			enabled,
			"< Back"
		},
		/* [5] */
		{8, 10, 38, 320},
		UserItem {
			disabled
		},
		/* [6] */
		{46, 10, 48, 366},
		UserItem {
			disabled
		},
		/* [7] */
		{8, 326, 38, 366},
		UserItem {
			disabled
		},
		/* [8] */
		{62, 110, 78, 186},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{60, 108, 80, 188},
		UserItem {
			disabled
		},
		/* [10] */
		{62, 10, 78, 106},
		StaticText {
			disabled,
			"Centre X"
		},
		/* [11] */
		{90, 110, 106, 186},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{88, 108, 108, 188},
		UserItem {
			disabled
		},
		/* [13] */
		{90, 10, 106, 106},
		StaticText {
			disabled,
			"Centre Y"
		},
		/* [14] */
		{128, 10, 144, 106},
		StaticText {
			disabled,
			"Hole bottom Z"
		},
		/* [15] */
		{128, 110, 144, 186},
		EditText {
			enabled,
			"0"
		},
		/* [16] */
		{126, 108, 146, 188},
		UserItem {
			disabled
		},
		/* [17] */
		{156, 110, 172, 186},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{154, 108, 174, 188},
		UserItem {
			disabled
		},
		/* [19] */
		{156, 10, 172, 106},
		StaticText {
			disabled,
			"Radius"
		},
		/* [20] */
		{214, 10, 234, 196},
		StaticText {
			disabled,
			"The hole goes down from the stock top."
		},
		/* [21] */
		{58, 206, 246, 366},
		UserItem {
			disabled
		},
		/* [22] */
		{184, 110, 200, 186},
		EditText {
			enabled,
			"0"
		},
		/* [23] */
		{182, 108, 202, 188},
		UserItem {
			disabled
		},
		/* [24] */
		{184, 10, 200, 106},
		StaticText {
			disabled,
			"Radius"
		}
	}
};

# The pages' pictures (stock_pictures/, drawn by make_stock_pictures.py); a choice's look when
# chosen is its picture + 100.
resource 'PICT' (19200) {
	"stock_pictures/block.png"
};

resource 'PICT' (19201) {
	"stock_pictures/cylinder.png"
};

resource 'PICT' (19202) {
	"stock_pictures/block_limits.png"
};

resource 'PICT' (19203) {
	"stock_pictures/cylinder_limits.png"
};

resource 'PICT' (19204) {
	"stock_pictures/block_rect_hole.png"
};

resource 'PICT' (19205) {
	"stock_pictures/block_round_hole.png"
};

resource 'PICT' (19206) {
	"stock_pictures/cylinder_rect_hole.png"
};

resource 'PICT' (19207) {
	"stock_pictures/cylinder_round_hole.png"
};

resource 'PICT' (19208) {
	"stock_pictures/block_round_hole_limits.png"
};

resource 'PICT' (19209) {
	"stock_pictures/block_rect_hole_limits.png"
};

resource 'PICT' (19210) {
	"stock_pictures/cylinder_round_hole_limits.png"
};

resource 'PICT' (19211) {
	"stock_pictures/cylinder_rect_hole_limits.png"
};

resource 'PICT' (19300) {
	"stock_pictures/block_chosen.png"
};

resource 'PICT' (19301) {
	"stock_pictures/cylinder_chosen.png"
};

resource 'PICT' (19304) {
	"stock_pictures/block_rect_hole_chosen.png"
};

resource 'PICT' (19305) {
	"stock_pictures/block_round_hole_chosen.png"
};

resource 'PICT' (19306) {
	"stock_pictures/cylinder_rect_hole_chosen.png"
};

resource 'PICT' (19307) {
	"stock_pictures/cylinder_round_hole_chosen.png"
};
