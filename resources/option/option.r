resource 'TYPE' (0) {
	1
};
