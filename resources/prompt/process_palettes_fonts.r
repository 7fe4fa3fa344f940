# The labels of the process tabs' option buttons (the walls and options palettes' openers):
# the system font at 9 points, so that a value with its unit fits the button.
resource 'fntr' (19) {
	0,
	9
};
