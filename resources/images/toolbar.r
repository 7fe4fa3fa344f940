# The display toolbar's pictures (window 121): the disabled face 31300 and the switches
# 31304 to 31329 and the profiler's 31425 to 31428, each with its pressed form (id + 100), the STOP
# button 31310 and 31410, the four states of items 7 (31358 to 31361) and 9 (31362 to 31365),
# the progress strip 10506 and its end face 10505. The images are drawn by
# toolbar/make_toolbar_images.py.
resource 'PICT' (10505) {
	"toolbar/p10505.png"
};

resource 'PICT' (10506) {
	"toolbar/p10506.png"
};

resource 'PICT' (31300) {
	"toolbar/p31300.png"
};

resource 'PICT' (31304) {
	"toolbar/p31304.png"
};

resource 'PICT' (31305) {
	"toolbar/p31305.png"
};

resource 'PICT' (31306) {
	"toolbar/p31306.png"
};

resource 'PICT' (31308) {
	"toolbar/p31308.png"
};

resource 'PICT' (31310) {
	"toolbar/p31310.png"
};

resource 'PICT' (31311) {
	"toolbar/p31311.png"
};

resource 'PICT' (31312) {
	"toolbar/p31312.png"
};

resource 'PICT' (31314) {
	"toolbar/p31314.png"
};

resource 'PICT' (31315) {
	"toolbar/p31315.png"
};

resource 'PICT' (31320) {
	"toolbar/p31320.png"
};

resource 'PICT' (31321) {
	"toolbar/p31321.png"
};

resource 'PICT' (31322) {
	"toolbar/p31322.png"
};

resource 'PICT' (31323) {
	"toolbar/p31323.png"
};

resource 'PICT' (31325) {
	"toolbar/p31325.png"
};

resource 'PICT' (31326) {
	"toolbar/p31326.png"
};

resource 'PICT' (31327) {
	"toolbar/p31327.png"
};

resource 'PICT' (31329) {
	"toolbar/p31329.png"
};

resource 'PICT' (31358) {
	"toolbar/p31358.png"
};

resource 'PICT' (31359) {
	"toolbar/p31359.png"
};

resource 'PICT' (31360) {
	"toolbar/p31360.png"
};

resource 'PICT' (31361) {
	"toolbar/p31361.png"
};

resource 'PICT' (31362) {
	"toolbar/p31362.png"
};

resource 'PICT' (31363) {
	"toolbar/p31363.png"
};

resource 'PICT' (31364) {
	"toolbar/p31364.png"
};

resource 'PICT' (31365) {
	"toolbar/p31365.png"
};

resource 'PICT' (31400) {
	"toolbar/p31400.png"
};

resource 'PICT' (31404) {
	"toolbar/p31404.png"
};

resource 'PICT' (31405) {
	"toolbar/p31405.png"
};

resource 'PICT' (31406) {
	"toolbar/p31406.png"
};

resource 'PICT' (31408) {
	"toolbar/p31408.png"
};

resource 'PICT' (31410) {
	"toolbar/p31410.png"
};

resource 'PICT' (31411) {
	"toolbar/p31411.png"
};

resource 'PICT' (31412) {
	"toolbar/p31412.png"
};

resource 'PICT' (31414) {
	"toolbar/p31414.png"
};

resource 'PICT' (31415) {
	"toolbar/p31415.png"
};

resource 'PICT' (31420) {
	"toolbar/p31420.png"
};

resource 'PICT' (31421) {
	"toolbar/p31421.png"
};

resource 'PICT' (31422) {
	"toolbar/p31422.png"
};

resource 'PICT' (31423) {
	"toolbar/p31423.png"
};

resource 'PICT' (31425) {
	"toolbar/p31425.png"
};

resource 'PICT' (31426) {
	"toolbar/p31426.png"
};

resource 'PICT' (31427) {
	"toolbar/p31427.png"
};

resource 'PICT' (31428) {
	"toolbar/p31428.png"
};

resource 'PICT' (31429) {
	"toolbar/p31429.png"
};

resource 'PICT' (31525) {
	"toolbar/p31525.png"
};

resource 'PICT' (31526) {
	"toolbar/p31526.png"
};

resource 'PICT' (31527) {
	"toolbar/p31527.png"
};

resource 'PICT' (31528) {
	"toolbar/p31528.png"
};

