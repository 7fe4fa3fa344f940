# The playback palette (window 17): the cut-part rendering's tape controls. Items 1 rewind,
# 2 stop, 3 single step, 4 the play switch, 5 the next operation, 6 the speed throttle, 7 the
# render counter, 8 the help area of the throttle's thumb, 9 the tool display mode, 10 the
# simulation display and 11 the render display mode.
resource 'DLOG' (23, "Playback") {
	{60, 60, 112, 286},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	23,
	"Cut Part Rendering",
	alertPositionMainScreen
};

resource 'DITL' (23, "Playback") {
	{	/* array DITLarray: 11 elements */
		/* [1] rewind */
		{8, 6, 28, 26},
		UserItem {
			enabled
		},
		/* [2] stop */
		{8, 28, 28, 48},
		UserItem {
			enabled
		},
		/* [3] single step */
		{8, 50, 28, 70},
		UserItem {
			enabled
		},
		/* [4] play switch */
		{8, 72, 28, 92},
		UserItem {
			enabled
		},
		/* [5] next operation */
		{8, 94, 28, 114},
		UserItem {
			enabled
		},
		/* [6] speed throttle */
		{8, 120, 24, 220},
		UserItem {
			enabled
		},
		/* [7] render counter */
		{30, 6, 46, 114},
		UserItem {
			disabled
		},
		/* [8] the throttle's thumb (help) */
		{24, 120, 30, 220},
		UserItem {
			disabled
		},
		/* [9] tool display mode */
		{30, 120, 46, 150},
		UserItem {
			enabled
		},
		/* [10] simulation display */
		{30, 154, 46, 184},
		UserItem {
			enabled
		},
		/* [11] render display mode */
		{30, 188, 46, 218},
		UserItem {
			enabled
		}
	}
};
