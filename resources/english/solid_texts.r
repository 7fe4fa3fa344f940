resource 'STR#' (45, "Solid operation kinds") {
	{	/* array StringArray: 49 elements */
		/* [1] */
		"Sphere",
		/* [2] */
		"Block",
		/* [3] */
		"Extrude",
		/* [4] */
		"Revolve",
		/* [5] */
		"Swept solid",
		/* [6] */
		"Loft",
		/* [7] */
		"Union",
		/* [8] */
		"Subtract",
		/* [9] */
		"Intersect",
		/* [10] */
		"Round",
		/* [11] */
		"Chamfer",
		/* [12] */
		"Mirror",
		/* [13] */
		"Rotate",
		/* [14] */
		"Translate",
		/* [15] */
		"Copy",
		/* [16] */
		"Explode",
		/* [17] */
		"Mirror, copies joined",
		/* [18] */
		"Rotate, copies joined",
		/* [19] */
		"Translate, copies joined",
		/* [20] */
		"Slice by plane",
		/* [21] */
		"Imported",
		/* [22] */
		"Planar sheets",
		/* [23] */
		"Revolved sheet",
		/* [24] */
		"Lofted sheet",
		/* [25] */
		"Swept sheet",
		/* [26] */
		"Boundary surface",
		/* [27] */
		"Solid from sheets",
		/* [28] */
		"Stitch",
		/* [29] */
		"Shrinkage scale",
		/* [30] */
		"Shell or offset",
		/* [31] */
		"Unstitch",
		/* [32] */
		"Variable round",
		/* [33] */
		"Slice by body",
		/* [34] */
		"Draft",
		/* [35] */
		"Trim sheets",
		/* [36] */
		"Untrim sheet",
		/* [37] */
		"Faces to sheets",
		/* [38] */
		"Separate faces",
		/* [39] */
		"",
		/* [40] */
		"Absolute rotate",
		/* [41] */
		"Absolute translate",
		/* [42] */
		"Absolute rotate, copies joined",
		/* [43] */
		"Absolute translate, copies joined",
		/* [44] */
		"Extend to point",
		/* [45] */
		"Extend to box",
		/* [46] */
		"Facet import",
		/* [47] */
		"Body file import",
		/* [48] */
		"Placed solid",
		/* [49] */
		"Auxiliary body"
	}
};

resource 'STR#' (56, "Solid messages") {
	{	/* array StringArray: 63 elements */
		/* [1] */
		"",
		/* [2] */
		"",
		/* [3] */
		"",
		/* [4] */
		"",
		/* [5] */
		"",
		/* [6] */
		"Select one or more solids first.",
		/* [7] */
		"The facet accuracy must be greater than 0.",
		/* [8] */
		"List at least two solids to combine them.",
		/* [9] */
		"",
		/* [10] */
		"Select exactly one solid for this command.",
		/* [11] */
		"This solid was not made by an operation that can be edited: it was imported or made by a plug-in.",
		/* [12] */
		"",
		/* [13] */
		"Select one or more closed profiles to extrude.",
		/* [14] */
		"The extrusion is too short: its start and end distances must differ by more than 0.00005.",
		/* [15] */
		"Select one or more profiles to revolve.",
		/* [16] */
		"Select two or more closed profiles to loft a solid through.",
		/* [17] */
		"A closed loft needs at least three profiles.",
		/* [18] */
		"The profiles cannot be matched: give them the same number of corners, or select the same number of points on each.",
		/* [19] */
		"Select two or more profiles to loft a sheet through.",
		/* [20] */
		"",
		/* [21] */
		"A round or chamfer in this solid's history has no recorded edges left, so the solid cannot be rebuilt.",
		/* [22] */
		"This solid's history links back to itself, so the solid cannot be rebuilt.",
		/* [23] */
		"A solid in this solid's history has lost its place in its family, so the solid cannot be rebuilt.",
		/* [24] */
		"Select at least one more profile: a loft needs two or more.",
		/* [25] */
		"",
		/* [26] */
		"Select exactly one profile to revolve into a sheet.",
		/* [27] */
		"Select three or four open curves, or one closed profile with three or four corners, to bound the surface.",
		/* [28] */
		"The boundary curves do not meet end to end round the surface.",
		/* [29] */
		"",
		/* [30] */
		"No sheet is listed: list the sheets to stitch.",
		/* [31] */
		"This part has solids, but the solid modeller is not running: its solids are not shown.",
		/* [32] */
		"The solid modeller is not loaded: the part's solids will be dropped from the saved file.",
		/* [33] */
		"A selected solid has more than one lump: separate its lumps before offsetting it.",
		/* [34] */
		"Only solids can be shelled: a selected body is a sheet, a wire or a facet body.",
		/* [35] */
		"Drag a rail marker onto the curve to sweep along before sweeping.",
		/* [36] */
		"The rail curve cannot be followed as one chain of lines, arcs and curves.",
		/* [37] */
		"Select the section curves to sweep along the rail.",
		/* [38] */
		"",
		/* [39] */
		"These solids could not be remade and keep their old shape; Rebuild will try them again: %s",
		/* [40] */
		"The sections cannot be swept: they must lie in order along the rail, at different places, and match each other.",
		/* [41] */
		"A closed rail takes only one section.",
		/* [42] */
		"Select exactly one sheet solid to trim, and the curve to trim it by.",
		/* [43] */
		"Select exactly one sheet solid, made of a single face.",
		/* [44] */
		"Select the faces to draft and the edges they turn about.",
		/* [45] */
		"Each face to draft needs a selected edge of its own, or a neighbouring selected face that has one.",
		/* [46] */
		"Some cuts did not go right across their solid: those solids were not split completely.",
		/* [47] */
		"",
		/* [48] */
		"",
		/* [49] */
		"",
		/* [50] */
		"",
		/* [51] */
		"",
		/* [52] */
		"",
		/* [53] */
		"",
		/* [54] */
		"",
		/* [55] */
		"",
		/* [56] */
		"",
		/* [57] */
		"",
		/* [58] */
		"",
		/* [59] */
		"",
		/* [60] */
		"",
		/* [61] */
		"",
		/* [62] */
		"Select exactly two solids to swap them.",
		/* [63] */
		"One of the two solids is made from the other: they cannot trade places."
	}
};

resource 'STR#' (41, "New solid names and progress stems") {
	{	/* array StringArray: 22 elements */
		/* [1] */
		"Sphere",
		/* [2] */
		"Block",
		/* [3] */
		"Extruded solid",
		/* [4] */
		"Revolved solid",
		/* [5] */
		"Loft",
		/* [6] */
		"",
		/* [7] */
		"",
		/* [8] */
		"",
		/* [9] */
		"",
		/* [10] */
		"",
		/* [11] */
		"",
		/* [12] */
		"Imported body",
		/* [13] */
		"",
		/* [14] */
		"Sweep",
		/* [15] */
		"Checking body ",
		/* [16] */
		"",
		/* [17] */
		"Checking face ",
		/* [18] */
		"",
		/* [19] */
		"",
		/* [20] */
		"",
		/* [21] */
		"",
		/* [22] */
		"Facet body"
	}
};

resource 'STR#' (42, "Names of new solids") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"",
		/* [2] */
		"Planar sheet",
		/* [3] */
		"Revolved sheet",
		/* [4] */
		"Lofted sheet",
		/* [5] */
		"",
		/* [6] */
		"Boundary surface",
		/* [7] */
		"Stitched"
	}
};

resource 'STR#' (58, "Solid history questions") {
	{	/* array StringArray: 7 elements */
		/* [1] */
		"Surface area",
		/* [2] */
		"Area",
		/* [3] */
		"Volume",
		/* [4] */
		"Boundary length",
		/* [5] */
		"Clear the history of the selected solids? Solids that only their history needs are deleted.",
		/* [6] */
		"Body Properties",
		/* [7] */
		"Facet Body Properties"
	}
};

resource 'STR#' (57, "Solid modeller errors") {
	{	/* array StringArray: 487 elements */
		/* [1] */
		"This modelling operation is not available in the solid modeller.",
		/* [2] */
		"The solid modeller is not loaded.",
		/* [3] */
		"The solid modeller module is missing or cannot be started.",
		/* [4] */
		"A value given to the solid modeller is out of range.",
		/* [5] */
		"The solid named is not in the modeller's database.",
		/* [6] */
		"The face, edge or vertex named no longer exists.",
		/* [7] */
		"The entity is not of the kind this operation needs.",
		/* [8] */
		"The solid modeller failed inside the operation.",
		/* [9] */
		"The solid modeller could not complete the operation.",
		/* [10] */
		"The operation left no solid.",
		/* [11] */
		"The operation was stopped.",
		/* [12] */
		"Select the edges or faces the operation works on first.",
		/* [13] */
		"The solid data is damaged.",
		/* [14] */
		"The solid data was not written by this program, or by a later version of it.",
		/* [15] */
		"The solid modeller cannot read a body of the solid data.",
		/* [16] */
		"No solid database is open.",
		/* [17] */
		"The attribute definition exists already or is malformed.",
		/* [18] */
		"The body check found a fault.",
		/* [19] */
		"The geometry handed to the modeller has malformed numbers.",
		/* [20] */
		"The modeller rejects the faces and edges it was given: they do not form a body.",
		/* [21] */
		"The entity carries no such attribute.",
		/* [22] */
		"The solid modeller reported error 22.",
		/* [23] */
		"The solid modeller reported error 23.",
		/* [24] */
		"The solid modeller reported error 24.",
		/* [25] */
		"The solid modeller reported error 25.",
		/* [26] */
		"The solid modeller reported error 26.",
		/* [27] */
		"The solid modeller reported error 27.",
		/* [28] */
		"The solid modeller reported error 28.",
		/* [29] */
		"The solid modeller reported error 29.",
		/* [30] */
		"The solid modeller reported error 30.",
		/* [31] */
		"The solid modeller reported error 31.",
		/* [32] */
		"The solid modeller reported error 32.",
		/* [33] */
		"The solid modeller reported error 33.",
		/* [34] */
		"The solid modeller reported error 34.",
		/* [35] */
		"The solid modeller reported error 35.",
		/* [36] */
		"The solid modeller reported error 36.",
		/* [37] */
		"The solid modeller reported error 37.",
		/* [38] */
		"The solid modeller reported error 38.",
		/* [39] */
		"The solid modeller reported error 39.",
		/* [40] */
		"The solid modeller reported error 40.",
		/* [41] */
		"The solid modeller reported error 41.",
		/* [42] */
		"The solid modeller reported error 42.",
		/* [43] */
		"The solid modeller reported error 43.",
		/* [44] */
		"The solid modeller reported error 44.",
		/* [45] */
		"The solid modeller reported error 45.",
		/* [46] */
		"The solid modeller reported error 46.",
		/* [47] */
		"The solid modeller reported error 47.",
		/* [48] */
		"The solid modeller reported error 48.",
		/* [49] */
		"The solid modeller reported error 49.",
		/* [50] */
		"The solid modeller reported error 50.",
		/* [51] */
		"The solid modeller reported error 51.",
		/* [52] */
		"The solid modeller reported error 52.",
		/* [53] */
		"The solid modeller reported error 53.",
		/* [54] */
		"The solid modeller reported error 54.",
		/* [55] */
		"The solid modeller reported error 55.",
		/* [56] */
		"The solid modeller reported error 56.",
		/* [57] */
		"The solid modeller reported error 57.",
		/* [58] */
		"The solid modeller reported error 58.",
		/* [59] */
		"The solid modeller reported error 59.",
		/* [60] */
		"The solid modeller reported error 60.",
		/* [61] */
		"The solid modeller reported error 61.",
		/* [62] */
		"The solid modeller reported error 62.",
		/* [63] */
		"The solid modeller reported error 63.",
		/* [64] */
		"The solid modeller reported error 64.",
		/* [65] */
		"The solid modeller reported error 65.",
		/* [66] */
		"The solid modeller reported error 66.",
		/* [67] */
		"The solid modeller reported error 67.",
		/* [68] */
		"The solid modeller reported error 68.",
		/* [69] */
		"The solid modeller reported error 69.",
		/* [70] */
		"The solid modeller reported error 70.",
		/* [71] */
		"The solid modeller reported error 71.",
		/* [72] */
		"The solid modeller reported error 72.",
		/* [73] */
		"The solid modeller reported error 73.",
		/* [74] */
		"The solid modeller reported error 74.",
		/* [75] */
		"The solid modeller reported error 75.",
		/* [76] */
		"The solid modeller reported error 76.",
		/* [77] */
		"The solid modeller reported error 77.",
		/* [78] */
		"The solid modeller reported error 78.",
		/* [79] */
		"The solid modeller reported error 79.",
		/* [80] */
		"The solid modeller reported error 80.",
		/* [81] */
		"The solid modeller reported error 81.",
		/* [82] */
		"The solid modeller reported error 82.",
		/* [83] */
		"The solid modeller reported error 83.",
		/* [84] */
		"The solid modeller reported error 84.",
		/* [85] */
		"The solid modeller reported error 85.",
		/* [86] */
		"The solid modeller reported error 86.",
		/* [87] */
		"The solid modeller reported error 87.",
		/* [88] */
		"The solid modeller reported error 88.",
		/* [89] */
		"The solid modeller reported error 89.",
		/* [90] */
		"The solid modeller reported error 90.",
		/* [91] */
		"The solid modeller reported error 91.",
		/* [92] */
		"The solid modeller reported error 92.",
		/* [93] */
		"The solid modeller reported error 93.",
		/* [94] */
		"The solid modeller reported error 94.",
		/* [95] */
		"The solid modeller reported error 95.",
		/* [96] */
		"The solid modeller reported error 96.",
		/* [97] */
		"The solid modeller reported error 97.",
		/* [98] */
		"The solid modeller reported error 98.",
		/* [99] */
		"The solid modeller reported error 99.",
		/* [100] */
		"The solid modeller reported error 100.",
		/* [101] */
		"The solid modeller reported error 101.",
		/* [102] */
		"The solid modeller reported error 102.",
		/* [103] */
		"The solid modeller reported error 103.",
		/* [104] */
		"The solid modeller reported error 104.",
		/* [105] */
		"The solid modeller reported error 105.",
		/* [106] */
		"The solid modeller reported error 106.",
		/* [107] */
		"The solid modeller reported error 107.",
		/* [108] */
		"The solid modeller reported error 108.",
		/* [109] */
		"The solid modeller reported error 109.",
		/* [110] */
		"The solid modeller reported error 110.",
		/* [111] */
		"The solid modeller reported error 111.",
		/* [112] */
		"The solid modeller reported error 112.",
		/* [113] */
		"The solid modeller reported error 113.",
		/* [114] */
		"The solid modeller reported error 114.",
		/* [115] */
		"The solid modeller reported error 115.",
		/* [116] */
		"The solid modeller reported error 116.",
		/* [117] */
		"The solid modeller reported error 117.",
		/* [118] */
		"The solid modeller reported error 118.",
		/* [119] */
		"The solid modeller reported error 119.",
		/* [120] */
		"The solid modeller reported error 120.",
		/* [121] */
		"The solid modeller reported error 121.",
		/* [122] */
		"The solid modeller reported error 122.",
		/* [123] */
		"The solid modeller reported error 123.",
		/* [124] */
		"The solid modeller reported error 124.",
		/* [125] */
		"The solid modeller reported error 125.",
		/* [126] */
		"The solid modeller reported error 126.",
		/* [127] */
		"The solid modeller reported error 127.",
		/* [128] */
		"The solid modeller reported error 128.",
		/* [129] */
		"The solid modeller reported error 129.",
		/* [130] */
		"The solid modeller reported error 130.",
		/* [131] */
		"The solid modeller reported error 131.",
		/* [132] */
		"The solid modeller reported error 132.",
		/* [133] */
		"The solid modeller reported error 133.",
		/* [134] */
		"The solid modeller reported error 134.",
		/* [135] */
		"The solid modeller reported error 135.",
		/* [136] */
		"The solid modeller reported error 136.",
		/* [137] */
		"The solid modeller reported error 137.",
		/* [138] */
		"The solid modeller reported error 138.",
		/* [139] */
		"The solid modeller reported error 139.",
		/* [140] */
		"The solid modeller reported error 140.",
		/* [141] */
		"The solid modeller reported error 141.",
		/* [142] */
		"The solid modeller reported error 142.",
		/* [143] */
		"The solid modeller reported error 143.",
		/* [144] */
		"The solid modeller reported error 144.",
		/* [145] */
		"The solid modeller reported error 145.",
		/* [146] */
		"The solid modeller reported error 146.",
		/* [147] */
		"The solid modeller reported error 147.",
		/* [148] */
		"The solid modeller reported error 148.",
		/* [149] */
		"The solid modeller reported error 149.",
		/* [150] */
		"The solid modeller reported error 150.",
		/* [151] */
		"The solid modeller reported error 151.",
		/* [152] */
		"The solid modeller reported error 152.",
		/* [153] */
		"The solid modeller reported error 153.",
		/* [154] */
		"The solid modeller reported error 154.",
		/* [155] */
		"The solid modeller reported error 155.",
		/* [156] */
		"The solid modeller reported error 156.",
		/* [157] */
		"The solid modeller reported error 157.",
		/* [158] */
		"The solid modeller reported error 158.",
		/* [159] */
		"The solid modeller reported error 159.",
		/* [160] */
		"The solid modeller reported error 160.",
		/* [161] */
		"The solid modeller reported error 161.",
		/* [162] */
		"The solid modeller reported error 162.",
		/* [163] */
		"The solid modeller reported error 163.",
		/* [164] */
		"The solid modeller reported error 164.",
		/* [165] */
		"The solid modeller reported error 165.",
		/* [166] */
		"The solid modeller reported error 166.",
		/* [167] */
		"The solid modeller reported error 167.",
		/* [168] */
		"The solid modeller reported error 168.",
		/* [169] */
		"A trimmed surface could not be made and was left out.",
		/* [170] */
		"The solid modeller reported error 170.",
		/* [171] */
		"The solid modeller reported error 171.",
		/* [172] */
		"The solid modeller reported error 172.",
		/* [173] */
		"The solid modeller reported error 173.",
		/* [174] */
		"The solid modeller reported error 174.",
		/* [175] */
		"The solid modeller reported error 175.",
		/* [176] */
		"The solid modeller reported error 176.",
		/* [177] */
		"The solid modeller reported error 177.",
		/* [178] */
		"The solid modeller reported error 178.",
		/* [179] */
		"The solid modeller reported error 179.",
		/* [180] */
		"The solid modeller reported error 180.",
		/* [181] */
		"The solid modeller reported error 181.",
		/* [182] */
		"The solid modeller reported error 182.",
		/* [183] */
		"The solid modeller reported error 183.",
		/* [184] */
		"The solid modeller reported error 184.",
		/* [185] */
		"The solid modeller reported error 185.",
		/* [186] */
		"The solid modeller reported error 186.",
		/* [187] */
		"The solid modeller reported error 187.",
		/* [188] */
		"The solid modeller reported error 188.",
		/* [189] */
		"The solid modeller reported error 189.",
		/* [190] */
		"The solid modeller reported error 190.",
		/* [191] */
		"The solid modeller reported error 191.",
		/* [192] */
		"The solid modeller reported error 192.",
		/* [193] */
		"The solid modeller reported error 193.",
		/* [194] */
		"The solid modeller reported error 194.",
		/* [195] */
		"The solid modeller reported error 195.",
		/* [196] */
		"The solid modeller reported error 196.",
		/* [197] */
		"The solid modeller reported error 197.",
		/* [198] */
		"The solid modeller reported error 198.",
		/* [199] */
		"The solid modeller reported error 199.",
		/* [200] */
		"The solid modeller reported error 200.",
		/* [201] */
		"The solid modeller reported error 201.",
		/* [202] */
		"The solid modeller reported error 202.",
		/* [203] */
		"The solid modeller reported error 203.",
		/* [204] */
		"The solid modeller reported error 204.",
		/* [205] */
		"The solid modeller reported error 205.",
		/* [206] */
		"The solid modeller reported error 206.",
		/* [207] */
		"The solid modeller reported error 207.",
		/* [208] */
		"The solid modeller reported error 208.",
		/* [209] */
		"The solid modeller reported error 209.",
		/* [210] */
		"The solid modeller reported error 210.",
		/* [211] */
		"The solid modeller reported error 211.",
		/* [212] */
		"The solid modeller reported error 212.",
		/* [213] */
		"The solid modeller reported error 213.",
		/* [214] */
		"The solid modeller reported error 214.",
		/* [215] */
		"The solid modeller reported error 215.",
		/* [216] */
		"The solid modeller reported error 216.",
		/* [217] */
		"The solid modeller reported error 217.",
		/* [218] */
		"The solid modeller reported error 218.",
		/* [219] */
		"The solid modeller reported error 219.",
		/* [220] */
		"The solid modeller reported error 220.",
		/* [221] */
		"The solid modeller reported error 221.",
		/* [222] */
		"The solid modeller reported error 222.",
		/* [223] */
		"The solid modeller reported error 223.",
		/* [224] */
		"The solid modeller reported error 224.",
		/* [225] */
		"The solid modeller reported error 225.",
		/* [226] */
		"The solid modeller reported error 226.",
		/* [227] */
		"The solid modeller reported error 227.",
		/* [228] */
		"The solid modeller reported error 228.",
		/* [229] */
		"The solid modeller reported error 229.",
		/* [230] */
		"The solid modeller reported error 230.",
		/* [231] */
		"The solid modeller reported error 231.",
		/* [232] */
		"The solid modeller reported error 232.",
		/* [233] */
		"The solid modeller reported error 233.",
		/* [234] */
		"The solid modeller reported error 234.",
		/* [235] */
		"The solid modeller reported error 235.",
		/* [236] */
		"The solid modeller reported error 236.",
		/* [237] */
		"The solid modeller reported error 237.",
		/* [238] */
		"The solid modeller reported error 238.",
		/* [239] */
		"The solid modeller reported error 239.",
		/* [240] */
		"The solid modeller reported error 240.",
		/* [241] */
		"The solid modeller reported error 241.",
		/* [242] */
		"The solid modeller reported error 242.",
		/* [243] */
		"The solid modeller reported error 243.",
		/* [244] */
		"The solid modeller reported error 244.",
		/* [245] */
		"The solid modeller reported error 245.",
		/* [246] */
		"The solid modeller reported error 246.",
		/* [247] */
		"The solid modeller reported error 247.",
		/* [248] */
		"The solid modeller reported error 248.",
		/* [249] */
		"The solid modeller reported error 249.",
		/* [250] */
		"The solid modeller reported error 250.",
		/* [251] */
		"The solid modeller reported error 251.",
		/* [252] */
		"The solid modeller reported error 252.",
		/* [253] */
		"The solid modeller reported error 253.",
		/* [254] */
		"The solid modeller reported error 254.",
		/* [255] */
		"The solid modeller reported error 255.",
		/* [256] */
		"The solid modeller reported error 256.",
		/* [257] */
		"The solid modeller reported error 257.",
		/* [258] */
		"The solid modeller reported error 258.",
		/* [259] */
		"The solid modeller reported error 259.",
		/* [260] */
		"The solid modeller reported error 260.",
		/* [261] */
		"The solid modeller reported error 261.",
		/* [262] */
		"The solid modeller reported error 262.",
		/* [263] */
		"The solid modeller reported error 263.",
		/* [264] */
		"The solid modeller reported error 264.",
		/* [265] */
		"The solid modeller reported error 265.",
		/* [266] */
		"The solid modeller reported error 266.",
		/* [267] */
		"The solid modeller reported error 267.",
		/* [268] */
		"The solid modeller reported error 268.",
		/* [269] */
		"The solid modeller reported error 269.",
		/* [270] */
		"The solid modeller reported error 270.",
		/* [271] */
		"The solid modeller reported error 271.",
		/* [272] */
		"The solid modeller reported error 272.",
		/* [273] */
		"The solid modeller reported error 273.",
		/* [274] */
		"The solid modeller reported error 274.",
		/* [275] */
		"The solid modeller reported error 275.",
		/* [276] */
		"The solid modeller reported error 276.",
		/* [277] */
		"The solid modeller reported error 277.",
		/* [278] */
		"The solid modeller reported error 278.",
		/* [279] */
		"The solid modeller reported error 279.",
		/* [280] */
		"The solid modeller reported error 280.",
		/* [281] */
		"The solid modeller reported error 281.",
		/* [282] */
		"The solid modeller reported error 282.",
		/* [283] */
		"The solid modeller reported error 283.",
		/* [284] */
		"The solid modeller reported error 284.",
		/* [285] */
		"The solid modeller reported error 285.",
		/* [286] */
		"The solid modeller reported error 286.",
		/* [287] */
		"The solid modeller reported error 287.",
		/* [288] */
		"The solid modeller reported error 288.",
		/* [289] */
		"The solid modeller reported error 289.",
		/* [290] */
		"The solid modeller reported error 290.",
		/* [291] */
		"The solid modeller reported error 291.",
		/* [292] */
		"The solid modeller reported error 292.",
		/* [293] */
		"The solid modeller reported error 293.",
		/* [294] */
		"The solid modeller reported error 294.",
		/* [295] */
		"The solid modeller reported error 295.",
		/* [296] */
		"The solid modeller reported error 296.",
		/* [297] */
		"The solid modeller reported error 297.",
		/* [298] */
		"The solid modeller reported error 298.",
		/* [299] */
		"The solid modeller reported error 299.",
		/* [300] */
		"The solid modeller reported error 300.",
		/* [301] */
		"The solid modeller reported error 301.",
		/* [302] */
		"The solid modeller reported error 302.",
		/* [303] */
		"The solid modeller reported error 303.",
		/* [304] */
		"The solid modeller reported error 304.",
		/* [305] */
		"The solid modeller reported error 305.",
		/* [306] */
		"The solid modeller reported error 306.",
		/* [307] */
		"The solid modeller reported error 307.",
		/* [308] */
		"The solid modeller reported error 308.",
		/* [309] */
		"The solid modeller reported error 309.",
		/* [310] */
		"The solid modeller reported error 310.",
		/* [311] */
		"The solid modeller reported error 311.",
		/* [312] */
		"The solid modeller reported error 312.",
		/* [313] */
		"The solid modeller reported error 313.",
		/* [314] */
		"The solid modeller reported error 314.",
		/* [315] */
		"The solid modeller reported error 315.",
		/* [316] */
		"The solid modeller reported error 316.",
		/* [317] */
		"The solid modeller reported error 317.",
		/* [318] */
		"The solid modeller reported error 318.",
		/* [319] */
		"The solid modeller reported error 319.",
		/* [320] */
		"The solid modeller reported error 320.",
		/* [321] */
		"The solid modeller reported error 321.",
		/* [322] */
		"The solid modeller reported error 322.",
		/* [323] */
		"The solid modeller reported error 323.",
		/* [324] */
		"The solid modeller reported error 324.",
		/* [325] */
		"The solid modeller reported error 325.",
		/* [326] */
		"The solid modeller reported error 326.",
		/* [327] */
		"The solid modeller reported error 327.",
		/* [328] */
		"The solid modeller reported error 328.",
		/* [329] */
		"The solid modeller reported error 329.",
		/* [330] */
		"The solid modeller reported error 330.",
		/* [331] */
		"Facet bodies cannot be combined with solids.",
		/* [332] */
		"The solid modeller reported error 332.",
		/* [333] */
		"The solid modeller reported error 333.",
		/* [334] */
		"The solid modeller reported error 334.",
		/* [335] */
		"The solid modeller reported error 335.",
		/* [336] */
		"The solid modeller reported error 336.",
		/* [337] */
		"The solid modeller reported error 337.",
		/* [338] */
		"The solid modeller reported error 338.",
		/* [339] */
		"The solid modeller reported error 339.",
		/* [340] */
		"The solid modeller reported error 340.",
		/* [341] */
		"The solid modeller reported error 341.",
		/* [342] */
		"The solid modeller reported error 342.",
		/* [343] */
		"The solid modeller reported error 343.",
		/* [344] */
		"The solid modeller reported error 344.",
		/* [345] */
		"The solid modeller reported error 345.",
		/* [346] */
		"The solid modeller reported error 346.",
		/* [347] */
		"The solid modeller reported error 347.",
		/* [348] */
		"The solid modeller reported error 348.",
		/* [349] */
		"The solid modeller reported error 349.",
		/* [350] */
		"The solid modeller reported error 350.",
		/* [351] */
		"The solid modeller reported error 351.",
		/* [352] */
		"The solid modeller reported error 352.",
		/* [353] */
		"The solid modeller reported error 353.",
		/* [354] */
		"The solid modeller reported error 354.",
		/* [355] */
		"The solid modeller reported error 355.",
		/* [356] */
		"The solid modeller reported error 356.",
		/* [357] */
		"The solid modeller reported error 357.",
		/* [358] */
		"The solid modeller reported error 358.",
		/* [359] */
		"The solid modeller reported error 359.",
		/* [360] */
		"The solid modeller reported error 360.",
		/* [361] */
		"The solid modeller reported error 361.",
		/* [362] */
		"The solid modeller reported error 362.",
		/* [363] */
		"The solid modeller reported error 363.",
		/* [364] */
		"The solid modeller reported error 364.",
		/* [365] */
		"The solid modeller reported error 365.",
		/* [366] */
		"The solid modeller reported error 366.",
		/* [367] */
		"The solid modeller reported error 367.",
		/* [368] */
		"The solid modeller reported error 368.",
		/* [369] */
		"The solid modeller reported error 369.",
		/* [370] */
		"The solid modeller reported error 370.",
		/* [371] */
		"The solid modeller reported error 371.",
		/* [372] */
		"The solid modeller reported error 372.",
		/* [373] */
		"The solid modeller reported error 373.",
		/* [374] */
		"The solid modeller reported error 374.",
		/* [375] */
		"The solid modeller reported error 375.",
		/* [376] */
		"The solid modeller reported error 376.",
		/* [377] */
		"The solid modeller reported error 377.",
		/* [378] */
		"The solid modeller reported error 378.",
		/* [379] */
		"The solid modeller reported error 379.",
		/* [380] */
		"The solid modeller reported error 380.",
		/* [381] */
		"The solid modeller reported error 381.",
		/* [382] */
		"The solid modeller reported error 382.",
		/* [383] */
		"The solid modeller reported error 383.",
		/* [384] */
		"The solid modeller reported error 384.",
		/* [385] */
		"The solid modeller reported error 385.",
		/* [386] */
		"The solid modeller reported error 386.",
		/* [387] */
		"The solid modeller reported error 387.",
		/* [388] */
		"The solid modeller reported error 388.",
		/* [389] */
		"The solid modeller reported error 389.",
		/* [390] */
		"The solid modeller reported error 390.",
		/* [391] */
		"The solid modeller reported error 391.",
		/* [392] */
		"The solid modeller reported error 392.",
		/* [393] */
		"The solid modeller reported error 393.",
		/* [394] */
		"The solid modeller reported error 394.",
		/* [395] */
		"The solid modeller reported error 395.",
		/* [396] */
		"The solid modeller reported error 396.",
		/* [397] */
		"The solid modeller reported error 397.",
		/* [398] */
		"The solid modeller reported error 398.",
		/* [399] */
		"The solid modeller reported error 399.",
		/* [400] */
		"The solid modeller reported error 400.",
		/* [401] */
		"The solid modeller reported error 401.",
		/* [402] */
		"The solid modeller reported error 402.",
		/* [403] */
		"The solid modeller reported error 403.",
		/* [404] */
		"The solid modeller reported error 404.",
		/* [405] */
		"The solid modeller reported error 405.",
		/* [406] */
		"The solid modeller reported error 406.",
		/* [407] */
		"The solid modeller reported error 407.",
		/* [408] */
		"The solid modeller reported error 408.",
		/* [409] */
		"The solid modeller reported error 409.",
		/* [410] */
		"The solid modeller reported error 410.",
		/* [411] */
		"The solid modeller reported error 411.",
		/* [412] */
		"The solid modeller reported error 412.",
		/* [413] */
		"The solid modeller reported error 413.",
		/* [414] */
		"The solid modeller reported error 414.",
		/* [415] */
		"The solid modeller reported error 415.",
		/* [416] */
		"The solid modeller reported error 416.",
		/* [417] */
		"The solid modeller reported error 417.",
		/* [418] */
		"A spline collapses to a point.",
		/* [419] */
		"The solid modeller reported error 419.",
		/* [420] */
		"The solid modeller reported error 420.",
		/* [421] */
		"The solid modeller reported error 421.",
		/* [422] */
		"The solid modeller reported error 422.",
		/* [423] */
		"The solid modeller reported error 423.",
		/* [424] */
		"The solid modeller reported error 424.",
		/* [425] */
		"The solid modeller reported error 425.",
		/* [426] */
		"The solid modeller reported error 426.",
		/* [427] */
		"The solid modeller reported error 427.",
		/* [428] */
		"The body check found a fault at a point.",
		/* [429] */
		"The solid modeller reported error 429.",
		/* [430] */
		"The solid modeller reported error 430.",
		/* [431] */
		"The solid modeller reported error 431.",
		/* [432] */
		"The solid modeller reported error 432.",
		/* [433] */
		"The solid modeller reported error 433.",
		/* [434] */
		"The solid modeller reported error 434.",
		/* [435] */
		"The solid modeller reported error 435.",
		/* [436] */
		"The solid modeller reported error 436.",
		/* [437] */
		"The solid modeller reported error 437.",
		/* [438] */
		"The solid modeller reported error 438.",
		/* [439] */
		"The solid modeller reported error 439.",
		/* [440] */
		"The body check found a fault on a face.",
		/* [441] */
		"The solid modeller reported error 441.",
		/* [442] */
		"The solid modeller reported error 442.",
		/* [443] */
		"The solid modeller reported error 443.",
		/* [444] */
		"The solid modeller reported error 444.",
		/* [445] */
		"The solid modeller reported error 445.",
		/* [446] */
		"The solid modeller reported error 446.",
		/* [447] */
		"The solid modeller reported error 447.",
		/* [448] */
		"The solid modeller reported error 448.",
		/* [449] */
		"The solid modeller reported error 449.",
		/* [450] */
		"The solid modeller reported error 450.",
		/* [451] */
		"The solid modeller reported error 451.",
		/* [452] */
		"The solid modeller reported error 452.",
		/* [453] */
		"The solid modeller reported error 453.",
		/* [454] */
		"The solid modeller reported error 454.",
		/* [455] */
		"The solid modeller reported error 455.",
		/* [456] */
		"The solid modeller reported error 456.",
		/* [457] */
		"The solid modeller reported error 457.",
		/* [458] */
		"The solid modeller reported error 458.",
		/* [459] */
		"The solid modeller reported error 459.",
		/* [460] */
		"The solid modeller reported error 460.",
		/* [461] */
		"The solid modeller reported error 461.",
		/* [462] */
		"The solid modeller reported error 462.",
		/* [463] */
		"The solid modeller reported error 463.",
		/* [464] */
		"The solid modeller reported error 464.",
		/* [465] */
		"The solid modeller reported error 465.",
		/* [466] */
		"The solid modeller reported error 466.",
		/* [467] */
		"The solid modeller reported error 467.",
		/* [468] */
		"The solid modeller reported error 468.",
		/* [469] */
		"The solid modeller reported error 469.",
		/* [470] */
		"The solid modeller reported error 470.",
		/* [471] */
		"The solid modeller reported error 471.",
		/* [472] */
		"The solid modeller reported error 472.",
		/* [473] */
		"The solid modeller reported error 473.",
		/* [474] */
		"The solid modeller reported error 474.",
		/* [475] */
		"The solid modeller reported error 475.",
		/* [476] */
		"The solid modeller reported error 476.",
		/* [477] */
		"The solid modeller reported error 477.",
		/* [478] */
		"The solid modeller reported error 478.",
		/* [479] */
		"The solid modeller reported error 479.",
		/* [480] */
		"The solid modeller reported error 480.",
		/* [481] */
		"The solid modeller reported error 481.",
		/* [482] */
		"The solid modeller reported error 482.",
		/* [483] */
		"The solid modeller reported error 483.",
		/* [484] */
		"The solid modeller reported error 484.",
		/* [485] */
		"The solid modeller reported error 485.",
		/* [486] */
		"The solid modeller reported an unknown error.",
		/* [487] */
		"There is nothing to export."
	}
};

resource 'STR#' (59, "Solid progress titles") {
	{	/* array StringArray: 14 elements */
		/* [1] */
		"Working",
		/* [2] */
		"Building solid",
		/* [3] */
		"Checking bodies",
		/* [4] */
		"Tessellating",
		/* [5] */
		"Reading solids",
		/* [6] */
		"Writing solids",
		/* [7] */
		"Closing solids",
		/* [8] */
		"Importing",
		/* [9] */
		"Exporting",
		/* [10] */
		"Combining solids",
		/* [11] */
		"Blending edges",
		/* [12] */
		"Transforming solids",
		/* [13] */
		"Sweeping",
		/* [14] */
		"Rebuilding solids"
	}
};

resource 'DLOG' (15025, "Modeller memory") {
	{80, 80, 280, 420},
	movableDBoxProc,
	invisible,
	noGoAway,
	0x0,
	15025,
	"Modeller memory",
	alertPositionMainScreen
};

resource 'DITL' (15025, "Modeller memory") {
	{	/* array DITLarray: 12 elements */
		/* [1] */
		{164, 250, 184, 330},
		Button {
			enabled,
			"OK"
		},
		/* [2] */
		{164, 160, 184, 240},
		Button {
			enabled,
			"Cancel"
		},
		/* [3] */
		{10, 10, 28, 200},
		StaticText {
			disabled,
			"Status"
		},
		/* [4] */
		{32, 10, 50, 200},
		StaticText {
			disabled,
			"Bytes in use"
		},
		/* [5] */
		{54, 10, 72, 200},
		StaticText {
			disabled,
			"Bytes from the system"
		},
		/* [6] */
		{76, 10, 94, 200},
		StaticText {
			disabled,
			"Bytes free in the heap"
		},
		/* [7] */
		{10, 210, 28, 330},
		StaticText {
			disabled,
			""
		},
		/* [8] */
		{32, 210, 50, 330},
		StaticText {
			disabled,
			""
		},
		/* [9] */
		{54, 210, 72, 330},
		StaticText {
			disabled,
			""
		},
		/* [10] */
		{76, 210, 94, 330},
		StaticText {
			disabled,
			""
		},
		/* [11] */
		{104, 10, 122, 330},
		CheckBox {
			enabled,
			"Memory auditing"
		},
		/* [12] */
		{128, 10, 146, 330},
		CheckBox {
			enabled,
			"Memory tracing"
		}
	}
};

resource 'STR#' (150, "Machining checks of faces") {
	{	/* array StringArray: 17 elements */
		/* [1] */
		"The face runs along the tool axis.",
		/* [2] */
		"The face stands square to the tool axis.",
		/* [3] */
		"The face faces the tool.",
		/* [4] */
		"Face ready for machining",
		/* [5] */
		"Face not ready for machining",
		/* [6] */
		"Machining check failed: ",
		/* [7] */
		" Parameters out of range: ",
		/* [8] */
		" of points: ",
		/* [9] */
		" Below u by ",
		/* [10] */
		" Above u by ",
		/* [11] */
		" Below v by ",
		/* [12] */
		" Above v by ",
		/* [13] */
		"Solid ",
		/* [14] */
		", face id ",
		/* [15] */
		", node ",
		/* [16] */
		" A trimming curve has no points.",
		/* [17] */
		"Faces checked: "
	}
};
