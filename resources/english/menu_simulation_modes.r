# The simulation-mode menu of the actions palette's simulation button: its entries are rebuilt
# each time it is shown (the machine-simulation entry only while its module is loaded).
resource 'MENU' (322, "Simulation modes") {
	322,
	textMenuProc,
	0x7FFFFFFF,
	enabled,
	"Simulation modes",
	{	/* array: 6 elements */
		/* [1] */
		"Op Sim", noIcon, noKey, noMark, plain,
		/* [2] */
		"Machine Sim", noIcon, noKey, noMark, plain,
		/* [3] */
		"-", noIcon, noKey, noMark, plain,
		/* [4] */
		"Tool Sim", noIcon, noKey, noMark, plain,
		/* [5] */
		"Rapid Cut", noIcon, noKey, noMark, plain,
		/* [6] */
		"Legacy CPR", noIcon, noKey, noMark, plain
	}
};
