# The frames of the printed keyboard shortcut reference: the page is laid out from this
# picture's frame (shortcut_sheet/, drawn by shortcut_sheet/make_sheet_image.py).

resource 'PICT' (888) {
	"shortcut_sheet/sheet.png"
};
