resource 'TEXT' (507, "Window Prefs help: Start Maximized") {
	"Start the program with its main window filling the screen."
};

resource 'TEXT' (508, "Window Prefs help: Enable Caption") {
	"Show the caption bar of the maximized main window."
};

resource 'TEXT' (509, "Window Prefs help: Transparent Dialogs") {
	"Draw the dialogs see-through by the amount set beside."
};

resource 'TEXT' (510, "Window Prefs help: Window Snap Positioning") {
	"Let windows snap to the edges of the screen and of other windows when they are moved."
};

resource 'TEXT' (511, "Window Prefs help: Dialogs Roll-up") {
	"Roll a dialog up to its caption when its caption is double-clicked."
};

resource 'TEXT' (512, "Window Prefs help: Dialogs Follow Application") {
	"Move the dialogs with the main window."
};

resource 'TEXT' (513, "Window Prefs help: transparency") {
	"How see-through the transparent dialogs are, from 0 to 100 percent."
};

resource 'TEXT' (514, "Window Prefs help: Apply") {
	"Apply the transparency typed in the field."
};

resource 'TEXT' (515, "Window Prefs help: Reset All") {
	"Set the transparency of every window back to the value in the field."
};
