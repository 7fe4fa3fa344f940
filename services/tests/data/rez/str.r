resource 'STR ' (140) {
	"\0x41BC"
};

resource 'STR ' (141) {
	"abc\0x00def"
};

resource 'STR ' (142) {
	"first line\nsecond "
	"half"
};

resource 'STR ' (143) {
	"C:\\dir\\x"
};

resource 'STR ' (-144, purgeable) {
	""
};

resource 'STR ' (145) {
	"say \"hi\""
};
