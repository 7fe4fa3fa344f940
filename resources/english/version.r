resource 'jver' (0) {
	50
};
