# The checker windows (199 the wizard checker, 216 the synchronisation checker): their window
# and the pictures they show when the installation's "flavor" bitmaps are missing.

resource 'WIND' (15999, "Checker") {
	{80, 520, 200, 820},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	"Checker",
	noAutoCenter
};

resource 'PICT' (19053) {
	"checker/wizard_checker.png"
};

resource 'PICT' (20200) {
	"checker/sync_checker.png"
};
