# The select-by-body-id dialog (window 372): 1 the Select or Deselect button (text 22 or 23 of
# 'STR#' 5), 2 the body id, 3 the id's frame.
resource 'DLOG' (221, "Body ID") {
	{120, 120, 196, 340},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	221,
	"Body ID",
	alertPositionMainScreen
};

resource 'DITL' (221, "Body ID") {
	{	/* array DITLarray: 3 elements */
		/* [1] */
		{44, 130, 64, 206},
		Button {
			enabled,
			"Select"
		},
		/* [2] */
		{14, 18, 30, 206},
		EditText {
			enabled,
			"0"
		},
		/* [3] */
		{11, 15, 33, 209},
		UserItem {
			disabled
		}
	}
};
