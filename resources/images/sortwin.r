# The drill-position sort window's pictures (window 82): the pattern picture of item 20 for each
# method, band axis and start corner (8210 to 8240) and the illustrations of items 21 to 26
# (8251 to 8256), drawn by sortwin/make_sortwin_images.py.
resource 'PICT' (8210) {
	"sortwin/8210.png"
};

resource 'PICT' (8211) {
	"sortwin/8211.png"
};

resource 'PICT' (8212) {
	"sortwin/8212.png"
};

resource 'PICT' (8213) {
	"sortwin/8213.png"
};

resource 'PICT' (8220) {
	"sortwin/8220.png"
};

resource 'PICT' (8221) {
	"sortwin/8221.png"
};

resource 'PICT' (8222) {
	"sortwin/8222.png"
};

resource 'PICT' (8223) {
	"sortwin/8223.png"
};

resource 'PICT' (8230) {
	"sortwin/8230.png"
};

resource 'PICT' (8231) {
	"sortwin/8231.png"
};

resource 'PICT' (8232) {
	"sortwin/8232.png"
};

resource 'PICT' (8233) {
	"sortwin/8233.png"
};

resource 'PICT' (8240) {
	"sortwin/8240.png"
};

resource 'PICT' (8251) {
	"sortwin/8251.png"
};

resource 'PICT' (8252) {
	"sortwin/8252.png"
};

resource 'PICT' (8253) {
	"sortwin/8253.png"
};

resource 'PICT' (8254) {
	"sortwin/8254.png"
};

resource 'PICT' (8255) {
	"sortwin/8255.png"
};

resource 'PICT' (8256) {
	"sortwin/8256.png"
};

