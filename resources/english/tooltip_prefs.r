# The tooltip options dialog (window 151): 1 the hover delay in ticks, 2 its frame, 3 tooltips
# on, 4 the delay's label, 5 its unit, 6 show item numbers in the tips.
resource 'DLOG' (219, "Tooltips") {
	{80, 80, 184, 360},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	219,
	"Tooltips",
	alertPositionMainScreen
};

resource 'DITL' (219, "Tooltips") {
	{	/* array DITLarray: 6 elements */
		/* [1] */
		{44, 150, 60, 200},
		EditText {
			enabled,
			"6"
		},
		/* [2] */
		{41, 147, 63, 203},
		UserItem {
			disabled
		},
		/* [3] */
		{14, 12, 32, 260},
		CheckBox {
			enabled,
			"Show tooltips"
		},
		/* [4] */
		{44, 12, 60, 140},
		StaticText {
			disabled,
			"Delay"
		},
		/* [5] */
		{44, 210, 60, 260},
		StaticText {
			disabled,
			"ticks"
		},
		/* [6] */
		{72, 12, 90, 260},
		CheckBox {
			enabled,
			"Show item numbers"
		}
	}
};

# The modifier key names the help texts are written with; the key preference swaps the first
# for the third. The shortcut reference adds 7, the legend's symbol, 8, the third modifier, 11,
# the word after a modifier's name, 12 and 13, its title without and with the key preference,
# and 15, the key of the Edit category's extra line.
resource 'STR#' (60, "Key names") {
	{	/* array StringArray: 15 elements */
		/* [1] */
		"Ctrl",
		/* [2] */
		"Alt",
		/* [3] */
		"Command",
		/* [4] */
		"",
		/* [5] */
		"",
		/* [6] */
		"",
		/* [7] */
		"^",
		/* [8] */
		"Shift",
		/* [9] */
		"",
		/* [10] */
		"",
		/* [11] */
		"key",
		/* [12] */
		"Keyboard Shortcuts",
		/* [13] */
		"Keyboard Shortcuts (Command Keys)",
		/* [14] */
		"",
		/* [15] */
		"Space"
	}
};
