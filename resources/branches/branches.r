/* Single texts that override the language file's (none yet). */
resource 'TYPE' (0) {
	9
};
