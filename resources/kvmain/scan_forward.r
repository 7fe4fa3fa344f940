# The scan-forward range of the playback (window slot 212): items 1 OK and 2 Close, 3 and 6 the
# first and the second operation number, 4 and 5 their labels.
resource 'DLOG' (418, "Scan Forward") {
	{80, 80, 200, 360},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	418,
	"Scan Forward",
	alertPositionMainScreen
};

resource 'DITL' (418, "Scan Forward") {
	{	/* array DITLarray: 6 elements */
		/* [1] */
		{84, 190, 104, 260},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{84, 100, 104, 170},
		Button {
			enabled,
			"Close"
		},
		/* [3] */
		{16, 150, 32, 220},
		EditText {
			enabled,
			"1"
		},
		/* [4] */
		{16, 20, 32, 144},
		StaticText {
			disabled,
			"First operation"
		},
		/* [5] */
		{48, 20, 64, 144},
		StaticText {
			disabled,
			"Last operation"
		},
		/* [6] */
		{48, 150, 64, 220},
		EditText {
			enabled,
			"1"
		}
	}
};
