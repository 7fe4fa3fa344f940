# The modifier-key palette's toggles (window 202): the key face of the shift, command and option
# toggles (19060) and the control toggle (19061), with their pressed forms (+ 100), drawn by
# modkeys/make_modkeys_images.py.
resource 'PICT' (19060) {
	"modkeys/m19060.png"
};

resource 'PICT' (19160) {
	"modkeys/m19160.png"
};

resource 'PICT' (19061) {
	"modkeys/m19061.png"
};

resource 'PICT' (19161) {
	"modkeys/m19161.png"
};
