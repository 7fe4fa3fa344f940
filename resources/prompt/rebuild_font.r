# The rebuild progress window's edit font (window 129).
resource 'fntr' (16) {
	0,
	10
};
