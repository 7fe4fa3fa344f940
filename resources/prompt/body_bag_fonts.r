# The body bag window's icon labels and their name edit.
resource 'fntr' (15) {
	0,
	9
};
