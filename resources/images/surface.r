# The surfacing main page's advanced tolerance switch faces (31700 off, 31701 on), drawn by
# surface/make_surface_images.py.

resource 'PICT' (31700) {
	"surface/31700.png"
};

resource 'PICT' (31701) {
	"surface/31701.png"
};
