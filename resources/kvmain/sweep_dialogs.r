# The sweep dialogs: the sheet sweep (window slot 111, dialog 15008) and the solid sweep (126,
# 15018), one layout. Items: 1 Sweep, 2 the ease value (frame 3, label 4), 5 and 6 the sources of
# the first- and second-rail markers, 7-9 the section frame (label 10), 11-13 the second rail's
# effect (label 14), 15 and 16 linear or smooth between sections (label 20), 17-19 the smooth
# kind, 21 the tolerance (frame 22, label 23), 24 mitred rail corners.
resource 'DLOG' (15008, "Sweep Sheet") {
	{60, 60, 354, 430},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15008,
	"Sweep Sheet",
	alertPositionMainScreen
};

resource 'DITL' (15008, "Sweep Sheet") {
	{	/* array DITLarray: 24 elements */
		/* [1] */
		{262, 250, 284, 350},
		UserItem {
			enabled
		},
		/* [2] */
		{230, 250, 246, 330},
		EditText {
			enabled,
			"0.1"
		},
		/* [3] */
		{228, 248, 248, 332},
		UserItem {
			disabled
		},
		/* [4] */
		{230, 196, 246, 246},
		StaticText {
			disabled,
			"Ease"
		},
		/* [5] */
		{10, 20, 50, 60},
		UserItem {
			enabled
		},
		/* [6] */
		{10, 70, 50, 110},
		UserItem {
			enabled
		},
		/* [7] */
		{80, 20, 96, 160},
		RadioButton {
			enabled,
			"Fixed"
		},
		/* [8] */
		{100, 20, 116, 160},
		RadioButton {
			enabled,
			"Level"
		},
		/* [9] */
		{120, 20, 136, 160},
		RadioButton {
			enabled,
			"Follow rail"
		},
		/* [10] */
		{60, 20, 76, 160},
		StaticText {
			disabled,
			"Section frame"
		},
		/* [11] */
		{80, 180, 96, 350},
		RadioButton {
			enabled,
			"Keep size"
		},
		/* [12] */
		{100, 180, 116, 350},
		RadioButton {
			enabled,
			"Stretch across"
		},
		/* [13] */
		{120, 180, 136, 350},
		RadioButton {
			enabled,
			"Scale between rails"
		},
		/* [14] */
		{60, 180, 76, 350},
		StaticText {
			disabled,
			"Second rail"
		},
		/* [15] */
		{160, 20, 176, 160},
		RadioButton {
			enabled,
			"Linear"
		},
		/* [16] */
		{180, 20, 196, 160},
		RadioButton {
			enabled,
			"Smooth"
		},
		/* [17] */
		{160, 180, 176, 350},
		RadioButton {
			enabled,
			"Through sections"
		},
		/* [18] */
		{180, 180, 196, 350},
		RadioButton {
			enabled,
			"Flat ends"
		},
		/* [19] */
		{200, 180, 216, 350},
		RadioButton {
			enabled,
			"Eased"
		},
		/* [20] */
		{140, 20, 156, 160},
		StaticText {
			disabled,
			"Between sections"
		},
		/* [21] */
		{230, 110, 246, 190},
		EditText {
			enabled,
			"0.1"
		},
		/* [22] */
		{228, 108, 248, 192},
		UserItem {
			disabled
		},
		/* [23] */
		{230, 20, 246, 104},
		StaticText {
			disabled,
			"Tolerance"
		},
		/* [24] */
		{262, 20, 280, 240},
		CheckBox {
			enabled,
			"Mitre the rail's corners"
		}
	}
};

resource 'DLOG' (15018, "Sweep Solid") {
	{60, 60, 354, 430},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	15018,
	"Sweep Solid",
	alertPositionMainScreen
};

resource 'DITL' (15018, "Sweep Solid") {
	{	/* array DITLarray: 24 elements */
		/* [1] */
		{262, 250, 284, 350},
		UserItem {
			enabled
		},
		/* [2] */
		{230, 250, 246, 330},
		EditText {
			enabled,
			"0.1"
		},
		/* [3] */
		{228, 248, 248, 332},
		UserItem {
			disabled
		},
		/* [4] */
		{230, 196, 246, 246},
		StaticText {
			disabled,
			"Ease"
		},
		/* [5] */
		{10, 20, 50, 60},
		UserItem {
			enabled
		},
		/* [6] */
		{10, 70, 50, 110},
		UserItem {
			enabled
		},
		/* [7] */
		{80, 20, 96, 160},
		RadioButton {
			enabled,
			"Fixed"
		},
		/* [8] */
		{100, 20, 116, 160},
		RadioButton {
			enabled,
			"Level"
		},
		/* [9] */
		{120, 20, 136, 160},
		RadioButton {
			enabled,
			"Follow rail"
		},
		/* [10] */
		{60, 20, 76, 160},
		StaticText {
			disabled,
			"Section frame"
		},
		/* [11] */
		{80, 180, 96, 350},
		RadioButton {
			enabled,
			"Keep size"
		},
		/* [12] */
		{100, 180, 116, 350},
		RadioButton {
			enabled,
			"Stretch across"
		},
		/* [13] */
		{120, 180, 136, 350},
		RadioButton {
			enabled,
			"Scale between rails"
		},
		/* [14] */
		{60, 180, 76, 350},
		StaticText {
			disabled,
			"Second rail"
		},
		/* [15] */
		{160, 20, 176, 160},
		RadioButton {
			enabled,
			"Linear"
		},
		/* [16] */
		{180, 20, 196, 160},
		RadioButton {
			enabled,
			"Smooth"
		},
		/* [17] */
		{160, 180, 176, 350},
		RadioButton {
			enabled,
			"Through sections"
		},
		/* [18] */
		{180, 180, 196, 350},
		RadioButton {
			enabled,
			"Flat ends"
		},
		/* [19] */
		{200, 180, 216, 350},
		RadioButton {
			enabled,
			"Eased"
		},
		/* [20] */
		{140, 20, 156, 160},
		StaticText {
			disabled,
			"Between sections"
		},
		/* [21] */
		{230, 110, 246, 190},
		EditText {
			enabled,
			"0.1"
		},
		/* [22] */
		{228, 108, 248, 192},
		UserItem {
			disabled
		},
		/* [23] */
		{230, 20, 246, 104},
		StaticText {
			disabled,
			"Tolerance"
		},
		/* [24] */
		{262, 20, 280, 240},
		CheckBox {
			enabled,
			"Mitre the rail's corners"
		}
	}
};
