# The context menus of the lists, palettes and graphics windows (entry numbers are the ones
# their owners answer). Each is shown as a pop-up through the hidden dialog 15014.

# The body bag window (115). 2, 4 and 8 need a selected bagged solid, 3 and 9 a selected solid that is not bagged; 5 is an option shown checked.
resource 'MENU' (301, "Body bag") {
	301,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Body Bag",
	{	/* array: 9 elements */
		/* [1] */
		"Clean Up Icons", noIcon, noKey, noMark, plain,
		/* [2] */
		"Resize Icons", noIcon, noKey, noMark, plain,
		/* [3] */
		"Put Selected Solids in Body Bag", noIcon, noKey, noMark, plain,
		/* [4] */
		"Take Selected Solids out of Body Bag", noIcon, noKey, noMark, plain,
		/* [5] */
		"Keep Icons Arranged", noIcon, noKey, noMark, plain,
		/* [6] */
		"Select Solids in Body Bag", noIcon, noKey, noMark, plain,
		/* [7] */
		"Select All Outside Body Bag", noIcon, noKey, noMark, plain,
		/* [8] */
		"Deselect Solids in Body Bag", noIcon, noKey, noMark, plain,
		/* [9] */
		"Deselect All Outside Body Bag", noIcon, noKey, noMark, plain
	}
};

# The coordinate systems list (57). Entry 3 changes the current system: enabled only when it may be modified.
resource 'MENU' (304, "Coordinate systems list") {
	304,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Coordinate Systems",
	{	/* array: 7 elements */
		/* [1] */
		"New Coordinate System...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Duplicate Coordinate System", noIcon, noKey, noMark, plain,
		/* [3] */
		"Edit Coordinate System...", noIcon, noKey, noMark, plain,
		/* [4] */
		"Delete Coordinate System", noIcon, noKey, noMark, plain,
		/* [5] */
		"-", noIcon, noKey, noMark, plain,
		/* [6] */
		"Orient to View", noIcon, noKey, noMark, plain,
		/* [7] */
		"Refresh List", noIcon, noKey, noMark, plain
	}
};

# A row of the operations list (3) or of the synchronisation chart (201): entries are the operation tile commands by number.
resource 'MENU' (305, "Operation") {
	305,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Operation",
	{	/* array: 12 elements */
		/* [1] */
		"Edit Operation...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Utility Markers...", noIcon, noKey, noMark, plain,
		/* [3] */
		"Tool...", noIcon, noKey, noMark, plain,
		/* [4] */
		"-", noIcon, noKey, noMark, plain,
		/* [5] */
		"Toolpath to Geometry", noIcon, noKey, noMark, plain,
		/* [6] */
		"-", noIcon, noKey, noMark, plain,
		/* [7] */
		"Redo Selected Operations", noIcon, noKey, noMark, plain,
		/* [8] */
		"Redo All Operations", noIcon, noKey, noMark, plain,
		/* [9] */
		"-", noIcon, noKey, noMark, plain,
		/* [10] */
		"Move To...", noIcon, noKey, noMark, plain,
		/* [11] */
		"Find...", noIcon, noKey, noMark, plain,
		/* [12] */
		"Sort Operations", noIcon, noKey, noMark, plain
	}
};

# The solid history window (127): 4 and 5 are its two display options, checked while on.
resource 'MENU' (306, "Solid history") {
	306,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Solid History",
	{	/* array: 5 elements */
		/* [1] */
		"Expand All", noIcon, noKey, noMark, plain,
		/* [2] */
		"Collapse All", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Show Operation Names", noIcon, noKey, noMark, plain,
		/* [5] */
		"Show Hidden Steps", noIcon, noKey, noMark, plain
	}
};

# The mouse position palette (150): entry 1 switches the palette's mode (its text follows the mode).
resource 'MENU' (307, "Mouse position") {
	307,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Mouse Position",
	{	/* array: 1 elements */
		/* [1] */
		"Show Position in World Coordinates", noIcon, noKey, noMark, plain
	}
};

# The CS tools palette (122), item 2; entries 2 and 3 take their texts from list 14.
resource 'MENU' (308, "CS Tools: X axis") {
	308,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CS Tools",
	{	/* array: 4 elements */
		/* [1] */
		"Align X Axis", noIcon, noKey, noMark, plain,
		/* [2] */
		"Align X Axis Through Point", noIcon, noKey, noMark, plain,
		/* [3] */
		"Align X Axis with Copy", noIcon, noKey, noMark, plain,
		/* [4] */
		"Align X Axis to the Selection", noIcon, noKey, noMark, plain
	}
};

# The CS tools palette (122), item 3; entries 2 and 3 take their texts from list 14.
resource 'MENU' (309, "CS Tools: Y axis") {
	309,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CS Tools",
	{	/* array: 4 elements */
		/* [1] */
		"Align Y Axis", noIcon, noKey, noMark, plain,
		/* [2] */
		"Align Y Axis Through Point", noIcon, noKey, noMark, plain,
		/* [3] */
		"Align Y Axis with Copy", noIcon, noKey, noMark, plain,
		/* [4] */
		"Align Y Axis to the Selection", noIcon, noKey, noMark, plain
	}
};

# The CS tools palette (122), item 4; entries 3 and 5 take their texts from list 14.
resource 'MENU' (310, "CS Tools: from geometry") {
	310,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CS Tools",
	{	/* array: 7 elements */
		/* [1] */
		"CS from Plane", noIcon, noKey, noMark, plain,
		/* [2] */
		"CS from Z Axis", noIcon, noKey, noMark, plain,
		/* [3] */
		"CS from Plane, Level", noIcon, noKey, noMark, plain,
		/* [4] */
		"CS from Z Axis, Level", noIcon, noKey, noMark, plain,
		/* [5] */
		"CS from Plane with Copy", noIcon, noKey, noMark, plain,
		/* [6] */
		"CS from Z Axis with Copy", noIcon, noKey, noMark, plain,
		/* [7] */
		"CS from the Selection", noIcon, noKey, noMark, plain
	}
};

# The geometry window (9) over an entity. Entries 3 and 4 take their texts from the entity; the utility-marker entries and the Select Other submenu are appended.
resource 'MENU' (311, "Geometry") {
	311,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Geometry",
	{	/* array: 11 elements */
		/* [1] */
		"Break Joins", noIcon, noKey, noMark, plain,
		/* [2] */
		"-", noIcon, noKey, noMark, plain,
		/* [3] */
		"Make Its CS Current", noIcon, noKey, noMark, plain,
		/* [4] */
		"Make Air Geometry", noIcon, noKey, noMark, plain,
		/* [5] */
		"Reverse Arc Direction", noIcon, noKey, noMark, plain,
		/* [6] */
		"Spline Editor...", noIcon, noKey, noMark, plain,
		/* [7] */
		"-", noIcon, noKey, noMark, plain,
		/* [8] */
		"Cursor Position Palette", noIcon, noKey, noMark, plain,
		/* [9] */
		"-", noIcon, noKey, noMark, plain,
		/* [10] */
		"Attributes...", noIcon, noKey, noMark, plain,
		/* [11] */
		"Attributes of the Selection...", noIcon, noKey, noMark, plain
	}
};

# The CS tools palette (122), item 6; entry 2 gets the copy key's hint.
resource 'MENU' (312, "CS Tools: top") {
	312,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CS Tools",
	{	/* array: 2 elements */
		/* [1] */
		"Align with Top View", noIcon, noKey, noMark, plain,
		/* [2] */
		"Align with Top View with Copy", noIcon, noKey, noMark, plain
	}
};

# The CS tools palette (122), item 7; entry 2 gets the copy key's hint.
resource 'MENU' (313, "CS Tools: front") {
	313,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CS Tools",
	{	/* array: 2 elements */
		/* [1] */
		"Align with Front View", noIcon, noKey, noMark, plain,
		/* [2] */
		"Align with Front View with Copy", noIcon, noKey, noMark, plain
	}
};

# The CS tools palette (122), item 8; entry 2 gets the copy key's hint.
resource 'MENU' (314, "CS Tools: side") {
	314,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CS Tools",
	{	/* array: 2 elements */
		/* [1] */
		"Align with Side View", noIcon, noKey, noMark, plain,
		/* [2] */
		"Align with Side View with Copy", noIcon, noKey, noMark, plain
	}
};

# The CS tools palette (122), item 9; entry 2 gets the copy key's hint.
resource 'MENU' (315, "CS Tools: rotation") {
	315,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"CS Tools",
	{	/* array: 2 elements */
		/* [1] */
		"Reset Rotation", noIcon, noKey, noMark, plain,
		/* [2] */
		"Reset Rotation with Copy", noIcon, noKey, noMark, plain
	}
};

# A header or an empty row of the tool list (4); the tool list's own entries are appended.
resource 'MENU' (316, "Tool list") {
	316,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Tools",
	{	/* array: 1 elements */
		/* [1] */
		"Find...", noIcon, noKey, noMark, plain
	}
};

# A row of the tool list (4) that holds a tool.
resource 'MENU' (317, "Tool") {
	317,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Tool",
	{	/* array: 2 elements */
		/* [1] */
		"Move To...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Find...", noIcon, noKey, noMark, plain
	}
};

# The marker palette (14): entry 1 is the marker's option, shown checked.
resource 'MENU' (318, "Marker") {
	318,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Marker",
	{	/* array: 3 elements */
		/* [1] */
		"Show Marker", noIcon, noKey, noMark, plain,
		/* [2] */
		"Start Point Offset...", noIcon, noKey, noMark, plain,
		/* [3] */
		"End Point Offset...", noIcon, noKey, noMark, plain
	}
};

# Every window of the hole wizard: 1 the hole-data preferences, 3 the bolt table, 4 the thread table.
resource 'MENU' (323, "Hole wizard") {
	323,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Hole Wizard",
	{	/* array: 4 elements */
		/* [1] */
		"Hole Data...", noIcon, noKey, noMark, plain,
		/* [2] */
		"-", noIcon, noKey, noMark, plain,
		/* [3] */
		"Bolt Table...", noIcon, noKey, noMark, plain,
		/* [4] */
		"Thread Table...", noIcon, noKey, noMark, plain
	}
};

# The synchronisation chart (201) above its rows.
resource 'MENU' (328, "Synchronisation chart") {
	328,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Synchronisation",
	{	/* array: 2 elements */
		/* [1] */
		"Refresh Chart", noIcon, noKey, noMark, plain,
		/* [2] */
		"Reset Layout", noIcon, noKey, noMark, plain
	}
};

# A header or an empty row of the tool list (4) on a multi-task machine.
resource 'MENU' (331, "Tool list (multi-task)") {
	331,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Tools",
	{	/* array: 2 elements */
		/* [1] */
		"Find...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Turrets...", noIcon, noKey, noMark, plain
	}
};

# A row of the tool list (4) holding a tool on a multi-task machine.
resource 'MENU' (332, "Tool (multi-task)") {
	332,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Tool",
	{	/* array: 3 elements */
		/* [1] */
		"Move To...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Find...", noIcon, noKey, noMark, plain,
		/* [3] */
		"Turrets...", noIcon, noKey, noMark, plain
	}
};

# Item 3 of the advanced solids dialog (152): entry 1 opens the Unstitch Options dialog.
resource 'MENU' (334, "Advanced solids") {
	334,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Advanced Solids",
	{	/* array: 1 elements */
		/* [1] */
		"Unstitch Options...", noIcon, noKey, noMark, plain
	}
};

# A header or an empty row of the process list (5); the process file entry is appended.
resource 'MENU' (340, "Process list") {
	340,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Processes",
	{	/* array: 1 elements */
		/* [1] */
		"Find...", noIcon, noKey, noMark, plain
	}
};

# Items 1 and 2 of the operations list (3).
resource 'MENU' (341, "Operations list header") {
	341,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Operations",
	{	/* array: 2 elements */
		/* [1] */
		"Find...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Find Next", noIcon, noKey, noMark, plain
	}
};

# A row of the process list (5) that holds a process.
resource 'MENU' (342, "Process") {
	342,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Process",
	{	/* array: 2 elements */
		/* [1] */
		"Move To...", noIcon, noKey, noMark, plain,
		/* [2] */
		"Find...", noIcon, noKey, noMark, plain
	}
};

# The geometry window (9) over the solid profiler; the marker entries and the Select Other submenu are appended.
resource 'MENU' (503, "Solid profiler") {
	503,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Profiler",
	{	/* array: 7 elements */
		/* [1] */
		"Profile Window...", noIcon, noKey, noMark, plain,
		/* [2] */
		"-", noIcon, noKey, noMark, plain,
		/* [3] */
		"Profile Depth...", noIcon, noKey, noMark, plain,
		/* [4] */
		"-", noIcon, noKey, noMark, plain,
		/* [5] */
		"Select All Profiles", noIcon, noKey, noMark, plain,
		/* [6] */
		"Deselect Profiles", noIcon, noKey, noMark, plain,
		/* [7] */
		"Profiles to Geometry", noIcon, noKey, noMark, plain
	}
};

# The annotation palette (172): entry 1 opens the font dialog.
resource 'MENU' (508, "Annotation font") {
	508,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Annotation",
	{	/* array: 1 elements */
		/* [1] */
		"Font...", noIcon, noKey, noMark, plain
	}
};
