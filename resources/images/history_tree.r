# The solid history tree's pictures: the rows of a leaf, an operation and a multi-region
# operation (31350, 31351, 31356), the same for a repeated row (31352, 31353, 31357) and the
# expand box closed and open (31354, 31355), all 20 x 20, drawn by
# history_tree/make_history_tree_images.py.
resource 'PICT' (31350) {
	"history_tree/h31350.png"
};

resource 'PICT' (31351) {
	"history_tree/h31351.png"
};

resource 'PICT' (31352) {
	"history_tree/h31352.png"
};

resource 'PICT' (31353) {
	"history_tree/h31353.png"
};

resource 'PICT' (31354) {
	"history_tree/h31354.png"
};

resource 'PICT' (31355) {
	"history_tree/h31355.png"
};

resource 'PICT' (31356) {
	"history_tree/h31356.png"
};

resource 'PICT' (31357) {
	"history_tree/h31357.png"
};
