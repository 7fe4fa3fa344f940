# The two list windows of the Windows menu and the summary toggles: the workgroup list (window
# 53) and the operation summary (window 55). Both are made hidden at the place they were last
# left at (their bounds here are rewritten when they close) and shown once filled.
resource 'WIND' (129, "Workgroups") {
	{60, 20, 360, 260},
	documentProc,
	invisible,
	goAway,
	0x0,
	"Workgroups",
	noAutoCenter
};

resource 'WIND' (132, "Operation Summary") {
	{60, 280, 420, 720},
	documentProc,
	invisible,
	goAway,
	0x0,
	"Operation Summary",
	noAutoCenter
};
