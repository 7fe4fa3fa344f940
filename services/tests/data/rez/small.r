resource 'jver' (1) {
	3
};

resource 'wver' (1) {
	258
};

resource 'TYPE' (2) {
	-2
};

resource 'fntr' (17) {
	21,
	9
};

resource 'Clmn' (1) {
	$"7F"
};

resource 'GE 1' (4) {
	$"0A0B 0C"
};

data 'tver' (1) {
	5
};
