# The blend dialog's radius markers (icon slots 34 to 37): 7005 the edge marker, 7505 the mask
# of every marker, 7100 the current marker, 7101 the vertex marker. The images are drawn by
# markers/make_marker_images.py.
resource 'PICT' (7005) {
	"markers/edge.png"
};

resource 'PICT' (7505) {
	"markers/mask.png"
};

resource 'PICT' (7100) {
	"markers/current.png"
};

resource 'PICT' (7101) {
	"markers/vertex.png"
};
