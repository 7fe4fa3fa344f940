# The utility tools' icons, kind k = 0 to 8: 7017 + k the icon, 7417 + k the selected icon,
# 7517 + k the mask. The images are drawn by utool_icons/make_utool_icons.py.
resource 'PICT' (7017) {
	"utool_icons/icon_0.png"
};

resource 'PICT' (7417) {
	"utool_icons/selected_0.png"
};

resource 'PICT' (7517) {
	"utool_icons/mask_0.png"
};

resource 'PICT' (7018) {
	"utool_icons/icon_1.png"
};

resource 'PICT' (7418) {
	"utool_icons/selected_1.png"
};

resource 'PICT' (7518) {
	"utool_icons/mask_1.png"
};

resource 'PICT' (7019) {
	"utool_icons/icon_2.png"
};

resource 'PICT' (7419) {
	"utool_icons/selected_2.png"
};

resource 'PICT' (7519) {
	"utool_icons/mask_2.png"
};

resource 'PICT' (7020) {
	"utool_icons/icon_3.png"
};

resource 'PICT' (7420) {
	"utool_icons/selected_3.png"
};

resource 'PICT' (7520) {
	"utool_icons/mask_3.png"
};

resource 'PICT' (7021) {
	"utool_icons/icon_4.png"
};

resource 'PICT' (7421) {
	"utool_icons/selected_4.png"
};

resource 'PICT' (7521) {
	"utool_icons/mask_4.png"
};

resource 'PICT' (7022) {
	"utool_icons/icon_5.png"
};

resource 'PICT' (7422) {
	"utool_icons/selected_5.png"
};

resource 'PICT' (7522) {
	"utool_icons/mask_5.png"
};

resource 'PICT' (7023) {
	"utool_icons/icon_6.png"
};

resource 'PICT' (7423) {
	"utool_icons/selected_6.png"
};

resource 'PICT' (7523) {
	"utool_icons/mask_6.png"
};

resource 'PICT' (7024) {
	"utool_icons/icon_7.png"
};

resource 'PICT' (7424) {
	"utool_icons/selected_7.png"
};

resource 'PICT' (7524) {
	"utool_icons/mask_7.png"
};

resource 'PICT' (7025) {
	"utool_icons/icon_8.png"
};

resource 'PICT' (7425) {
	"utool_icons/selected_8.png"
};

resource 'PICT' (7525) {
	"utool_icons/mask_8.png"
};
