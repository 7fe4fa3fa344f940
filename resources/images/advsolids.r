# The solid and surface modelling palettes' pictures: windows 152 (30030 + item), 105
# (30000 + item), 106 (30050 + item) and 116 (30090 + item, 30120 for item 10), each
# pressed as id + 100. The images are drawn by advsolids/make_advsolids_images.py.
resource 'PICT' (30031) {
	"advsolids/p30031.png"
};

resource 'PICT' (30131) {
	"advsolids/p30131.png"
};

resource 'PICT' (30032) {
	"advsolids/p30032.png"
};

resource 'PICT' (30132) {
	"advsolids/p30132.png"
};

resource 'PICT' (30033) {
	"advsolids/p30033.png"
};

resource 'PICT' (30133) {
	"advsolids/p30133.png"
};

resource 'PICT' (30034) {
	"advsolids/p30034.png"
};

resource 'PICT' (30134) {
	"advsolids/p30134.png"
};

resource 'PICT' (30035) {
	"advsolids/p30035.png"
};

resource 'PICT' (30135) {
	"advsolids/p30135.png"
};

resource 'PICT' (30036) {
	"advsolids/p30036.png"
};

resource 'PICT' (30136) {
	"advsolids/p30136.png"
};

resource 'PICT' (30037) {
	"advsolids/p30037.png"
};

resource 'PICT' (30137) {
	"advsolids/p30137.png"
};

resource 'PICT' (30038) {
	"advsolids/p30038.png"
};

resource 'PICT' (30138) {
	"advsolids/p30138.png"
};

resource 'PICT' (30039) {
	"advsolids/p30039.png"
};

resource 'PICT' (30139) {
	"advsolids/p30139.png"
};

resource 'PICT' (30001) {
	"advsolids/p30001.png"
};

resource 'PICT' (30101) {
	"advsolids/p30101.png"
};

resource 'PICT' (30002) {
	"advsolids/p30002.png"
};

resource 'PICT' (30102) {
	"advsolids/p30102.png"
};

resource 'PICT' (30003) {
	"advsolids/p30003.png"
};

resource 'PICT' (30103) {
	"advsolids/p30103.png"
};

resource 'PICT' (30004) {
	"advsolids/p30004.png"
};

resource 'PICT' (30104) {
	"advsolids/p30104.png"
};

resource 'PICT' (30005) {
	"advsolids/p30005.png"
};

resource 'PICT' (30105) {
	"advsolids/p30105.png"
};

resource 'PICT' (30006) {
	"advsolids/p30006.png"
};

resource 'PICT' (30106) {
	"advsolids/p30106.png"
};

resource 'PICT' (30007) {
	"advsolids/p30007.png"
};

resource 'PICT' (30107) {
	"advsolids/p30107.png"
};

resource 'PICT' (30008) {
	"advsolids/p30008.png"
};

resource 'PICT' (30108) {
	"advsolids/p30108.png"
};

resource 'PICT' (30009) {
	"advsolids/p30009.png"
};

resource 'PICT' (30109) {
	"advsolids/p30109.png"
};

resource 'PICT' (30051) {
	"advsolids/p30051.png"
};

resource 'PICT' (30151) {
	"advsolids/p30151.png"
};

resource 'PICT' (30052) {
	"advsolids/p30052.png"
};

resource 'PICT' (30152) {
	"advsolids/p30152.png"
};

resource 'PICT' (30053) {
	"advsolids/p30053.png"
};

resource 'PICT' (30153) {
	"advsolids/p30153.png"
};

resource 'PICT' (30054) {
	"advsolids/p30054.png"
};

resource 'PICT' (30154) {
	"advsolids/p30154.png"
};

resource 'PICT' (30055) {
	"advsolids/p30055.png"
};

resource 'PICT' (30155) {
	"advsolids/p30155.png"
};

resource 'PICT' (30056) {
	"advsolids/p30056.png"
};

resource 'PICT' (30156) {
	"advsolids/p30156.png"
};

resource 'PICT' (30057) {
	"advsolids/p30057.png"
};

resource 'PICT' (30157) {
	"advsolids/p30157.png"
};

resource 'PICT' (30058) {
	"advsolids/p30058.png"
};

resource 'PICT' (30158) {
	"advsolids/p30158.png"
};

resource 'PICT' (30059) {
	"advsolids/p30059.png"
};

resource 'PICT' (30159) {
	"advsolids/p30159.png"
};

resource 'PICT' (30091) {
	"advsolids/p30091.png"
};

resource 'PICT' (30191) {
	"advsolids/p30191.png"
};

resource 'PICT' (30092) {
	"advsolids/p30092.png"
};

resource 'PICT' (30192) {
	"advsolids/p30192.png"
};

resource 'PICT' (30093) {
	"advsolids/p30093.png"
};

resource 'PICT' (30193) {
	"advsolids/p30193.png"
};

resource 'PICT' (30094) {
	"advsolids/p30094.png"
};

resource 'PICT' (30194) {
	"advsolids/p30194.png"
};

resource 'PICT' (30095) {
	"advsolids/p30095.png"
};

resource 'PICT' (30195) {
	"advsolids/p30195.png"
};

resource 'PICT' (30096) {
	"advsolids/p30096.png"
};

resource 'PICT' (30196) {
	"advsolids/p30196.png"
};

resource 'PICT' (30097) {
	"advsolids/p30097.png"
};

resource 'PICT' (30197) {
	"advsolids/p30197.png"
};

resource 'PICT' (30098) {
	"advsolids/p30098.png"
};

resource 'PICT' (30198) {
	"advsolids/p30198.png"
};

resource 'PICT' (30099) {
	"advsolids/p30099.png"
};

resource 'PICT' (30199) {
	"advsolids/p30199.png"
};

resource 'PICT' (30120) {
	"advsolids/p30120.png"
};

resource 'PICT' (30220) {
	"advsolids/p30220.png"
};

