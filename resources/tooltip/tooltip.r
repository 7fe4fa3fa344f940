resource 'STR#' (1, "Tooltips") {
	{	/* array StringArray: 5 elements */
		/* [1] */
		"New part",
		/* [2] */
		"Open part",
		/* [3] */
		"Save part",
		/* [4] */
		"Print",
		/* [5] */
		"Zoom to fit"
	}
};

# Tooltips by window x 100 + help number: the actions palette (window 2) and the CAM palette
# (window 13; 1353 to 1357 its process tiles on a lathe).
resource 'STR ' (201) {
	"Digitizer"
};

resource 'STR ' (202) {
	"CAD palette"
};

resource 'STR ' (204) {
	"CAM palette"
};

resource 'STR ' (205) {
	"View palette"
};

resource 'STR ' (206) {
	"Simulation"
};

resource 'STR ' (207) {
	"Post process"
};

resource 'STR ' (208) {
	"Workgroups"
};

resource 'STR ' (209) {
	"Coordinate systems"
};

resource 'STR ' (214) {
	"Annotation palette"
};

resource 'STR ' (215) {
	"Synchronisation chart"
};

resource 'STR ' (1301) {
	"Do It: make operations from the process group"
};

resource 'STR ' (1302) {
	"Do It: make operations after the selected operation"
};

resource 'STR ' (1303) {
	"Process tile"
};

resource 'STR ' (1304) {
	"Process tile"
};

resource 'STR ' (1305) {
	"Process tile"
};

resource 'STR ' (1306) {
	"Process tile"
};

resource 'STR ' (1307) {
	"Process tile"
};

resource 'STR ' (1308) {
	"Mill"
};

resource 'STR ' (1309) {
	"Lathe"
};

resource 'STR ' (1310) {
	"Custom solid selection mode"
};

resource 'STR ' (1314) {
	"Reorder the processes"
};

resource 'STR ' (1353) {
	"Lathe process tile"
};

resource 'STR ' (1354) {
	"Lathe process tile"
};

resource 'STR ' (1355) {
	"Lathe process tile"
};

resource 'STR ' (1356) {
	"Lathe process tile"
};

resource 'STR ' (1357) {
	"Lathe process tile"
};
