# The program's file dialogs: 6020 open and the folder chooser (window 20), 6021 the save of a
# new part (window 21), 6022 save as and save a copy (window 22). Items: 1 Open or Save (the
# default), 2 Cancel, 3 the folder pop-up (menu 6020), 4 the list of sub-folders and files,
# 5 and 6 the name label and field, 7 and 8 the filter label and pop-up (menu 6021), 9 the
# message of a folder that cannot be read, 10 to 13 the part pane (three texts and a note),
# 14 and 15 the two option checks, 16 the name field's frame.

resource 'DLOG' (6020, "Open") {
	{80, 120, 476, 588},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	6020,
	"Open",
	alertPositionMainScreen
};

resource 'DITL' (6020, "Open") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{364, 376, 384, 456},
		Button {
			enabled,
			"Open"
		},
		/* [2] */
		{364, 284, 384, 364},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{12, 12, 32, 456},
		UserItem {
			enabled
		},
		/* [4] */
		{42, 12, 262, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{278, 12, 294, 64},
		StaticText {
			disabled,
			"Name:"
		},
		/* [6] */
		{278, 70, 294, 452},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{310, 12, 326, 64},
		StaticText {
			disabled,
			"Type:"
		},
		/* [8] */
		{308, 70, 328, 456},
		UserItem {
			enabled
		},
		/* [9] */
		{336, 12, 352, 456},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{46, 312, 62, 456},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{66, 312, 82, 456},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{86, 312, 102, 456},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{106, 312, 154, 456},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{200, 312, 216, 456},
		CheckBox {
			enabled,
			"Option 1"
		},
		/* [15] */
		{222, 312, 238, 456},
		CheckBox {
			enabled,
			"Option 2"
		},
		/* [16] */
		{275, 67, 297, 455},
		UserItem {
			disabled
		}
	}
};

resource 'DLOG' (6021, "New Part") {
	{80, 120, 476, 588},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	6021,
	"New Part",
	alertPositionMainScreen
};

resource 'DITL' (6021, "New Part") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{364, 376, 384, 456},
		Button {
			enabled,
			"Save"
		},
		/* [2] */
		{364, 284, 384, 364},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{12, 12, 32, 456},
		UserItem {
			enabled
		},
		/* [4] */
		{42, 12, 262, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{278, 12, 294, 64},
		StaticText {
			disabled,
			"Name:"
		},
		/* [6] */
		{278, 70, 294, 452},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{310, 12, 326, 64},
		StaticText {
			disabled,
			"Type:"
		},
		/* [8] */
		{308, 70, 328, 456},
		UserItem {
			enabled
		},
		/* [9] */
		{336, 12, 352, 456},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{46, 312, 62, 456},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{66, 312, 82, 456},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{86, 312, 102, 456},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{106, 312, 154, 456},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{200, 312, 216, 456},
		CheckBox {
			enabled,
			"Option 1"
		},
		/* [15] */
		{222, 312, 238, 456},
		CheckBox {
			enabled,
			"Option 2"
		},
		/* [16] */
		{275, 67, 297, 455},
		UserItem {
			disabled
		}
	}
};

resource 'DLOG' (6022, "Save As") {
	{80, 120, 476, 588},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	6022,
	"Save As",
	alertPositionMainScreen
};

resource 'DITL' (6022, "Save As") {
	{	/* array DITLarray: 16 elements */
		/* [1] */
		{364, 376, 384, 456},
		Button {
			enabled,
			"Save"
		},
		/* [2] */
		{364, 284, 384, 364},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{12, 12, 32, 456},
		UserItem {
			enabled
		},
		/* [4] */
		{42, 12, 262, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{278, 12, 294, 64},
		StaticText {
			disabled,
			"Name:"
		},
		/* [6] */
		{278, 70, 294, 452},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{310, 12, 326, 64},
		StaticText {
			disabled,
			"Type:"
		},
		/* [8] */
		{308, 70, 328, 456},
		UserItem {
			enabled
		},
		/* [9] */
		{336, 12, 352, 456},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{46, 312, 62, 456},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{66, 312, 82, 456},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{86, 312, 102, 456},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{106, 312, 154, 456},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{200, 312, 216, 456},
		CheckBox {
			enabled,
			"Option 1"
		},
		/* [15] */
		{222, 312, 238, 456},
		CheckBox {
			enabled,
			"Option 2"
		},
		/* [16] */
		{275, 67, 297, 455},
		UserItem {
			disabled
		}
	}
};
