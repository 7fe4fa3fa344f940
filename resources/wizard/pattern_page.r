# The pattern page of the hole wizard (window 180): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the
# title, 6 the separator, 7 the page number; 8 to 15 the point constructions 1 to 8; 16 the part
# offset Z less the top Z; 17 a frame; 18 the clearance, 20 the top Z (19 and 21 their frames);
# 22 and 23 the pictures.

resource 'DLOG' (16003, "Hole pattern") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16003,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16003, "Hole pattern") {
	{	/* array DITLarray: 23 elements */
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
		{58, 10, 98, 50},
		Button {
			enabled,
			"Point"
		},
		/* [9] */
		{58, 58, 98, 98},
		Button {
			enabled,
			"Line"
		},
		/* [10] */
		{58, 106, 98, 146},
		Button {
			enabled,
			"Arc"
		},
		/* [11] */
		{58, 154, 98, 194},
		Button {
			enabled,
			"Grid"
		},
		/* [12] */
		{106, 10, 146, 50},
		Button {
			enabled,
			"Circle"
		},
		/* [13] */
		{106, 58, 146, 98},
		Button {
			enabled,
			"Rectangle"
		},
		/* [14] */
		{106, 106, 146, 146},
		Button {
			enabled,
			"Offset"
		},
		/* [15] */
		{106, 154, 146, 194},
		Button {
			enabled,
			"Mirror"
		},
		/* [16] */
		{168, 200, 184, 280},
		StaticText {
			disabled,
			"0"
		},
		/* [17] */
		{156, 10, 250, 196},
		UserItem {
			disabled
		},
		/* [18] */
		{168, 110, 184, 186},
		EditText {
			enabled,
			"0"
		},
		/* [19] */
		{166, 108, 186, 188},
		UserItem {
			disabled
		},
		/* [20] */
		{200, 110, 216, 186},
		EditText {
			enabled,
			"0"
		},
		/* [21] */
		{198, 108, 218, 188},
		UserItem {
			disabled
		},
		/* [22] */
		{58, 206, 150, 366},
		UserItem {
			disabled
		},
		/* [23] */
		{156, 290, 250, 366},
		UserItem {
			disabled
		}
	}
};
