# The graphics preferences window (102): the spline segments (2) and pick tolerance (5), the
# facet accuracy field (10) with its slider (12), the solid faces radio pair (15, 16), the
# display and simulation checks (21 to 25, 28), the restart notes (26, 27), the simulation
# settings button (29), the colour swatch (32) with its slider (33); frames and titles between.
resource 'DLOG' (128, "Graphics Preferences") {
	{80, 80, 432, 480},
	noGrowDocProc,
	invisible,
	goAway,
	0x0,
	128,
	"Graphics",
	alertPositionMainScreen
};

resource 'DITL' (128, "Graphics Preferences") {
	{	/* array DITLarray: 35 elements */
		/* [1] apply */
		{322, 300, 342, 380},
		Button {
			enabled,
			"Apply"
		},
		/* [2] spline segments */
		{16, 180, 32, 240},
		EditText {
			enabled,
			"32"
		},
		/* [3] frame of 2 */
		{14, 178, 34, 242},
		UserItem {
			disabled
		},
		/* [4] label of 2 */
		{16, 16, 32, 170},
		StaticText {
			disabled,
			"Spline segments"
		},
		/* [5] pick tolerance */
		{40, 180, 56, 240},
		EditText {
			enabled,
			"5"
		},
		/* [6] frame of 5 */
		{38, 178, 58, 242},
		UserItem {
			disabled
		},
		/* [7] label of 5 */
		{40, 16, 56, 170},
		StaticText {
			disabled,
			"Pick tolerance (pixels)"
		},
		/* [8] frame of the facet accuracy */
		{66, 8, 136, 392},
		UserItem {
			disabled
		},
		/* [9] title of 8 */
		{74, 16, 90, 120},
		StaticText {
			disabled,
			"Facet accuracy"
		},
		/* [10] facet accuracy */
		{74, 180, 90, 300},
		EditText {
			enabled,
			"0.01"
		},
		/* [11] frame of 10 */
		{72, 178, 92, 302},
		UserItem {
			disabled
		},
		/* [12] facet slider */
		{104, 16, 120, 300},
		UserItem {
			enabled
		},
		/* [13] frame of the radio pair */
		{142, 8, 184, 392},
		UserItem {
			disabled
		},
		/* [14] title of 13 */
		{150, 16, 166, 100},
		StaticText {
			disabled,
			"Solid faces"
		},
		/* [15] radio on */
		{150, 110, 166, 250},
		RadioButton {
			enabled,
			"Only where needed"
		},
		/* [16] radio off */
		{150, 256, 166, 388},
		RadioButton {
			enabled,
			"Always"
		},
		/* [17] frame of the display checks */
		{190, 8, 300, 196},
		UserItem {
			disabled
		},
		/* [18] title of 17 */
		{196, 16, 212, 120},
		StaticText {
			disabled,
			"Display"
		},
		/* [19] frame of the simulation checks */
		{190, 204, 300, 392},
		UserItem {
			disabled
		},
		/* [20] title of 19 */
		{196, 212, 212, 320},
		StaticText {
			disabled,
			"Simulation"
		},
		/* [21] smooth shading */
		{216, 16, 232, 190},
		CheckBox {
			enabled,
			"Smooth shading"
		},
		/* [22] tool clipping */
		{236, 16, 252, 190},
		CheckBox {
			enabled,
			"Clip tools"
		},
		/* [23] first simulation switch */
		{216, 212, 232, 388},
		CheckBox {
			enabled,
			"Show stock"
		},
		/* [24] second simulation switch */
		{236, 212, 252, 388},
		CheckBox {
			enabled,
			"Show tool path"
		},
		/* [25] extra offscreen */
		{256, 16, 272, 190},
		CheckBox {
			enabled,
			"Extra offscreen image"
		},
		/* [26] note: port exists, check off */
		{276, 16, 296, 190},
		StaticText {
			disabled,
			"Takes effect after a restart."
		},
		/* [27] note: no port, check on */
		{276, 16, 296, 190},
		StaticText {
			disabled,
			"Needs a restart to take effect."
		},
		/* [28] simulation module extra */
		{256, 212, 272, 388},
		CheckBox {
			enabled,
			"Control mode extra"
		},
		/* [29] simulation module settings */
		{276, 212, 296, 388},
		Button {
			enabled,
			"Simulation..."
		},
		/* [30] frame of the colour */
		{306, 8, 352, 280},
		UserItem {
			disabled
		},
		/* [31] title of 30 */
		{312, 16, 328, 100},
		StaticText {
			disabled,
			"Highlight"
		},
		/* [32] colour swatch */
		{312, 236, 344, 272},
		UserItem {
			disabled
		},
		/* [33] colour slider */
		{330, 16, 346, 226},
		UserItem {
			enabled
		},
		/* [34] frame of the apply button */
		{316, 290, 348, 392},
		UserItem {
			disabled
		},
		/* [35] label of 33 */
		{312, 110, 328, 226},
		StaticText {
			disabled,
			"colour"
		}
	}
};
