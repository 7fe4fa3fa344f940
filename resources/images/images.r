resource 'TYPE' (0) {
	8
};
