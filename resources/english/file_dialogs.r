# The pop-ups of the file dialogs (resources/kvmain/file_dialogs.r): 6020 the shown folder and
# its parents, 6021 the filters; the dialog fills both. 'STR#' 6020 holds the dialogs' own texts:
# 1 the message of a folder that cannot be read; 2 and 3 the refusals of a folder or name too
# long for the module's buffers ("%s" the longest length); 4 an open's missing file and 5 a
# save's replace question ("%s" the file); 6 and 7 the two checks of the process-file and
# tool-list open dialog (the tools' holders compared, the file's tool numbers kept).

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

resource 'STR#' (6020, "File dialog texts") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"This folder cannot be read.",
		/* [2] */
		"The folder's path is longer than %s characters; choose a folder with a shorter path.",
		/* [3] */
		"The name is longer than %s characters; choose a shorter name.",
		/* [4] */
		"\"%s\" cannot be found.",
		/* [5] */
		"\"%s\" already exists. Do you want to replace it?",
		/* [6] */
		"Compare the tools' holders",
		/* [7] */
		"Keep the file's tool numbers"
	}
};
