resource 'STR ' (1) {
	"before"
};

resource 'ICN#' (128) {
	{	/* array: 2 elements */
		/* [1] */
		$"0001 0000 0002 8000",
		/* [2] */
		$"0001 0000 0002 8000"
	}
};

resource 'STR ' (2) {
	"after"
};
