# The pop-ups of the file dialogs (resources/kvmain/file_dialogs.r): 6020 the shown folder and
# its parents, 6021 the filters; the dialog fills both.

resource 'MENU' (6020, "File dialog folder") {
	6020,
	textMenuProc,
	allEnabled,
	enabled,
	"Folder",
	{	/* array: 0 elements */
	}
};

resource 'MENU' (6021, "File dialog filter") {
	6021,
	textMenuProc,
	allEnabled,
	enabled,
	"Filter",
	{	/* array: 0 elements */
	}
};
