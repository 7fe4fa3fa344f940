#pragma once
// The TrueType fonts the engraving dialog offers: every font file below the fonts folder
// (exchange/text/engraving.h, EngravingFontsFolder) whose name ends in ".ttf" or ".ttc" in any
// case, named by its path inside the folder, with its full font name.
#include <string>
#include <vector>

struct EngravingFont {
  std::string file;  // relative to the fonts folder, as the engraving record stores it
  std::string name;  // name id 4, every "!" shown as a blank
};

// In ascending path order. A file that cannot be read, or whose full name is empty, is left out
// without an alert; a collection is one entry named after its last member with a non-empty
// name. A missing folder gives none.
std::vector<EngravingFont> ListTrueTypeFonts(const std::string& folder);
