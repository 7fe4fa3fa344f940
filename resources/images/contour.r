# The contour process dialog's button faces: the option palette button in option modes 1, 0
# and 2, and the solids tab's own-tolerances switch off and on, drawn by
# contour/make_contour_images.py.
resource 'PICT' (3650) {
	"contour/option_3650.png"
};

resource 'PICT' (3651) {
	"contour/option_3651.png"
};

resource 'PICT' (3652) {
	"contour/option_3652.png"
};

resource 'PICT' (31700) {
	"contour/own_tolerances_31700.png"
};

resource 'PICT' (31701) {
	"contour/own_tolerances_31701.png"
};

