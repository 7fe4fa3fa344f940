resource 'DLOG' (154, "IGES Globals") {
	{60, 60, 340, 480},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	154,
	"IGES Global Section",
	alertPositionMainScreen
};

resource 'DITL' (154, "IGES Globals") {
	{	/* array DITLarray: 19 elements */
		/* [1] */
		{250, 330, 270, 410},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{250, 240, 270, 320},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{12, 150, 28, 410},
		EditText {
			enabled,
			""
		},
		/* [4] */
		{12, 10, 28, 140},
		StaticText {
			disabled,
			"File name"
		},
		/* [5] */
		{30, 10, 32, 410},
		UserItem {
			disabled
		},
		/* [6] */
		{50, 150, 66, 410},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{50, 10, 66, 140},
		StaticText {
			disabled,
			"Author"
		},
		/* [8] */
		{68, 10, 70, 410},
		UserItem {
			disabled
		},
		/* [9] */
		{88, 150, 104, 410},
		EditText {
			enabled,
			""
		},
		/* [10] */
		{88, 10, 104, 140},
		StaticText {
			disabled,
			"Organisation"
		},
		/* [11] */
		{106, 10, 108, 410},
		UserItem {
			disabled
		},
		/* [12] */
		{126, 150, 142, 410},
		EditText {
			enabled,
			""
		},
		/* [13] */
		{126, 10, 142, 140},
		StaticText {
			disabled,
			"Sender's product"
		},
		/* [14] */
		{144, 10, 146, 410},
		UserItem {
			disabled
		},
		/* [15] */
		{164, 150, 180, 410},
		EditText {
			enabled,
			""
		},
		/* [16] */
		{164, 10, 180, 140},
		StaticText {
			disabled,
			"Receiver's product"
		},
		/* [17] */
		{182, 10, 184, 410},
		UserItem {
			disabled
		},
		/* [18] */
		{202, 150, 218, 410},
		EditText {
			enabled,
			""
		},
		/* [19] */
		{202, 10, 218, 140},
		StaticText {
			disabled,
			"Date and time"
		}
	}
};
