# The thread and bolt table dialog's unit choices.

resource 'TEXT' (34, "Table dialog: inch units") {
	"English"
};

resource 'TEXT' (35, "Table dialog: metric units") {
	"Metric"
};
