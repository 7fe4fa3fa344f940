# The actions palette (window 2): sixteen picture switches, one below the other, each showing
# or hiding the palette or window it stands for.
resource 'DLOG' (14000, "Actions") {
	{40, 600, 380, 630},
	plainDBox,
	invisible,
	noGoAway,
	0x0,
	14000,
	"Actions",
	alertPositionMainScreen
};

resource 'DITL' (14000, "Actions") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{10, 5, 30, 25},
		UserItem {
			enabled
		},
		/* [2] */
		{30, 5, 50, 25},
		UserItem {
			enabled
		},
		/* [3] */
		{50, 5, 70, 25},
		UserItem {
			enabled
		},
		/* [4] */
		{70, 5, 90, 25},
		UserItem {
			enabled
		},
		/* [5] */
		{90, 5, 110, 25},
		UserItem {
			enabled
		},
		/* [6] */
		{110, 5, 130, 25},
		UserItem {
			enabled
		},
		/* [7] */
		{130, 5, 150, 25},
		UserItem {
			enabled
		},
		/* [8] */
		{150, 5, 170, 25},
		UserItem {
			enabled
		},
		/* [9] */
		{170, 5, 190, 25},
		UserItem {
			enabled
		},
		/* [10] */
		{190, 5, 210, 25},
		UserItem {
			enabled
		},
		/* [11] */
		{210, 5, 230, 25},
		UserItem {
			enabled
		},
		/* [12] */
		{230, 5, 250, 25},
		UserItem {
			enabled
		},
		/* [13] */
		{250, 5, 270, 25},
		UserItem {
			enabled
		},
		/* [14] */
		{270, 5, 290, 25},
		UserItem {
			enabled
		},
		/* [15] */
		{290, 5, 310, 25},
		UserItem {
			enabled
		},
		/* [16] */
		{310, 5, 330, 25},
		UserItem {
			enabled
		}
	}
};
