#include "Types.r"

resource 'WIND' (128, "Main") {
	{40, 40, 340, 540},
	documentProc,
	visible,
	goAway,
	0x1A2B,
	"Main",
	noAutoCenter
};

resource 'WIND' (129) {
	{-10, 0, 100, 200},
	zoomDocProc,
	invisible,
	noGoAway,
	0x0,
	"",
	noAutoCenter
};
