# The hole wizard pages' pictures, drawn by hole_pictures/make_page_pictures.py (which says what
# each one shows): the kind buttons (18025 + kind, pressed + 100, chosen 18060 + kind, chosen and
# pressed + 100), the hole pages' pictures, the pattern page's points, holes and construction
# buttons, the push buttons with their words, and the title's icon with its mask.

resource 'PICT' (18026) {
	"hole_pictures/page_pictures/kind_drill.png"
};

resource 'PICT' (18027) {
	"hole_pictures/page_pictures/kind_tap.png"
};

resource 'PICT' (18028) {
	"hole_pictures/page_pictures/kind_ream.png"
};

resource 'PICT' (18029) {
	"hole_pictures/page_pictures/kind_bolt.png"
};

resource 'PICT' (18030) {
	"hole_pictures/page_pictures/kind_spot.png"
};

resource 'PICT' (18031) {
	"hole_pictures/page_pictures/kind_bore.png"
};

resource 'PICT' (18032) {
	"hole_pictures/page_pictures/kind_thru.png"
};

resource 'PICT' (18033) {
	"hole_pictures/page_pictures/kind_back.png"
};

resource 'PICT' (18046) {
	"hole_pictures/page_pictures/make_processes.png"
};

resource 'PICT' (18047) {
	"hole_pictures/page_pictures/make_operations.png"
};

resource 'PICT' (18061) {
	"hole_pictures/page_pictures/kind_drill_chosen.png"
};

resource 'PICT' (18062) {
	"hole_pictures/page_pictures/kind_tap_chosen.png"
};

resource 'PICT' (18063) {
	"hole_pictures/page_pictures/kind_ream_chosen.png"
};

resource 'PICT' (18064) {
	"hole_pictures/page_pictures/kind_bolt_chosen.png"
};

resource 'PICT' (18065) {
	"hole_pictures/page_pictures/kind_spot_chosen.png"
};

resource 'PICT' (18066) {
	"hole_pictures/page_pictures/kind_bore_chosen.png"
};

resource 'PICT' (18067) {
	"hole_pictures/page_pictures/kind_thru_chosen.png"
};

resource 'PICT' (18068) {
	"hole_pictures/page_pictures/kind_back_chosen.png"
};

resource 'PICT' (18126) {
	"hole_pictures/page_pictures/kind_drill_pressed.png"
};

resource 'PICT' (18127) {
	"hole_pictures/page_pictures/kind_tap_pressed.png"
};

resource 'PICT' (18128) {
	"hole_pictures/page_pictures/kind_ream_pressed.png"
};

resource 'PICT' (18129) {
	"hole_pictures/page_pictures/kind_bolt_pressed.png"
};

resource 'PICT' (18130) {
	"hole_pictures/page_pictures/kind_spot_pressed.png"
};

resource 'PICT' (18131) {
	"hole_pictures/page_pictures/kind_bore_pressed.png"
};

resource 'PICT' (18132) {
	"hole_pictures/page_pictures/kind_thru_pressed.png"
};

resource 'PICT' (18133) {
	"hole_pictures/page_pictures/kind_back_pressed.png"
};

resource 'PICT' (18146) {
	"hole_pictures/page_pictures/make_processes_pressed.png"
};

resource 'PICT' (18147) {
	"hole_pictures/page_pictures/make_operations_pressed.png"
};

resource 'PICT' (18161) {
	"hole_pictures/page_pictures/kind_drill_chosen_pressed.png"
};

resource 'PICT' (18162) {
	"hole_pictures/page_pictures/kind_tap_chosen_pressed.png"
};

resource 'PICT' (18163) {
	"hole_pictures/page_pictures/kind_ream_chosen_pressed.png"
};

resource 'PICT' (18164) {
	"hole_pictures/page_pictures/kind_bolt_chosen_pressed.png"
};

resource 'PICT' (18165) {
	"hole_pictures/page_pictures/kind_spot_chosen_pressed.png"
};

resource 'PICT' (18166) {
	"hole_pictures/page_pictures/kind_bore_chosen_pressed.png"
};

resource 'PICT' (18167) {
	"hole_pictures/page_pictures/kind_thru_chosen_pressed.png"
};

resource 'PICT' (18168) {
	"hole_pictures/page_pictures/kind_back_chosen_pressed.png"
};

resource 'PICT' (18215) {
	"hole_pictures/page_pictures/pattern_hole.png"
};

resource 'PICT' (18267) {
	"hole_pictures/page_pictures/pattern.png"
};

resource 'PICT' (18419) {
	"hole_pictures/page_pictures/drill_full.png"
};

resource 'PICT' (18455) {
	"hole_pictures/page_pictures/ream_full.png"
};

resource 'PICT' (18478) {
	"hole_pictures/page_pictures/spot_face.png"
};

resource 'PICT' (18519) {
	"hole_pictures/page_pictures/drill_point.png"
};

resource 'PICT' (18555) {
	"hole_pictures/page_pictures/ream_point.png"
};

resource 'PICT' (18650) {
	"hole_pictures/page_pictures/bore.png"
};

resource 'PICT' (18682) {
	"hole_pictures/page_pictures/bore_thru.png"
};

resource 'PICT' (18824) {
	"hole_pictures/page_pictures/back_bore.png"
};

resource 'PICT' (18902) {
	"hole_pictures/page_pictures/pattern_tap_full.png"
};

resource 'PICT' (18903) {
	"hole_pictures/page_pictures/pattern_drill_full.png"
};

resource 'PICT' (18904) {
	"hole_pictures/page_pictures/pattern_ream_full.png"
};

resource 'PICT' (18905) {
	"hole_pictures/page_pictures/pattern_bolt_full.png"
};

resource 'PICT' (18906) {
	"hole_pictures/page_pictures/pattern_spot_full.png"
};

resource 'PICT' (18907) {
	"hole_pictures/page_pictures/pattern_bore_full.png"
};

resource 'PICT' (18908) {
	"hole_pictures/page_pictures/pattern_thru_full.png"
};

resource 'PICT' (18909) {
	"hole_pictures/page_pictures/pattern_back_full.png"
};

resource 'PICT' (19002) {
	"hole_pictures/page_pictures/pattern_tap_point.png"
};

resource 'PICT' (19003) {
	"hole_pictures/page_pictures/pattern_drill_point.png"
};

resource 'PICT' (19004) {
	"hole_pictures/page_pictures/pattern_ream_point.png"
};

resource 'PICT' (19005) {
	"hole_pictures/page_pictures/pattern_bolt_point.png"
};

resource 'PICT' (19050) {
	"hole_pictures/page_pictures/check.png"
};

resource 'PICT' (19054) {
	"hole_pictures/page_pictures/table.png"
};

resource 'PICT' (19058) {
	"hole_pictures/page_pictures/title_icon.png"
};

resource 'PICT' (19059) {
	"hole_pictures/page_pictures/title_icon_mask.png"
};

resource 'PICT' (19150) {
	"hole_pictures/page_pictures/check_pressed.png"
};

resource 'PICT' (19154) {
	"hole_pictures/page_pictures/table_pressed.png"
};

resource 'PICT' (29601) {
	"hole_pictures/page_pictures/construction_1.png"
};

resource 'PICT' (29602) {
	"hole_pictures/page_pictures/construction_2.png"
};

resource 'PICT' (29603) {
	"hole_pictures/page_pictures/construction_3.png"
};

resource 'PICT' (29604) {
	"hole_pictures/page_pictures/construction_4.png"
};

resource 'PICT' (29605) {
	"hole_pictures/page_pictures/construction_5.png"
};

resource 'PICT' (29606) {
	"hole_pictures/page_pictures/construction_6.png"
};

resource 'PICT' (29607) {
	"hole_pictures/page_pictures/construction_7.png"
};

resource 'PICT' (29608) {
	"hole_pictures/page_pictures/construction_8.png"
};

resource 'PICT' (29701) {
	"hole_pictures/page_pictures/construction_1_pressed.png"
};

resource 'PICT' (29702) {
	"hole_pictures/page_pictures/construction_2_pressed.png"
};

resource 'PICT' (29703) {
	"hole_pictures/page_pictures/construction_3_pressed.png"
};

resource 'PICT' (29704) {
	"hole_pictures/page_pictures/construction_4_pressed.png"
};

resource 'PICT' (29705) {
	"hole_pictures/page_pictures/construction_5_pressed.png"
};

resource 'PICT' (29706) {
	"hole_pictures/page_pictures/construction_6_pressed.png"
};

resource 'PICT' (29707) {
	"hole_pictures/page_pictures/construction_7_pressed.png"
};

resource 'PICT' (29708) {
	"hole_pictures/page_pictures/construction_8_pressed.png"
};
