/* Version of the language file: the first byte must be '2' (50). */
resource 'jver' (0) {
	50
};
