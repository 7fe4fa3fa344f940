# The work piece pop-up of the workgroup settings palette (window 58, item 13): its entries are
# the machine's work pieces, appended when the palette is set up.
resource 'MENU' (113, "Workgroup CS") {
	113,
	textMenuProc,
	allEnabled,
	enabled,
	"CS",
	{	/* array: 0 elements */
	}
};
