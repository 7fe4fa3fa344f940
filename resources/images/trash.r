# The trash palette's button picture (window 8) and its lit form (id + 100), drawn by
# trash/make_trash_images.py.
resource 'PICT' (28050) {
	"trash/trash.png"
};

resource 'PICT' (28150) {
	"trash/trash_lit.png"
};
