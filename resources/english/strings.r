resource 'STR#' (911, "Start-up alerts") {
	{	/* array StringArray: 126 elements */
		/* [1] */
		"A point grid needs at least one row and one column.",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		"",
		/* [5] */
		"",
		/* [6] */
		"The file to send could not be opened.",
		/* [7] */
		"The serial port could not be opened for sending.",
		/* [8] */
		"The file to receive into could not be opened.",
		/* [9] */
		"The serial port could not be opened for receiving.",
		/* [10] */
		"There is not enough disk space to save the part.",
		/* [11] */
		"There is no free operation number left after the insertion point; no operation was created.",
		/* [12] */
		"Could not find material family ",
		/* [13] */
		" copy",
		/* [14] */
		"",
		/* [15] */
		"",
		/* [16] */
		"Korvanex has run out of memory. ",
		/* [17] */
		"Your settings have been saved; the program will now end.",
		/* [18] */
		"Korvanex needs a display of at least 256 colours.",
		/* [19] */
		"",
		/* [20] */
		"The flavour resource file (.FLV) is missing; the language file is used in its place.",
		/* [21] */
		"No machine could be selected. Check the machine definitions and start Korvanex again.",
		/* [22] */
		"The prompt resource file is missing; prompts will not be shown.",
		/* [23] */
		"",
		/* [24] */
		"",
		/* [25] */
		"",
		/* [26] */
		"Delete this alloy with all of its cutting data?",
		/* [27] */
		"Delete this family with all of its alloys and their cutting data?",
		/* [28] */
		"",
		/* [29] */
		"The protocol file was written by an older version. Do its lines end in a carriage return and a line feed?",
		/* [30] */
		"Answer No if its lines end in a carriage return alone; the file is then converted.",
		/* [31] */
		"",
		/* [32] */
		"",
		/* [33] */
		"",
		/* [34] */
		"The status prompt resource file is missing; status prompts will not be shown.",
		/* [35] */
		"Creating operations for process ",
		/* [36] */
		": the finish contour runs against the direction of its region, so its finish pass was left out.",
		/* [37] */
		": its tool cannot cut this kind of lathe operation (contour, roughing and threading need a lathe tool, lathe drilling a mill tool). The operation was left without a toolpath.",
		/* [38] */
		"",
		/* [39] */
		": the operation's tool axis does not lie in the plane of its chain, and a tool with a radius at its tip cannot cut it tilted. The operation was left without a toolpath.",
		/* [40] */
		"Do this in every workgroup of the part? Each workgroup's geometry is taken in turn; this cannot be limited to the selection.",
		/* [41] */
		"The file is not a readable IGES file, or it is cut short; the import was stopped.",
		/* [42] */
		"",
		/* [43] */
		"The tooltip resource file is missing; tooltips will not be shown.",
		/* [44] */
		"The revolve angle cannot be 0 degrees.",
		/* [45] */
		"The revolve angle cannot be less than -360 degrees.",
		/* [46] */
		"The revolve angle cannot be more than 360 degrees.",
		/* [47] */
		"Delete workgroup ",
		/* [48] */
		"",
		/* [49] */
		"",
		/* [50] */
		"Unused toolpath data left in this part by an earlier session was removed.",
		/* [51] */
		"The two points are too close together to give a direction.",
		/* [52] */
		"No solid has a name that matches the pattern.",
		/* [53] */
		"",
		/* [54] */
		"",
		/* [55] */
		"This form tool's section climbs: part of the profile rises as it moves away from the tool axis or turns back toward it, and the tool cannot cut that shape.",
		/* [56] */
		"A line of the IGES file is damaged; the import was stopped",
		/* [57] */
		"The tool of this operation is not complete yet. Finish the tool in the tool list before you open the operation.",
		/* [58] */
		"",
		/* [59] */
		"",
		/* [60] */
		"",
		/* [61] */
		"",
		/* [62] */
		"",
		/* [63] */
		"",
		/* [64] */
		"",
		/* [65] */
		"",
		/* [66] */
		"",
		/* [67] */
		"",
		/* [68] */
		"",
		/* [69] */
		"",
		/* [70] */
		"The circle through these three elements has no radius; no circle was made.",
		/* [71] */
		"",
		/* [72] */
		"",
		/* [73] */
		" already exists. Do you want to replace it?",
		/* [74] */
		"The material database is not available.",
		/* [75] */
		"",
		/* [76] */
		"No solid has a comment that matches.",
		/* [77] */
		"",
		/* [78] */
		"",
		/* [79] */
		"",
		/* [80] */
		"The process has no utility data: its utility type is not registered, so it cannot be edited here.",
		/* [81] */
		"The list of machine definitions could not be prepared. Machines may be missing from the list.",
		/* [82] */
		"",
		/* [83] */
		"The groove tool's tip is narrower than twice its corner radius; it cannot cut this process.",
		/* [84] */
		"A utility lathe tool can only be used by a lathe utility process.",
		/* [85] */
		"This operation cannot be edited: its data window cannot show how it was made.",
		/* [86] */
		"",
		/* [87] */
		"This tool cannot be edited in the tool dialog.",
		/* [88] */
		"",
		/* [89] */
		"",
		/* [90] */
		"",
		/* [91] */
		"",
		/* [92] */
		"",
		/* [93] */
		"",
		/* [94] */
		"A process has cutter compensation on with no allowance; the compensated path may gouge the part.",
		/* [95] */
		"",
		/* [96] */
		"- its tap goes deeper than the drilled hole.",
		/* [97] */
		"",
		/* [98] */
		"",
		/* [99] */
		"",
		/* [100] */
		"",
		/* [101] */
		"",
		/* [102] */
		"",
		/* [103] */
		"",
		/* [104] */
		"Reverse the toolpaths of the selected operations?",
		/* [105] */
		"",
		/* [106] */
		"",
		/* [107] */
		"",
		/* [108] */
		"",
		/* [109] */
		"",
		/* [110] */
		"",
		/* [111] */
		"",
		/* [112] */
		"The post processor cannot post turning operations whose toolpath tilts the tool axis. Those operations are left out.",
		/* [113] */
		"The post processor does not support extended drilling cycles. The operations that use one are left out.",
		/* [114] */
		"",
		/* [115] */
		"A form-tool contour needs tool-centre programming, which is off.",
		/* [116] */
		"No solid of the current solid group has that body id.",
		/* [117] */
		"",
		/* [118] */
		"",
		/* [119] */
		"The depth of this process goes deeper than its bottom and allowance allow.",
		/* [120] */
		"Check the depth and the bottom Z of the process.",
		/* [121] */
		"This contour process cuts to the bottom without an allowance below it.",
		/* [122] */
		"Set an allowance below the bottom, or check the depth settings.",
		/* [123] */
		"The tools of the process file could not be loaded.",
		/* [124] */
		"The processes of the process file could not be loaded.",
		/* [125] */
		"The processes of the process file could not be copied into the part.",
		/* [126] */
		"The process file could not be opened."
	}
};

resource 'STR#' (6, "File messages") {
	{	/* array StringArray: 143 elements */
		/* [1] */
		" was saved by an older version of Korvanex.",
		/* [2] */
		"",
		/* [3] */
		"Save changes to '",
		/* [4] */
		"",
		/* [5] */
		"",
		/* [6] */
		"Untitled.ekvx",
		/* [7] */
		" was saved by a newer version of Korvanex.",
		/* [8] */
		"",
		/* [9] */
		"",
		/* [10] */
		"",
		/* [11] */
		"",
		/* [12] */
		"",
		/* [13] */
		"",
		/* [14] */
		"",
		/* [15] */
		"Process File",
		/* [16] */
		"IGES",
		/* [17] */
		"DXF",
		/* [18] */
		"Point text",
		/* [19] */
		"Body file",
		/* [20] */
		"SAT",
		/* [21] */
		"",
		/* [22] */
		"",
		/* [23] */
		"",
		/* [24] */
		"",
		/* [25] */
		"",
		/* [26] */
		"Operation Data",
		/* [27] */
		"Part Files",
		/* [28] */
		"Part Files, solids saved whole",
		/* [29] */
		"Part Files for part version 264",
		/* [30] */
		"Part Files for part version 247",
		/* [31] */
		"Stock Definition",
		/* [32] */
		"Open Part",
		/* [33] */
		"",
		/* [34] */
		"",
		/* [35] */
		"Open Process File",
		/* [36] */
		"Import",
		/* [37] */
		"",
		/* [38] */
		"New Part",
		/* [39] */
		"Save Part As",
		/* [40] */
		"",
		/* [41] */
		"Save a Copy",
		/* [42] */
		"",
		/* [43] */
		"",
		/* [44] */
		"",
		/* [45] */
		"",
		/* [46] */
		"Export",
		/* [47] */
		"Save Process File",
		/* [48] */
		"Save the file as",
		/* [49] */
		"",
		/* [50] */
		"",
		/* [51] */
		"",
		/* [52] */
		"VDA",
		/* [53] */
		"",
		/* [54] */
		"",
		/* [55] */
		"Mill Template",
		/* [56] */
		"Lathe Template",
		/* [57] */
		"Live Tooling Template",
		/* [58] */
		"Part Files for part version 298",
		/* [59] */
		"",
		/* [60] */
		"Choose the fonts folder",
		/* [61] */
		"Choose a folder",
		/* [62] */
		"CATIA V4",
		/* [63] */
		"Part Files for part version 315",
		/* [64] */
		"Part Files for part version 323",
		/* [65] */
		"",
		/* [66] */
		"",
		/* [67] */
		"",
		/* [68] */
		"The attributes of this part cannot be read; the part is closed.",
		/* [69] */
		"",
		/* [70] */
		"",
		/* [71] */
		"",
		/* [72] */
		"",
		/* [73] */
		"",
		/* [74] */
		"",
		/* [75] */
		"",
		/* [76] */
		"",
		/* [77] */
		"Part Files for part version 346",
		/* [78] */
		"Part Files for part version 369",
		/* [79] */
		"",
		/* [80] */
		"",
		/* [81] */
		"",
		/* [82] */
		"The file",
		/* [83] */
		"already exists. Do you want to replace it?",
		/* [84] */
		"",
		/* [85] */
		"",
		/* [86] */
		"",
		/* [87] */
		"Part Files for part version 370",
		/* [88] */
		"",
		/* [89] */
		"",
		/* [90] */
		"Part Files for part version 387",
		/* [91] */
		"",
		/* [92] */
		"",
		/* [93] */
		"",
		/* [94] */
		"Part Files for part version 394",
		/* [95] */
		"",
		/* [96] */
		"",
		/* [97] */
		"Part Files for part version 395",
		/* [98] */
		"",
		/* [99] */
		"",
		/* [100] */
		"",
		/* [101] */
		"Part Files for part version 399",
		/* [102] */
		"The file could not be opened.",
		/* [103] */
		"The part file is read-only: changes cannot be saved to it.",
		/* [104] */
		"",
		/* [105] */
		"",
		/* [106] */
		"",
		/* [107] */
		"Replace the template",
		/* [108] */
		"Part Files for part version 400",
		/* [109] */
		"",
		/* [110] */
		"Invalid File Name",
		/* [111] */
		"The open part is read-only: choose another name.",
		/* [112] */
		"The file cannot be written in this folder.",
		/* [113] */
		"The file is in use or cannot be written; the part was not created.",
		/* [114] */
		"",
		/* [115] */
		"",
		/* [116] */
		"",
		/* [117] */
		"",
		/* [118] */
		"",
		/* [119] */
		"Part Files for part version 370",
		/* [120] */
		"Part Files for part version 387",
		/* [121] */
		"",
		/* [122] */
		"Part Files for part version 394",
		/* [123] */
		"",
		/* [124] */
		"",
		/* [125] */
		"",
		/* [126] */
		"",
		/* [127] */
		"",
		/* [128] */
		"Part Files for part version 395",
		/* [129] */
		"Part Files for part version 399",
		/* [130] */
		"",
		/* [131] */
		"Part Files for part version 400",
		/* [132] */
		"",
		/* [133] */
		"Save Tools...",
		/* [134] */
		"Open Tools...",
		/* [135] */
		"Save Processes...",
		/* [136] */
		"Open Processes...",
		/* [137] */
		"Open Tools",
		/* [138] */
		"Tool List",
		/* [139] */
		"Save Tools",
		/* [140] */
		"",
		/* [141] */
		"",
		/* [142] */
		"",
		/* [143] */
		"cannot be the NC output file: it is the post processor file itself, or it cannot be replaced."
	}
};

resource 'STR#' (0, "Part defaults") {
	{	/* array StringArray: 41 elements */
		/* [1] */
		"Korvanex",
		/* [2] */
		"Part",
		/* [3] */
		"Untitled",
		/* [4] */
		"6061",
		/* [5] */
		"Aluminum",
		/* [6] */
		"T6",
		/* [7] */
		"",
		/* [8] */
		"No section drawn for this tool",
		/* [9] */
		"",
		/* [10] */
		"",
		/* [11] */
		"",
		/* [12] */
		"",
		/* [13] */
		"Stop",
		/* [14] */
		"Send",
		/* [15] */
		"Receive",
		/* [16] */
		"WP X",
		/* [17] */
		"WP Y",
		/* [18] */
		"WP Z",
		/* [19] */
		"",
		/* [20] */
		"Axis plane",
		/* [21] */
		"Mill on",
		/* [22] */
		"Drill on",
		/* [23] */
		"Machine on",
		/* [24] */
		"Depths along",
		/* [25] */
		"from the plane",
		/* [26] */
		"Pre-drill along",
		/* [27] */
		"Cut with the live tool",
		/* [28] */
		"Steps along",
		/* [29] */
		"across the passes",
		/* [30] */
		"normal to the surface",
		/* [31] */
		"along the passes",
		/* [32] */
		"",
		/* [33] */
		"",
		/* [34] */
		"Turret group ",
		/* [35] */
		"Position ",
		/* [36] */
		"",
		/* [37] */
		"Flow",
		/* [38] */
		"",
		/* [39] */
		"",
		/* [40] */
		"",
		/* [41] */
		"Retract to "
	}
};

resource 'STR#' (7, "Reader words") {
	{	/* array StringArray: 16 elements */
		/* [1] */
		"IGES import options",
		/* [2] */
		"DXF import options",
		/* [3] */
		"",
		/* [4] */
		"Importing",
		/* [5] */
		"",
		/* [6] */
		"Level ",
		/* [7] */
		"Layer ",
		/* [8] */
		"Reading points",
		/* [9] */
		"",
		/* [10] */
		": what the file brings and where it goes",
		/* [11] */
		" (shrinkage scale, inch part)",
		/* [12] */
		" (shrinkage scale, millimetre part)",
		/* [13] */
		"Line",
		/* [14] */
		"",
		/* [15] */
		"Entity",
		/* [16] */
		"Record"
	}
};

resource 'STR#' (23, "Reader texts") {
	{	/* array StringArray: 13 elements */
		/* [1] */
		"Korvanex ",
		/* [2] */
		" problems were written to ",
		/* [3] */
		" in the system files folder.",
		/* [4] */
		"This solid or surface entity type is not supported; the entity was skipped.",
		/* [5] */
		"Directory entry",
		/* [6] */
		"Entity type",
		/* [7] */
		"A pointer of this entity lies outside the Directory or the Parameter data of the file.",
		/* [8] */
		"This entity refers back to itself or is nested too deeply; it was skipped.",
		/* [9] */
		"A count of this entity is larger than its parameter data can hold.",
		/* [10] */
		"The geometry of this entity could not be built.",
		/* [11] */
		"",
		/* [12] */
		"",
		/* [13] */
		"None"
	}
};

resource 'STR#' (25, "Solid questions") {
	{	/* array StringArray: 19 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"Material",
		/* [4] */
		"Profile",
		/* [5] */
		"",
		/* [6] */
		"",
		/* [7] */
		"",
		/* [8] */
		"",
		/* [9] */
		"Apply",
		/* [10] */
		"Apply in place",
		/* [11] */
		"Working...",
		/* [12] */
		"Reorder",
		/* [13] */
		"Rebuild the selected solids from their changed operands now?",
		/* [14] */
		"W",
		/* [15] */
		"C",
		/* [16] */
		"",
		/* [17] */
		"Rotate ",
		/* [18] */
		"Tolerances",
		/* [19] */
		"Rapid in"
	}
};

resource 'STR#' (50, "Geometry menu and tile dialog texts") {
	{	/* array StringArray: 22 elements */
		/* [1] */
		"New Row",
		/* [2] */
		"New Alloy",
		/* [3] */
		"New Family",
		/* [4] */
		"Edit Row",
		/* [5] */
		"Edit Alloy",
		/* [6] */
		"Edit Family",
		/* [7] */
		"",
		/* [8] */
		"Process",
		/* [9] */
		"",
		/* [10] */
		"Offset Solids",
		/* [11] */
		"Shell Solids",
		/* [12] */
		"Operation",
		/* [13] */
		"Find Tool",
		/* [14] */
		"Find Process",
		/* [15] */
		"Find Operation",
		/* [16] */
		"Move Tool ^0",
		/* [17] */
		"Move Process ^0",
		/* [18] */
		"Move Operation ^0",
		/* [19] */
		"Utility Markers",
		/* [20] */
		"Wrap",
		/* [21] */
		"Unwrap",
		/* [22] */
		"Op"
	}
};

resource 'STR#' (4, "Part open refusals") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"' was saved by a newer version of Korvanex and cannot be opened.",
		/* [2] */
		"' could not be converted from its old file format.",
		/* [3] */
		"' is a ",
		/* [4] */
		" part file, which Korvanex cannot open without conversion.",
		/* [5] */
		"' could not be brought up to the current part version."
	}
};

resource 'STR#' (120, "Stock alerts") {
	{	/* array StringArray: 12 elements */
		/* [1] */
		"The allowance is more negative than the tool's corner radius allows with solid selection; this process makes no operations.",
		/* [2] */
		"The floor allowance is more negative than the tool's corner radius allows on a solid part; this process makes no operations.",
		/* [3] */
		"The stock has no size on one axis; define the stock before creating operations.",
		/* [4] */
		"",
		/* [5] */
		"",
		/* [6] */
		"",
		/* [7] */
		"",
		/* [8] */
		"",
		/* [9] */
		"",
		/* [10] */
		"",
		/* [11] */
		"The bottom of the cut lies above its top; check the Z values of this process.",
		/* [12] */
		"The depth mode needs all of the selected geometry at one height; this process makes no operations."
	}
};

resource 'STR#' (121, "Heights taken from the hole") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"From hole"
	}
};

resource 'STR#' (145, "Status texts") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"Making toolpaths",
		/* [2] */
		"Cutting passes",
		/* [3] */
		"Slicing the part",
		/* [4] */
		"Linking passes",
		/* [5] */
		"Assembling contour passes",
		/* [6] */
		"Preparing the solid faces",
		/* [7] */
		"Creation time "
	}
};

resource 'STR#' (149, "Creation results") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"Some geometry could not be machined. ",
		/* [2] */
		"Some geometry was left out. ",
		/* [3] */
		"All geometry was machined. ",
		/* [4] */
		"No geometry was left out. ",
		/* [5] */
		"Check the new operations."
	}
};

resource 'STR#' (10, "Template names") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		"Template",
		/* [5] */
		"Transform",
		/* [6] */
		"Stop",
		/* [7] */
		"Transform edited"
	}
};

resource 'STR#' (146, "Thread milling alerts") {
	{	/* array StringArray: 33 elements */
		/* [1] */
		"The operation could not be made: no process was given.",
		/* [2] */
		"",
		/* [3] */
		"The operation's tool is missing or is not a valid tool.",
		/* [4] */
		"",
		/* [5] */
		"There are no faces to machine.",
		/* [6] */
		"No shape is selected.",
		/* [7] */
		"One shape is selected and no target point was given.",
		/* [8] */
		"An odd number of shapes is selected.",
		/* [9] */
		"There is not enough memory for the cut buffers.",
		/* [10] */
		"",
		/* [11] */
		"",
		/* [12] */
		"",
		/* [13] */
		"",
		/* [14] */
		"",
		/* [15] */
		"The operation number does not name a valid operation.",
		/* [16] */
		"The tool is too large for this thread: its centre would not clear the thread diameter.",
		/* [17] */
		"",
		/* [18] */
		"",
		/* [19] */
		"A toolpath of the new operations failed the toolpath check; the operations were left without toolpaths.",
		/* [20] */
		"The process's tool cannot cut it: it is not a mill tool, or its radius is smaller than the cut tolerance.",
		/* [21] */
		"The cut tolerance and the tool's corner radius together are larger than the value set for this surfacing method.",
		/* [22] */
		"The hole has no depth to bore: its top and bottom are the same.",
		/* [23] */
		"The depth step is zero: the surfacing cannot step down.",
		/* [24] */
		"",
		/* [25] */
		"",
		/* [26] */
		"The boundary chains cross each other.",
		/* [27] */
		"",
		/* [28] */
		"",
		/* [29] */
		"The roughing uses a grooving tool with clearance moves of its own and no automatic clearances: check that its approach and retract moves clear the stock.",
		/* [30] */
		"The tool is too large for the hole: with the radial allowance it leaves no room to move in the hole.",
		/* [31] */
		"The helix pitch cannot be used: it is smaller than the tolerance, or the hole would need more than 999 turns.",
		/* [32] */
		"",
		/* [33] */
		"The holder's maximum plunge angle is negative: the toolpath was made with a plunge angle of 0."
	}
};

resource 'STR#' (12, "Pocket alerts") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"",
		/* [2] */
		"The pocket toolpath could not be completed: the offset loops could not be ordered, or the pocket boundary lies outside the expected area.",
		/* [3] */
		"The pocket toolpath could not be completed: the pocket engine failed.",
		/* [4] */
		"",
		/* [5] */
		"Computing the pocket offset levels",
		/* [6] */
		"Building the pocket passes",
		/* [7] */
		"The pocket toolpath could not be completed: the solid section gives mixed walls where the pocket level had none."
	}
};

resource 'STR#' (28, "Drawing exchange reader") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"The file ended before its entities were found.",
		/* [2] */
		"The import was stopped by the user.",
		/* [3] */
		"Entity ",
		/* [4] */
		" is not supported.",
		/* [5] */
		" could not be converted.",
		/* [6] */
		"",
		/* [7] */
		"An empty value line was followed by its value on the next line."
	}
};

resource 'STR#' (144, "Solid face export") {
	{	/* array StringArray: 1 elements */
		/* [1] */
		"Some faces of the solids could not be written to the IGES file."
	}
};
