# The keyboard shortcut reference (window 162): 1 Find, 2 Print, 3 the search text, 4 its label,
# 5 the category list, 6 the strip under it (a click there goes to the list), 7 and 8 the key and
# description columns, 9 the text of the text categories, 10 their frame, 11 the modifier legend
# and 12 its frame.
resource 'DLOG' (227, "Keyboard Shortcuts") {
	{60, 60, 444, 624},
	movableDBoxProc,
	invisible,
	goAway,
	0x0,
	227,
	"Keyboard Shortcuts",
	alertPositionMainScreen
};

resource 'DITL' (227, "Keyboard Shortcuts") {
	{	/* array DITLarray: 12 elements */
		/* [1] */
		{12, 300, 32, 370},
		Button {
			enabled,
			"Find"
		},
		/* [2] */
		{12, 478, 32, 548},
		Button {
			enabled,
			"Print"
		},
		/* [3] */
		{14, 100, 30, 288},
		EditText {
			enabled,
			""
		},
		/* [4] */
		{14, 12, 30, 94},
		StaticText {
			disabled,
			"Search for"
		},
		/* [5] */
		{46, 12, 298, 172},
		UserItem {
			enabled
		},
		/* [6] */
		{298, 12, 306, 172},
		UserItem {
			enabled
		},
		/* [7] */
		{50, 192, 300, 330},
		StaticText {
			disabled,
			""
		},
		/* [8] */
		{50, 336, 300, 546},
		StaticText {
			disabled,
			""
		},
		/* [9] */
		{50, 192, 300, 546},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{44, 184, 306, 552},
		UserItem {
			disabled
		},
		/* [11] */
		{320, 192, 366, 546},
		StaticText {
			disabled,
			""
		},
		/* [12] */
		{314, 184, 372, 552},
		UserItem {
			disabled
		}
	}
};

# The twelve categories of the shortcut reference, in list order.
resource 'STR#' (61, "Shortcut categories") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"File Menu",
		/* [2] */
		"Edit Menu",
		/* [3] */
		"View Menu",
		/* [4] */
		"Geometry Menu",
		/* [5] */
		"Help Menu",
		/* [6] */
		"Standard Views",
		/* [7] */
		"Mouse Buttons",
		/* [8] */
		"Rotation Steps",
		/* [9] */
		"View Keys",
		/* [10] */
		"Modifier Clicks",
		/* [11] */
		"Window Drags",
		/* [12] */
		"Saved Views"
	}
};
# Modifier A with a digit: the standard views.
resource 'STR#' (62, "Standard view keys") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"Top view",
		/* [2] */
		"Front view",
		/* [3] */
		"Right view",
		/* [4] */
		"Isometric view",
		/* [5] */
		"Bottom view",
		/* [6] */
		"Back view",
		/* [7] */
		"Left view"
	}
};
# Modifier B with a digit: the stored views.
resource 'STR#' (63, "Saved view keys") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"Recall stored view 1",
		/* [2] */
		"Recall stored view 2",
		/* [3] */
		"Recall stored view 3",
		/* [4] */
		"Recall stored view 4",
		/* [5] */
		"Recall stored view 5",
		/* [6] */
		"Recall stored view 6",
		/* [7] */
		"Recall stored view 7"
	}
};
# The mouse buttons, with the modifier names of each key preference (65 with it).
resource 'STR#' (64, "Mouse buttons") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"Left button: picks the entity under the cursor",
		/* [2] */
		"Left drag: selects the entities inside the box",
		/* [3] */
		"Right button: opens the context menu of the entity",
		/* [4] */
		"Middle drag: pans the view",
		/* [5] */
		"Wheel: zooms in and out about the cursor",
		/* [6] */
		"Ctrl and wheel: zooms in finer steps",
		/* [7] */
		"Shift and left button: adds to the selection",
		/* [8] */
		"Ctrl and left button: removes from the selection",
		/* [9] */
		"Double click: opens the entity's dialog",
		/* [10] */
		"Double click on an operation: opens its process",
		/* [11] */
		"Right drag: rotates the view",
		/* [12] */
		"Ctrl and right drag: rotates about the screen axis"
	}
};
resource 'STR#' (65, "Mouse buttons (key preference)") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"Left button: picks the entity under the cursor",
		/* [2] */
		"Left drag: selects the entities inside the box",
		/* [3] */
		"Right button: opens the context menu of the entity",
		/* [4] */
		"Middle drag: pans the view",
		/* [5] */
		"Wheel: zooms in and out about the cursor",
		/* [6] */
		"Command and wheel: zooms in finer steps",
		/* [7] */
		"Shift and left button: adds to the selection",
		/* [8] */
		"Command and left button: removes from the selection",
		/* [9] */
		"Double click: opens the entity's dialog",
		/* [10] */
		"Double click on an operation: opens its process",
		/* [11] */
		"Right drag: rotates the view",
		/* [12] */
		"Command and right drag: rotates about the screen axis"
	}
};
# The keys that turn the view (68 with the key preference).
resource 'STR#' (67, "Rotation keys") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"Arrow keys: rotate the view by the rotation step",
		/* [2] */
		"Ctrl and arrow keys: pan the view",
		/* [3] */
		"Shift and arrow keys: rotate by a tenth of the step",
		/* [4] */
		"Page Up: zoom in",
		/* [5] */
		"Page Down: zoom out",
		/* [6] */
		"Home: zoom to fit"
	}
};
resource 'STR#' (68, "Rotation keys (key preference)") {
	{	/* array StringArray: 6 elements */
		/* [1] */
		"Arrow keys: rotate the view by the rotation step",
		/* [2] */
		"Command and arrow keys: pan the view",
		/* [3] */
		"Shift and arrow keys: rotate by a tenth of the step",
		/* [4] */
		"Page Up: zoom in",
		/* [5] */
		"Page Down: zoom out",
		/* [6] */
		"Home: zoom to fit"
	}
};
# Clicks with modifiers (71 with the key preference).
resource 'STR#' (70, "Modifier clicks") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Alt click: selects the whole chain through the entity picked; Ctrl click on a tile: selects its operations"
	}
};
resource 'STR#' (71, "Modifier clicks (key preference)") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Alt click: selects the whole chain through the entity picked; Command click on a tile: selects its operations"
	}
};
# Drags of windows and tiles (74 with the key preference).
resource 'STR#' (73, "Window drags") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"Title bar drag: moves a palette; it docks at the screen's edge",
		/* [2] */
		"Ctrl drag of a tile: copies the operation"
	}
};
resource 'STR#' (74, "Window drags (key preference)") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"Title bar drag: moves a palette; it docks at the screen's edge",
		/* [2] */
		"Command drag of a tile: copies the operation"
	}
};
# Modifier A with "." and ",": the descriptions and the keys' names.
resource 'STR#' (77, "Rotation step keys") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"Larger rotation step",
		/* [2] */
		"Smaller rotation step"
	}
};
resource 'STR#' (78, "Rotation step key names") {
	{	/* array StringArray: 2 elements */
		/* [1] */
		"period",
		/* [2] */
		"comma"
	}
};
