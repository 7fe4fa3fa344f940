# The list views' images: eight 16 x 16 images in one strip, magenta transparent
# (list_images/make_list_images.py draws them).
resource 'BMP ' (127, "List images") {
	"list_images/list_images.png"
};
