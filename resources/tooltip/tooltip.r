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

# 1357 is also the name of the mill utility tile of a mill-turn machine.
resource 'STR ' (1357) {
	"Lathe utility process"
};

# The display-options toolbar (window 121).
resource 'STR ' (12104) {
	"Pick faces of solids"
};

resource 'STR ' (12105) {
	"Show geometry"
};

resource 'STR ' (12106) {
	"Show solids"
};

resource 'STR ' (12107) {
	"Solid display style"
};

resource 'STR ' (12109) {
	"Coordinate system markers"
};

resource 'STR ' (12110) {
	"Stop the computation"
};

resource 'STR ' (12111) {
	"Pick solid edges"
};

resource 'STR ' (12114) {
	"Show annotations"
};

resource 'STR ' (12115) {
	"Machine axis letters"
};

resource 'STR ' (12116) {
	"Solid profiler"
};

resource 'STR ' (12119) {
	"Pre-selection highlight"
};

resource 'STR ' (12120) {
	"Viewports"
};

resource 'STR ' (12121) {
	"Attribute colours"
};

resource 'STR ' (12122) {
	"Context help"
};

resource 'STR ' (12123) {
	"Show hole features"
};

