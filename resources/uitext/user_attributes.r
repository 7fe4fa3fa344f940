# Titles of the progress bars of long user-attribute work.

resource 'TEXT' (21, "User attributes: removing") {
	"Removing User Attributes"
};

resource 'TEXT' (31, "User attributes: scanning") {
	"Getting Attributed Geometry"
};

resource 'TEXT' (32, "User attributes: mapping solids") {
	"Mapping Solid Attributes"
};

# The display-mode menu of the display-options toolbar's colour button.
resource 'TEXT' (18, "User attributes: feature colours") {
	"Display Feature Colors"
};

resource 'TEXT' (19, "User attributes: normal colours") {
	"Display Korvanex Colors"
};
