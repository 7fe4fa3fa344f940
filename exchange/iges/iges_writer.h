#pragma once
// IGES output of the part's wire geometry in the fixed 80-column ASCII form: Start, Global,
// Directory, Parameter and Terminate sections. Points (116), lines (110), circles and arcs (100,
// or 126 when their ends lie at different heights), curves (126) and every coordinate system
// as a transformation matrix (124) that the entities of that system point to. With the solids
// switch, the faces of the part's solids follow as trimmed surfaces (144) bounded by their
// parameter-space loops (102 in 142): planes as parametric planes (190), B-spline surfaces as
// 128, spheres, cones, cylinders, tori and spun surfaces as surfaces of revolution (120),
// extruded ones (over a B-spline or a circle) as tabulated cylinders (122) and offset surfaces
// as 140 over their base. A face that cannot be written so is left out, with one alert at the
// end.
//
// Directory and Parameter lines are spooled in a private temporary folder and copied into the
// output before the Terminate line; the output itself replaces a file of the chosen name only
// when it is complete (TextFile). Pointers and counters are 32-bit throughout.
#include <cstddef>
#include <cstdint>
#include <string>

#include "solids/exchange/export_filter.h"

// 'GLOB' 1 "IGES Globals" of the defaults file: 1,916 bytes, little-endian, texts zero-ended
// within their fields.
inline constexpr size_t kIgesGlobalsSize = 1916;
inline constexpr int16_t kIgesGlobalsId = 1;

struct IgesGlobals {
  std::string paramDelim = ",";
  std::string recordDelim = ";";
  std::string senderId;
  std::string fileName;
  std::string nativeSystem;
  std::string preprocessor;
  int16_t intBits = 32, singleMagnitude = 8, singleSignificance = 24, doubleMagnitude = 8,
          doubleSignificance = 53;
  std::string receiverId;
  double scale = 1.0;
  int32_t unitsFlag = 1;
  std::string unitsName = "IN";
  int16_t lineWeights = 1;
  double maxLineWidth = 0.0139;
  std::string dateTime;
  double resolution = 0.0001;
  double maxCoordinate = 100.0;
  std::string author;
  std::string organisation;
  int32_t version = 4;
  int32_t draftingStandard = 0;
};

void EncodeIgesGlobals(const IgesGlobals& g, uint8_t out[kIgesGlobalsSize]);
void DecodeIgesGlobals(const uint8_t in[kIgesGlobalsSize], IgesGlobals& g);
// The built-in values: the system identification and preprocessor version from the program's
// version texts, the six dialog texts empty.
IgesGlobals DefaultIgesGlobals();
// Reads 'GLOB' 1, creating it with the built-in values when it is missing or short.
void LoadIgesGlobals(IgesGlobals& out);
void SaveIgesGlobals(const IgesGlobals& g);

// The real number form of the file: 15 significant digits, fixed or exponent whichever is
// shorter, an integral value with a trailing point ("1.", "0.", "1.E-09").
std::string IgesRealText(double x);
// Hollerith form: "<length>H<text>"; empty for an empty text.
std::string IgesHollerith(const std::string& text);
// Right-justified in 8 columns, or the first 8 characters of a longer label.
std::string IgesFitLabel(const std::string& label);

// globals null: the stored defaults (the script values while a script runs). filter null: the
// script filter while a script runs, else the filter dialog (Cancel gives false). False without
// a file when nothing passes the filter; false with an older file untouched when the output
// cannot be written completely.
bool ExportIges(const std::string& path, const ExportFilterRec* filter, const IgesGlobals* globals);
