resource 'DITL' (128, "Kinds") {
	{	/* array DITLarray: 9 elements */
		/* [1] */
		{10, 20, 30, 80},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{40, 20, 56, 200},
		StaticText {
			disabled,
			"Hello"
		},
		/* [3] */
		{10, 100, 30, 160},
		Button {
			disabled,
			"Cancel"
		},
		/* [4] */
		{60, 20, 76, 200},
		EditText {
			disabled,
			"Type"
		},
		/* [5] */
		{80, 20, 112, 52},
		Picture {
			disabled,
			130
		},
		/* [6] */
		{80, 60, 112, 92},
		Icon {
			enabled,
			-2
		},
		/* [7] */
		{120, 20, 140, 40},
		UserItem {
			disabled
		},
		/* [8] */
		{150, 20, 166, 120},
		CheckBox {
			disabled,
			"Snap"
		},
		/* [9] */
		{170, 20, 186, 120},
		RadioButton {
			enabled,
			"Metric units of the"
			" part"
		}
	}
};
