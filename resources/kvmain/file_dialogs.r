# The program's file dialogs: 6020 open and the folder chooser (window 20), 6021 the save of a
# new part (window 21), 6022 save as and save a copy (window 22). Items: 1 Open or Save (the
# default), 2 Cancel, 3 the folder pop-up (menu 6020), 4 the list of sub-folders and files,
# 5 and 6 the name label and field, 7 and 8 the filter label and pop-up (menu 6021), 9 the
# message of a folder that cannot be read, 10 to 13 the part pane (three texts and a note),
# 14 and 15 the two option checks, 16 the name field's frame.

resource 'DLOG' (6020, "Open") {
	{80, 120, 496, 588},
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
		{384, 376, 404, 456},
		Button {
			enabled,
			"Open"
		},
		/* [2] */
		{384, 284, 404, 364},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{32, 12, 52, 456},
		UserItem {
			enabled
		},
		/* [4] */
		{62, 12, 282, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{298, 12, 314, 64},
		StaticText {
			disabled,
			"Name:"
		},
		/* [6] */
		{298, 70, 314, 452},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{330, 12, 346, 64},
		StaticText {
			disabled,
			"Type:"
		},
		/* [8] */
		{328, 70, 348, 456},
		UserItem {
			enabled
		},
		/* [9] */
		{356, 12, 372, 456},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{66, 312, 82, 456},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{86, 312, 102, 456},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{106, 312, 122, 456},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{126, 312, 174, 456},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{220, 312, 236, 456},
		CheckBox {
			enabled,
			"Option 1"
		},
		/* [15] */
		{242, 312, 258, 456},
		CheckBox {
			enabled,
			"Option 2"
		},
		/* [16] */
		{295, 67, 317, 455},
		UserItem {
			disabled
		}
	}
};

resource 'DLOG' (6021, "New Part") {
	{80, 120, 496, 588},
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
		{384, 376, 404, 456},
		Button {
			enabled,
			"Save"
		},
		/* [2] */
		{384, 284, 404, 364},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{32, 12, 52, 456},
		UserItem {
			enabled
		},
		/* [4] */
		{62, 12, 282, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{298, 12, 314, 64},
		StaticText {
			disabled,
			"Name:"
		},
		/* [6] */
		{298, 70, 314, 452},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{330, 12, 346, 64},
		StaticText {
			disabled,
			"Type:"
		},
		/* [8] */
		{328, 70, 348, 456},
		UserItem {
			enabled
		},
		/* [9] */
		{356, 12, 372, 456},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{66, 312, 82, 456},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{86, 312, 102, 456},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{106, 312, 122, 456},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{126, 312, 174, 456},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{220, 312, 236, 456},
		CheckBox {
			enabled,
			"Option 1"
		},
		/* [15] */
		{242, 312, 258, 456},
		CheckBox {
			enabled,
			"Option 2"
		},
		/* [16] */
		{295, 67, 317, 455},
		UserItem {
			disabled
		}
	}
};

resource 'DLOG' (6022, "Save As") {
	{80, 120, 496, 588},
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
		{384, 376, 404, 456},
		Button {
			enabled,
			"Save"
		},
		/* [2] */
		{384, 284, 404, 364},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{32, 12, 52, 456},
		UserItem {
			enabled
		},
		/* [4] */
		{62, 12, 282, 300},
		UserItem {
			enabled
		},
		/* [5] */
		{298, 12, 314, 64},
		StaticText {
			disabled,
			"Name:"
		},
		/* [6] */
		{298, 70, 314, 452},
		EditText {
			enabled,
			""
		},
		/* [7] */
		{330, 12, 346, 64},
		StaticText {
			disabled,
			"Type:"
		},
		/* [8] */
		{328, 70, 348, 456},
		UserItem {
			enabled
		},
		/* [9] */
		{356, 12, 372, 456},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{66, 312, 82, 456},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{86, 312, 102, 456},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{106, 312, 122, 456},
		StaticText {
			disabled,
			""
		},
		/* [13] */
		{126, 312, 174, 456},
		StaticText {
			disabled,
			""
		},
		/* [14] */
		{220, 312, 236, 456},
		CheckBox {
			enabled,
			"Option 1"
		},
		/* [15] */
		{242, 312, 258, 456},
		CheckBox {
			enabled,
			"Option 2"
		},
		/* [16] */
		{295, 67, 317, 455},
		UserItem {
			disabled
		}
	}
};
