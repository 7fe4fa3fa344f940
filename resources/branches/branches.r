resource 'TYPE' (0) {
	9
};
