# The tile pictures of the palette lists: operation and process kinds (mill 71 + kind, lathe
# 11071 + kind), tool kinds (mill 4501 + kind, lathe 12301 + type), the tool type without a kind
# 10006, the modifier icon 9055 and the page arrows of a list (147, 148; 155, 156
# with tool position numbers). The images are drawn by tiles/make_tile_images.py.
resource 'PICT' (71) {
	"tiles/mill_op_0.png"
};

resource 'PICT' (72) {
	"tiles/mill_op_1.png"
};

resource 'PICT' (73) {
	"tiles/mill_op_2.png"
};

resource 'PICT' (74) {
	"tiles/mill_op_3.png"
};

resource 'PICT' (75) {
	"tiles/mill_op_4.png"
};

resource 'PICT' (11071) {
	"tiles/lathe_op_0.png"
};

resource 'PICT' (11072) {
	"tiles/lathe_op_1.png"
};

resource 'PICT' (11073) {
	"tiles/lathe_op_2.png"
};

resource 'PICT' (11074) {
	"tiles/lathe_op_3.png"
};

resource 'PICT' (11075) {
	"tiles/lathe_op_4.png"
};

resource 'PICT' (4501) {
	"tiles/mill_tool_0.png"
};

resource 'PICT' (4502) {
	"tiles/mill_tool_1.png"
};

resource 'PICT' (4503) {
	"tiles/mill_tool_2.png"
};

resource 'PICT' (4504) {
	"tiles/mill_tool_3.png"
};

resource 'PICT' (4505) {
	"tiles/mill_tool_4.png"
};

resource 'PICT' (4506) {
	"tiles/mill_tool_5.png"
};

resource 'PICT' (4507) {
	"tiles/mill_tool_6.png"
};

resource 'PICT' (4508) {
	"tiles/mill_tool_7.png"
};

resource 'PICT' (4509) {
	"tiles/mill_tool_8.png"
};

resource 'PICT' (4510) {
	"tiles/mill_tool_9.png"
};

resource 'PICT' (4511) {
	"tiles/mill_tool_10.png"
};

resource 'PICT' (4512) {
	"tiles/mill_tool_11.png"
};

resource 'PICT' (4513) {
	"tiles/mill_tool_12.png"
};

resource 'PICT' (4514) {
	"tiles/mill_tool_13.png"
};

resource 'PICT' (4515) {
	"tiles/mill_tool_14.png"
};

resource 'PICT' (4516) {
	"tiles/mill_tool_15.png"
};

resource 'PICT' (4517) {
	"tiles/mill_tool_16.png"
};

resource 'PICT' (4518) {
	"tiles/mill_tool_17.png"
};

resource 'PICT' (4519) {
	"tiles/mill_tool_18.png"
};

resource 'PICT' (4520) {
	"tiles/mill_tool_19.png"
};

resource 'PICT' (4521) {
	"tiles/mill_tool_20.png"
};

resource 'PICT' (4522) {
	"tiles/mill_tool_21.png"
};

resource 'PICT' (4523) {
	"tiles/mill_tool_22.png"
};

resource 'PICT' (4524) {
	"tiles/mill_tool_23.png"
};

resource 'PICT' (4525) {
	"tiles/mill_tool_24.png"
};

resource 'PICT' (4526) {
	"tiles/mill_tool_25.png"
};

resource 'PICT' (12501) {
	"tiles/lathe_tool_200.png"
};

resource 'PICT' (12502) {
	"tiles/lathe_tool_201.png"
};

resource 'PICT' (12503) {
	"tiles/lathe_tool_202.png"
};

resource 'PICT' (12504) {
	"tiles/lathe_tool_203.png"
};

resource 'PICT' (12505) {
	"tiles/lathe_tool_204.png"
};

resource 'PICT' (12506) {
	"tiles/lathe_tool_205.png"
};

resource 'PICT' (12507) {
	"tiles/lathe_tool_206.png"
};

resource 'PICT' (12508) {
	"tiles/lathe_tool_207.png"
};

resource 'PICT' (12509) {
	"tiles/lathe_tool_208.png"
};

resource 'PICT' (12510) {
	"tiles/lathe_tool_209.png"
};

resource 'PICT' (12511) {
	"tiles/lathe_tool_210.png"
};

resource 'PICT' (12512) {
	"tiles/lathe_tool_211.png"
};

resource 'PICT' (12513) {
	"tiles/lathe_tool_212.png"
};

resource 'PICT' (12514) {
	"tiles/lathe_tool_213.png"
};

resource 'PICT' (12515) {
	"tiles/lathe_tool_214.png"
};

resource 'PICT' (12516) {
	"tiles/lathe_tool_215.png"
};

resource 'PICT' (12517) {
	"tiles/lathe_tool_216.png"
};

resource 'PICT' (12518) {
	"tiles/lathe_tool_217.png"
};

resource 'PICT' (12519) {
	"tiles/lathe_tool_218.png"
};

resource 'PICT' (10006) {
	"tiles/tool_other.png"
};

resource 'PICT' (9055) {
	"tiles/modifier.png"
};

resource 'PICT' (147) {
	"tiles/arrow_up.png"
};

resource 'PICT' (148) {
	"tiles/arrow_down.png"
};

resource 'PICT' (155) {
	"tiles/arrow_up_pos.png"
};

resource 'PICT' (156) {
	"tiles/arrow_down_pos.png"
};
