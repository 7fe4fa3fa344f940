# The Solid Modeling palette (window 105): 1 the creation palette and 2 the advanced palette
# (switches), 3 slice, 4 substitute, 5 swap, 6 union, 7 difference, 8 intersection, 9 lumps.
resource 'DLOG' (15000, "Solid Modeling") {
	{60, 60, 104, 406},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	15000,
	"Solid Modeling",
	alertPositionMainScreen
};

resource 'DITL' (15000, "Solid Modeling") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{4, 4, 40, 40},
		UserItem {
			enabled
		},
		/* [2] */
		{4, 42, 40, 78},
		UserItem {
			enabled
		},
		/* [3] */
		{4, 80, 40, 116},
		UserItem {
			enabled
		},
		/* [4] */
		{4, 118, 40, 154},
		UserItem {
			enabled
		},
		/* [5] */
		{4, 156, 40, 192},
		UserItem {
			enabled
		},
		/* [6] */
		{4, 194, 40, 230},
		UserItem {
			enabled
		},
		/* [7] */
		{4, 232, 40, 268},
		UserItem {
			enabled
		},
		/* [8] */
		{4, 270, 40, 306},
		UserItem {
			enabled
		},
		/* [9] */
		{4, 308, 40, 344},
		UserItem {
			enabled
		}
	}
};

# The solid creation palette (window 106): switches opening 1 sphere, 2 block, 3 extrude,
# 4 revolve, 5 loft, 6 sweep and 9 solid-from-sheets; 7 and 8 are spare.
resource 'DLOG' (15001, "Create Solid") {
	{60, 60, 104, 406},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	15001,
	"Create Solid",
	alertPositionMainScreen
};

resource 'DITL' (15001, "Create Solid") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{4, 4, 40, 40},
		UserItem {
			enabled
		},
		/* [2] */
		{4, 42, 40, 78},
		UserItem {
			enabled
		},
		/* [3] */
		{4, 80, 40, 116},
		UserItem {
			enabled
		},
		/* [4] */
		{4, 118, 40, 154},
		UserItem {
			enabled
		},
		/* [5] */
		{4, 156, 40, 192},
		UserItem {
			enabled
		},
		/* [6] */
		{4, 194, 40, 230},
		UserItem {
			enabled
		},
		/* [7] */
		{4, 232, 40, 268},
		UserItem {
			enabled
		},
		/* [8] */
		{4, 270, 40, 306},
		UserItem {
			enabled
		},
		/* [9] */
		{4, 308, 40, 344},
		UserItem {
			enabled
		}
	}
};

# The Surface Modeling palette (window 116): 1 planar sheets, 2 sheet revolve, 3 sheet loft,
# 4 boundary surface, 5 sweep sheet, 6 faces to sheets, 7 trim or untrim, 8 stitch, 9 separate
# faces, 10 extend.
resource 'DLOG' (15011, "Surface Modeling") {
	{60, 60, 104, 444},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	15011,
	"Surface Modeling",
	alertPositionMainScreen
};

resource 'DITL' (15011, "Surface Modeling") {
	{	/* array DITLarray: 10 elements */
		/* [1] */
		{4, 4, 40, 40},
		UserItem {
			enabled
		},
		/* [2] */
		{4, 42, 40, 78},
		UserItem {
			enabled
		},
		/* [3] */
		{4, 80, 40, 116},
		UserItem {
			enabled
		},
		/* [4] */
		{4, 118, 40, 154},
		UserItem {
			enabled
		},
		/* [5] */
		{4, 156, 40, 192},
		UserItem {
			enabled
		},
		/* [6] */
		{4, 194, 40, 230},
		UserItem {
			enabled
		},
		/* [7] */
		{4, 232, 40, 268},
		UserItem {
			enabled
		},
		/* [8] */
		{4, 270, 40, 306},
		UserItem {
			enabled
		},
		/* [9] */
		{4, 308, 40, 344},
		UserItem {
			enabled
		},
		/* [10] */
		{4, 346, 40, 382},
		UserItem {
			enabled
		}
	}
};

# The Advanced Solid Modeling palette (window 152): 1 offset, 2 blend, 4 draft (switches),
# 3 unstitch (a push button; control-click: menu 334); 5 to 9 spare, disabled.
resource 'DLOG' (15027, "Advanced Solids") {
	{60, 60, 104, 406},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	15027,
	"Advanced Solid Modeling",
	alertPositionMainScreen
};

resource 'DITL' (15027, "Advanced Solids") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{4, 4, 40, 40},
		UserItem {
			enabled
		},
		/* [2] */
		{4, 42, 40, 78},
		UserItem {
			enabled
		},
		/* [3] */
		{4, 80, 40, 116},
		UserItem {
			enabled
		},
		/* [4] */
		{4, 118, 40, 154},
		UserItem {
			enabled
		},
		/* [5] */
		{4, 156, 40, 192},
		UserItem {
			enabled
		},
		/* [6] */
		{4, 194, 40, 230},
		UserItem {
			enabled
		},
		/* [7] */
		{4, 232, 40, 268},
		UserItem {
			enabled
		},
		/* [8] */
		{4, 270, 40, 306},
		UserItem {
			enabled
		},
		/* [9] */
		{4, 308, 40, 344},
		UserItem {
			enabled
		}
	}
};

# The sphere dialog (window 108): 1 Apply; centre 2, 5, 8 (labels 3, 6, 9; axis letters 4, 7,
# 10), radius 11 (label 12), 13 its unit, 14 a circle number that fills them (label 15).
resource 'DLOG' (15002, "Sphere") {
	{60, 60, 232, 330},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15002,
	"Sphere",
	alertPositionMainScreen
};

resource 'DITL' (15002, "Sphere") {
	{	/* array DITLarray: 15 elements */
		/* [1] */
		{140, 150, 162, 250},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 100, 26, 180},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{10, 10, 26, 96},
		StaticText {
			disabled,
			"Centre X"
		},
		/* [4] */
		{10, 186, 26, 206},
		StaticText {
			disabled,
			""
		},
		/* [5] */
		{34, 100, 50, 180},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{34, 10, 50, 96},
		StaticText {
			disabled,
			"Centre Y"
		},
		/* [7] */
		{34, 186, 50, 206},
		StaticText {
			disabled,
			""
		},
		/* [8] */
		{58, 100, 74, 180},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{58, 10, 74, 96},
		StaticText {
			disabled,
			"Centre Z"
		},
		/* [10] */
		{58, 186, 74, 206},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{82, 100, 98, 180},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{82, 10, 98, 96},
		StaticText {
			disabled,
			"Radius"
		},
		/* [13] */
		{82, 186, 98, 206},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{106, 100, 122, 180},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{106, 10, 122, 96},
		StaticText {
			disabled,
			"Circle #"
		}
	}
};

# The block dialog (window 118): 1 Apply; first corner 2, 8, 14 (labels 3, 9, 15; axis texts
# 4, 10, 16), second corner 5, 11, 17 (labels 6, 12, 18; texts 7, 13, 19); 20 and 21 headings;
# 22 the stock box of the work piece (disabled in a lathe part).
resource 'DLOG' (15013, "Block") {
	{60, 60, 228, 370},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15013,
	"Block",
	alertPositionMainScreen
};

resource 'DITL' (15013, "Block") {
	{	/* array DITLarray: 22 elements */
		/* [1] */
		{136, 180, 158, 280},
		UserItem {
			enabled
		},
		/* [2] */
		{30, 60, 46, 130},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{30, 10, 46, 56},
		StaticText {
			disabled,
			"X min"
		},
		/* [4] */
		{30, 134, 46, 150},
		StaticText {
			disabled,
			""
		},
		/* [5] */
		{30, 210, 46, 280},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{30, 160, 46, 206},
		StaticText {
			disabled,
			"X max"
		},
		/* [7] */
		{30, 284, 46, 300},
		StaticText {
			disabled,
			""
		},
		/* [8] */
		{54, 60, 70, 130},
		EditText {
			enabled,
			"0"
		},
		/* [9] */
		{54, 10, 70, 56},
		StaticText {
			disabled,
			"Y min"
		},
		/* [10] */
		{54, 134, 70, 150},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{54, 210, 70, 280},
		EditText {
			enabled,
			"0"
		},
		/* [12] */
		{54, 160, 70, 206},
		StaticText {
			disabled,
			"Y max"
		},
		/* [13] */
		{54, 284, 70, 300},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{78, 60, 94, 130},
		EditText {
			enabled,
			"0"
		},
		/* [15] */
		{78, 10, 94, 56},
		StaticText {
			disabled,
			"Z min"
		},
		/* [16] */
		{78, 134, 94, 150},
		StaticText {
			disabled,
			""
		},
		/* [17] */
		{78, 210, 94, 280},
		EditText {
			enabled,
			"0"
		},
		/* [18] */
		{78, 160, 94, 206},
		StaticText {
			disabled,
			"Z max"
		},
		/* [19] */
		{78, 284, 94, 300},
		StaticText {
			disabled,
			""
		},
		/* [20] */
		{8, 60, 24, 150},
		StaticText {
			disabled,
			"First corner"
		},
		/* [21] */
		{8, 210, 24, 300},
		StaticText {
			disabled,
			"Second corner"
		},
		/* [22] */
		{106, 10, 126, 140},
		Button {
			enabled,
			"Stock Box"
		}
	}
};

# The extrude dialog (window 109): 1 Apply; 2 the end (label 4), 5 the start (label 7), 3 and 6
# their axis texts; 11 draft on, 9 its angle (10 its unit), 8 a hidden option.
resource 'DLOG' (15006, "Extrude") {
	{60, 60, 220, 320},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15006,
	"Extrude",
	alertPositionMainScreen
};

resource 'DITL' (15006, "Extrude") {
	{	/* array DITLarray: 11 elements */
		/* [1] */
		{128, 150, 150, 250},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 100, 26, 180},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{10, 184, 26, 204},
		StaticText {
			disabled,
			""
		},
		/* [4] */
		{10, 10, 26, 96},
		StaticText {
			disabled,
			"To Z"
		},
		/* [5] */
		{34, 100, 50, 180},
		EditText {
			enabled,
			"0"
		},
		/* [6] */
		{34, 184, 50, 204},
		StaticText {
			disabled,
			""
		},
		/* [7] */
		{34, 10, 50, 96},
		StaticText {
			disabled,
			"From Z"
		},
		/* [8] */
		{82, 10, 100, 96},
		CheckBox {
			enabled,
			"Both sides"
		},
		/* [9] */
		{82, 100, 98, 180},
		EditText {
			enabled,
			"0"
		},
		/* [10] */
		{82, 184, 98, 240},
		StaticText {
			disabled,
			"degrees"
		},
		/* [11] */
		{60, 10, 78, 200},
		CheckBox {
			enabled,
			"Draft"
		}
	}
};

# The revolve dialog (window 110): 1 Apply; 2 and 3 the axis (X, Y); 4 the axis offset (label 5,
# takes picks); 6 a text; 7 the angle in degrees (label 8).
resource 'DLOG' (15007, "Revolve") {
	{60, 60, 204, 320},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15007,
	"Revolve",
	alertPositionMainScreen
};

resource 'DITL' (15007, "Revolve") {
	{	/* array DITLarray: 8 elements */
		/* [1] */
		{112, 150, 134, 250},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 10, 42, 42},
		UserItem {
			enabled
		},
		/* [3] */
		{10, 48, 42, 80},
		UserItem {
			enabled
		},
		/* [4] */
		{52, 100, 68, 180},
		EditText {
			enabled,
			"0"
		},
		/* [5] */
		{52, 10, 68, 96},
		StaticText {
			disabled,
			"Axis offset"
		},
		/* [6] */
		{12, 90, 40, 250},
		StaticText {
			disabled,
			"Turn about X or Y"
		},
		/* [7] */
		{76, 100, 92, 180},
		EditText {
			enabled,
			"360"
		},
		/* [8] */
		{76, 10, 92, 96},
		StaticText {
			disabled,
			"Angle"
		}
	}
};

# The loft dialog (window 125): 1 Apply, 2 closed.
resource 'DLOG' (15017, "Loft") {
	{60, 60, 132, 320},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15017,
	"Loft",
	alertPositionMainScreen
};

resource 'DITL' (15017, "Loft") {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{40, 150, 62, 250},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 10, 28, 200},
		CheckBox {
			enabled,
			"Closed loft"
		}
	}
};

# The solid-from-sheets dialog (window 107): 1 Apply; radios 2 cap, 3 extrude, 4 offset, 5 knit;
# 6 the extrude depth (label 7); 9 and 12 the offsets (labels 10, 13; texts 8, 11).
resource 'DLOG' (15003, "Sheets to Solid") {
	{60, 60, 252, 350},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15003,
	"Sheets to Solid",
	alertPositionMainScreen
};

resource 'DITL' (15003, "Sheets to Solid") {
	{	/* array DITLarray: 13 elements */
		/* [1] */
		{160, 150, 182, 250},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 10, 28, 120},
		RadioButton {
			enabled,
			"Cap"
		},
		/* [3] */
		{30, 10, 48, 120},
		RadioButton {
			enabled,
			"Extrude"
		},
		/* [4] */
		{50, 10, 68, 120},
		RadioButton {
			enabled,
			"Offset"
		},
		/* [5] */
		{70, 10, 88, 120},
		RadioButton {
			enabled,
			"Knit"
		},
		/* [6] */
		{30, 200, 46, 270},
		EditText {
			enabled,
			"0"
		},
		/* [7] */
		{30, 130, 46, 196},
		StaticText {
			disabled,
			"Depth"
		},
		/* [8] */
		{100, 10, 116, 120},
		StaticText {
			disabled,
			"Offset sides"
		},
		/* [9] */
		{100, 200, 116, 270},
		EditText {
			enabled,
			"0"
		},
		/* [10] */
		{100, 130, 116, 196},
		StaticText {
			disabled,
			"Inside"
		},
		/* [11] */
		{124, 10, 140, 120},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{124, 200, 140, 270},
		EditText {
			enabled,
			"0"
		},
		/* [13] */
		{124, 130, 140, 196},
		StaticText {
			disabled,
			"Outside"
		}
	}
};

# The solids message window (window 120): its one text shows the message.
resource 'DLOG' (15015, "Solids message") {
	{60, 60, 130, 360},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15015,
	"Solids",
	alertPositionMainScreen
};

resource 'DITL' (15015, "Solids message") {
	{	/* array DITLarray: 1 elements */
		/* [1] */
		{10, 10, 60, 290},
		StaticText {
			disabled,
			"^0"
		}
	}
};

# The Sheet Revolve dialog (window 117): 1 Apply; 2 and 3 the axis (X, Y, group 4); 4 the angle
# in degrees (label 5, takes picks); 6 a text; 7 the axis offset (label 8).
resource 'DLOG' (15012, "Sheet Revolve") {
	{60, 60, 204, 320},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15012,
	"Sheet Revolve",
	alertPositionMainScreen
};

resource 'DITL' (15012, "Sheet Revolve") {
	{	/* array DITLarray: 8 elements */
		/* [1] */
		{112, 150, 134, 250},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 10, 42, 42},
		UserItem {
			enabled
		},
		/* [3] */
		{10, 48, 42, 80},
		UserItem {
			enabled
		},
		/* [4] */
		{52, 100, 68, 180},
		EditText {
			enabled,
			"360"
		},
		/* [5] */
		{52, 10, 68, 96},
		StaticText {
			disabled,
			"Angle"
		},
		/* [6] */
		{12, 90, 40, 250},
		StaticText {
			disabled,
			"Turn about X or Y"
		},
		/* [7] */
		{76, 100, 92, 180},
		EditText {
			enabled,
			"0"
		},
		/* [8] */
		{76, 10, 92, 96},
		StaticText {
			disabled,
			"Axis offset"
		}
	}
};

# The Sheet Loft dialog (window 18): 1 Apply, 2 closed.
resource 'DLOG' (15022, "Sheet Loft") {
	{60, 60, 132, 320},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15022,
	"Sheet Loft",
	alertPositionMainScreen
};

resource 'DITL' (15022, "Sheet Loft") {
	{	/* array DITLarray: 2 elements */
		/* [1] */
		{40, 150, 62, 250},
		UserItem {
			enabled
		},
		/* [2] */
		{10, 10, 28, 200},
		CheckBox {
			enabled,
			"Closed loft"
		}
	}
};

# The Unstitch Options dialog (window 222): check boxes 1 to 5, the modeller's five split
# options in order; 6 their frame, 7 a heading.
resource 'DLOG' (15100, "Unstitch Options") {
	{60, 60, 212, 360},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15100,
	"Unstitch Options",
	alertPositionMainScreen
};

resource 'DITL' (15100, "Unstitch Options") {
	{	/* array DITLarray: 7 elements */
		/* [1] */
		{30, 20, 48, 280},
		CheckBox {
			enabled,
			"Separate every lump"
		},
		/* [2] */
		{52, 20, 70, 280},
		CheckBox {
			enabled,
			"Separate at shared edges"
		},
		/* [3] */
		{74, 40, 92, 280},
		CheckBox {
			enabled,
			"Keep edges between sheets"
		},
		/* [4] */
		{96, 20, 114, 280},
		CheckBox {
			enabled,
			"Merge coplanar faces"
		},
		/* [5] */
		{118, 20, 136, 280},
		CheckBox {
			enabled,
			"Check the pieces"
		},
		/* [6] */
		{22, 10, 144, 290},
		UserItem {
			enabled
		},
		/* [7] */
		{4, 10, 20, 290},
		StaticText {
			disabled,
			"Unstitch options"
		}
	}
};
