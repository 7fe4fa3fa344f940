# The build page of the hole wizard (window 181): 1 Next, 2 Cancel, 3 Finish, 4 Back, 5 the title,
# 6 the separator, 7 the page number; 8 makes the processes, 9 the operations (13 stands in its
# place while no process is selected); 11 and 12 the process and operation states, 14 and 15 what
# to do next; 10 a spare line.

resource 'DLOG' (16004, "Build holes") {
	{80, 80, 370, 456},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	16004,
	"Hole Wizard",
	noAutoCenter
};

resource 'DITL' (16004, "Build holes") {
	{	/* array DITLarray: 15 elements */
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
		{64, 20, 84, 180},
		Button {
			enabled,
			"Make Processes"
		},
		/* [9] */
		{150, 20, 170, 180},
		Button {
			enabled,
			"Make Operations"
		},
		/* [10] */
		{56, 196, 58, 366},
		UserItem {
			disabled
		},
		/* [11] */
		{64, 196, 100, 366},
		UserItem {
			disabled
		},
		/* [12] */
		{150, 196, 186, 366},
		UserItem {
			disabled
		},
		/* [13] */
		{150, 20, 170, 180},
		UserItem {
			disabled
		},
		/* [14] */
		{106, 20, 140, 366},
		UserItem {
			disabled
		},
		/* [15] */
		{192, 20, 226, 366},
		UserItem {
			disabled
		}
	}
};
