# The synchronisation chart's cursors: over a block's top and bottom half the end a click or a
# drop of a sync end takes, and while operations are dragged whether the place under the mouse
# takes them. Written by resources/kvmain/sync_cursors.py.

# the start of a block: an arrow pointing down onto its top edge
resource 'CURS' (2011) {
	$"0100 0380 07C0 0FE0 0380 0380 0380 0380"
	$"0380 0380 0000 FFFF FFFF 0000 0000 0000",
	$"07C0 0FE0 1FF0 1FF0 1FF0 07C0 07C0 07C0"
	$"07C0 07C0 FFFF FFFF FFFF FFFF 0000 0000",
	{12, 7}
};

# the end of a block: an arrow pointing up from its bottom edge
resource 'CURS' (2012) {
	$"0000 0000 FFFF FFFF 0000 0380 0380 0380"
	$"0380 0380 0380 0FE0 07C0 0380 0100 0000",
	$"0000 FFFF FFFF FFFF FFFF 07C0 07C0 07C0"
	$"07C0 07C0 1FF0 1FF0 1FF0 0FE0 07C0 0380",
	{2, 7}
};

# a place the dragged operations may land: an insertion bar between two pointers
resource 'CURS' (2013) {
	$"0000 0000 0000 8001 C003 E007 F7FB FBF7"
	$"F7FB E007 C003 8001 0000 0000 0000 0000",
	$"0000 0000 C003 E007 F00F FFFF FFFF FFFF"
	$"FFFF FFFF F00F E007 C003 0000 0000 0000",
	{7, 7}
};

# no place to land: a barred circle
resource 'CURS' (2014) {
	$"07E0 1FF8 381C 780C 6E06 E707 C383 C1C3"
	$"C0E3 E077 603E 301C 381C 1FF8 07E0 0000",
	$"3FFC 7FFE FFFE FF3F FF9F FFCF FFEF E7F7"
	$"F3FF F1FF F8FF FC7F 7FFE 7FFE 3FFC 0FF0",
	{7, 7}
};
