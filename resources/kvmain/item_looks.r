# The pictures of the toolkit's classic item looks: the tab strip's pieces 161 to 166, the slider's
# thumb 538 and track 542 to 544, the pop-up arrow 1001. The images are drawn by
# resources/images/looks/make_look_images.py.
# The tab strip's left end.
resource 'PICT' (161) {
	"looks/tab_left_end.png"
};

# A tab's body.
resource 'PICT' (162) {
	"looks/tab_body.png"
};

# The right end.
resource 'PICT' (163) {
	"looks/tab_right_end.png"
};

# The joint whose right tab is selected.
resource 'PICT' (164) {
	"looks/tab_joint_right_selected.png"
};

# The joint between two unselected tabs.
resource 'PICT' (165) {
	"looks/tab_joint.png"
};

# The joint whose left tab is selected.
resource 'PICT' (166) {
	"looks/tab_joint_left_selected.png"
};

# The slider's thumb.
resource 'PICT' (538) {
	"looks/slider_thumb.png"
};

# The slider track's left end.
resource 'PICT' (542) {
	"looks/slider_left.png"
};

# The track's middle, stretched.
resource 'PICT' (543) {
	"looks/slider_middle.png"
};

# The track's right end.
resource 'PICT' (544) {
	"looks/slider_right.png"
};

# The pop-up arrow.
resource 'PICT' (1001) {
	"looks/popup_arrow.png"
};
