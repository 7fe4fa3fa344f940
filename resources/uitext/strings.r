resource 'TEXT' (33, "Operation tile menu") {
	"Operation Modifiers..."
};

resource 'TEXT' (43, "Exploded view menu bar") {
	"Exploded View Mode|Exit    (ESC)||"
};

resource 'TEXT' (250, "Language of the interface texts") {
	"English"
};

resource 'TEXT' (516, "Process menu") {
	"Process Manager..."
};

resource 'TEXT' (1030, "Process browser root button help") {
	"Bring up directory selection to dialog to choose the process root directory."
};

resource 'TEXT' (108, "OpenGL video memory message") {
	"Korvanex OpenGL Interface:\0x0ACan't use hardware-accelerated OpenGL - not enough video memory.\0x0A Using Software OpenGL instead."
};

resource 'TEXT' (109, "OpenGL pixel format message") {
	"Korvanex OpenGL Interface:\0x0ACan't get optimal pixel format - default chosen."
};

resource 'TEXT' (110, "OpenGL message caption") {
	"Error"
};

resource 'TEXT' (1063, "Cut-part playback title") {
	"Cut Part Rendering"
};

resource 'TEXT' (1064, "Cut-part playback title, recut") {
	"CPR Recut"
};

resource 'TEXT' (1065, "Cut-part playback title, redraw") {
	"CPR Redraw"
};

resource 'TEXT' (9048, "Cut-part counter at the end of the program") {
	"EOP"
};

resource 'TEXT' (15, "Part station list help") {
	"Each row is a part station of the machine. Double-click the eye of a row to hide or show that station in the geometry window."
};

resource 'TEXT' (50, "Profiler mode menu, plane") {
	"Slice Plane|Section of the solids by the profile plane"
};

resource 'TEXT' (49, "Profiler mode menu, spun body") {
	"Slice Spun Body|Outline of the solids turned about the spindle or the rotary axis"
};

resource 'TEXT' (48, "Profiler mode menu, silhouette") {
	"Slice Silhouette|Outline of the solids seen along the profile plane's axis"
};

resource 'TEXT' (45, "Profiler mode menu, cylinder") {
	"Slice Cylinder|Section of the solids by a cylinder about the profile plane's axis"
};

resource 'TEXT' (111, "Simulation mode: cut-part rendering") {
	"Legacy CPR"
};

resource 'TEXT' (117, "Simulation mode: machine simulation") {
	"Machine Sim"
};

resource 'TEXT' (118, "Simulation mode: tool simulation") {
	"Tool Sim"
};

resource 'TEXT' (119, "Simulation mode: operation simulation") {
	"Op Sim"
};

resource 'TEXT' (120, "Simulation mode: rapid cut") {
	"Rapid Cut"
};

resource 'TEXT' (39, "Pick kinds") {
	"Point|Line|Circle|Curve|Dimen|Text|Solid|Face|Edge|Wire|Tool Path|Prof Path|Surface|Hole"
};

resource 'TEXT' (40, "Pick kind formats") {
	"Point %d|Line %d|Circle %d|Curve %d|Dimen %d|Text %d|Solid %s (%d)|Face %s (%d) %x|Edge %s (%d) %x|Wire %d %x|Tool Path %d %d|Prof Path %d %d|Surface %s (%d)|Hole %d"
};

resource 'TEXT' (41, "Toolpath operation menu") {
	"Find Op|Select Only This Op|Deselect Op|Op Data...|Utility Markers...|Redo Op|Op to Geometry||"
};

resource 'TEXT' (42, "Select Other submenu title") {
	"Select Other"
};

resource 'TEXT' (104, "Application key name") {
	"Korvanex_6_0"
};

resource 'TEXT' (1058, "Part stations: title") {
	"Part Stations"
};

resource 'TEXT' (1059, "Part stations: column titles") {
	" | |Comment||"
};

resource 'TEXT' (1038, "Workgroup list: help") {
	"The part's workgroups. Click a row to make its workgroup current, the eye to show or hide it; click the name again to rename it. Delete removes the selected workgroup; New WG adds one."
};

resource 'TEXT' (1039, "Workgroup list: new row") {
	"New WG"
};

resource 'TEXT' (1040, "Workgroup list: column titles") {
	" | |Comment|Type||"
};

resource 'TEXT' (1041, "CS list: column titles") {
	" | |Comment|Part Station|WFO||"
};

resource 'TEXT' (1042, "CS list: new row") {
	"New CS"
};

resource 'TEXT' (1043, "CS list: help") {
	"The part's coordinate systems. Click a row to make its CS current, the eye to show or hide its frame; click the name or the work fixture offset again to edit it. New CS adds one."
};
