# The modifier-key palette (window 202): shift, command and option toggles with their key names,
# and the control toggle, in one row.
resource 'DLOG' (16020, "Modifier keys") {
	{60, 600, 88, 802},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	16020,
	"Modifier Keys",
	alertPositionMainScreen
};

resource 'DITL' (16020, "Modifier keys") {
	{	/* array DITLarray: 4 elements */
		/* [1] */
		{4, 4, 24, 60},
		UserItem {
			enabled
		},
		/* [2] */
		{4, 62, 24, 118},
		UserItem {
			enabled
		},
		/* [3] */
		{4, 120, 24, 176},
		UserItem {
			enabled
		},
		/* [4] */
		{4, 178, 24, 198},
		UserItem {
			enabled
		}
	}
};
