# The synchronisation chart (window 201): a document window with both scroll bars, made hidden and
# shown once its controls and columns are laid out; the chart sets its own width from the flows.
resource 'WIND' (900, "Synchronisation") {
	{44, 40, 724, 246},
	zoomDocProc,
	invisible,
	goAway,
	0x0,
	"Synchronisation",
	noAutoCenter
};
