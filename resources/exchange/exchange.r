resource 'ever' (0) {
	17
};

resource 'vers' (1) {
	0x6,
	0x0,
	release,
	0x0,
	verUS,
	"6.0",
	"6.0, Korvanex exchange"
};
