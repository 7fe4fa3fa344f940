# The mill utility tile's picture, set on the tile whenever it is put into the CAM palette's mill
# row (mill_utility_tile/make_mill_utility_tile.py draws it).
resource 'BMP ' (9053, "Mill utility tile") {
	"mill_utility_tile/mill_utility_tile.png"
};
