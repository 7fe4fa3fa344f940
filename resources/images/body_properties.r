# The body properties window's slider-end pictures: the coarse (31500) and the fine (31501) end
# of the facet tolerance slider, 20 x 20, drawn by body_properties/make_body_properties_images.py.
resource 'PICT' (31500) {
	"body_properties/b31500.png"
};

resource 'PICT' (31501) {
	"body_properties/b31501.png"
};
