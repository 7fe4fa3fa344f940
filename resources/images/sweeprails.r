# The sweep dialogs' rail pictures: 7008 and 7010 the first and second rail's markers (icon
# slots 38 and 55) with their masks 7508 and 7510 (slots 39 and 56); 31540 to 31543 the marker
# sources of items 5 and 6 by rail state. The images are drawn by
# sweeprails/make_sweep_rail_images.py.
resource 'PICT' (7008) {
	"sweeprails/rail1.png"
};

resource 'PICT' (7508) {
	"sweeprails/rail1_mask.png"
};

resource 'PICT' (7010) {
	"sweeprails/rail2.png"
};

resource 'PICT' (7510) {
	"sweeprails/rail2_mask.png"
};

resource 'PICT' (31540) {
	"sweeprails/source_rail1.png"
};

resource 'PICT' (31541) {
	"sweeprails/source_placed.png"
};

resource 'PICT' (31542) {
	"sweeprails/source_rail2.png"
};

resource 'PICT' (31543) {
	"sweeprails/source_waiting.png"
};
