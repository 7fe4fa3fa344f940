# The shape spreadsheet's column header font (window 7); its cells use 'fntr' 9.
resource 'fntr' (103) {
	0,
	9
};
