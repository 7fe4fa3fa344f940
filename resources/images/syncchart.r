# The synchronisation chart's pictures (window 201): its controls, mode strip, header band and
# change labels, drawn by syncchart/make_sync_chart_images.py.
resource 'PICT' (20004) {
	"syncchart/sync_20004.png"
};

resource 'PICT' (20005) {
	"syncchart/sync_20005.png"
};

resource 'PICT' (20006) {
	"syncchart/sync_20006.png"
};

resource 'PICT' (20007) {
	"syncchart/sync_20007.png"
};

resource 'PICT' (20030) {
	"syncchart/sync_20030.png"
};

resource 'PICT' (20031) {
	"syncchart/sync_20031.png"
};

resource 'PICT' (20032) {
	"syncchart/sync_20032.png"
};

resource 'PICT' (20033) {
	"syncchart/sync_20033.png"
};

resource 'PICT' (20035) {
	"syncchart/sync_20035.png"
};

resource 'PICT' (20040) {
	"syncchart/sync_20040.png"
};

resource 'PICT' (20041) {
	"syncchart/sync_20041.png"
};

resource 'PICT' (20042) {
	"syncchart/sync_20042.png"
};

resource 'PICT' (20046) {
	"syncchart/sync_20046.png"
};

resource 'PICT' (20047) {
	"syncchart/sync_20047.png"
};

resource 'PICT' (20048) {
	"syncchart/sync_20048.png"
};

resource 'PICT' (20049) {
	"syncchart/sync_20049.png"
};

resource 'PICT' (20050) {
	"syncchart/sync_20050.png"
};

resource 'PICT' (20051) {
	"syncchart/sync_20051.png"
};

resource 'PICT' (20052) {
	"syncchart/sync_20052.png"
};

resource 'PICT' (20053) {
	"syncchart/sync_20053.png"
};

resource 'PICT' (20054) {
	"syncchart/sync_20054.png"
};

resource 'PICT' (20055) {
	"syncchart/sync_20055.png"
};

resource 'PICT' (20056) {
	"syncchart/sync_20056.png"
};

resource 'PICT' (20057) {
	"syncchart/sync_20057.png"
};

resource 'PICT' (20058) {
	"syncchart/sync_20058.png"
};

resource 'PICT' (20059) {
	"syncchart/sync_20059.png"
};

resource 'PICT' (20060) {
	"syncchart/sync_20060.png"
};

resource 'PICT' (20061) {
	"syncchart/sync_20061.png"
};

resource 'PICT' (20062) {
	"syncchart/sync_20062.png"
};

resource 'PICT' (20063) {
	"syncchart/sync_20063.png"
};

resource 'PICT' (20064) {
	"syncchart/sync_20064.png"
};

resource 'PICT' (20065) {
	"syncchart/sync_20065.png"
};

resource 'PICT' (20066) {
	"syncchart/sync_20066.png"
};

resource 'PICT' (20067) {
	"syncchart/sync_20067.png"
};

resource 'PICT' (20068) {
	"syncchart/sync_20068.png"
};

resource 'PICT' (20069) {
	"syncchart/sync_20069.png"
};

resource 'PICT' (20070) {
	"syncchart/sync_20070.png"
};

resource 'PICT' (20071) {
	"syncchart/sync_20071.png"
};

resource 'PICT' (20072) {
	"syncchart/sync_20072.png"
};

resource 'PICT' (20073) {
	"syncchart/sync_20073.png"
};

resource 'PICT' (20074) {
	"syncchart/sync_20074.png"
};

resource 'PICT' (26001) {
	"syncchart/sync_26001.png"
};

resource 'PICT' (26002) {
	"syncchart/sync_26002.png"
};

resource 'PICT' (26003) {
	"syncchart/sync_26003.png"
};

resource 'PICT' (20002) {
	"syncchart/sync_20002.png"
};

resource 'PICT' (20043) {
	"syncchart/sync_20043.png"
};

resource 'PICT' (20044) {
	"syncchart/sync_20044.png"
};

resource 'PICT' (20045) {
	"syncchart/sync_20045.png"
};
