resource 'TEXT' (130, "About box: first tab") {
	"License"
};

resource 'TEXT' (131, "About box: second tab") {
	"Contacts"
};

resource 'TEXT' (132, "About box: third tab") {
	"Plugins"
};

resource 'TEXT' (134, "About box: plug-in list, first column") {
	"Path"
};

resource 'TEXT' (135, "About box: plug-in list, second column") {
	"Version"
};

resource 'TEXT' (136, "About box: plug-in list, third column") {
	"Information"
};

resource 'TEXT' (9060, "About box: notice 1") {
	"Korvanex CAM workstation.\0x0ACopyright (c) the Korvanex project. All rights reserved."
};

resource 'TEXT' (9061, "About box: notice 2") {
	"This program is licensed to you under the terms of the Korvanex licence; the LICENSE file of the installation holds its full text."
};

resource 'TEXT' (9062, "About box: notice 3") {
	"Text is drawn with FreeType, fontconfig and the DejaVu fonts, pictures are read with libpng and solids are modelled with OpenCASCADE; their notices are in the NOTICES file of the installation."
};

resource 'TEXT' (9063, "About box: notice 4") {
	"Support: support@korvanex.example - Sales: sales@korvanex.example - https://korvanex.example"
};
