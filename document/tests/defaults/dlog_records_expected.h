/*
 * Holds an independent copy of the dialogs' defaults table and turns its entries into the exact
 * bytes a fresh record should have. A test walks Records(), picks the resource type and file from
 * an entry's flags, and compares the stored bytes with FactoryBytes. RealAt goes the other way and
 * reads one real back out of a record. The encoding is done here byte by byte, so a mistake in the
 * program's own field writers cannot hide in the expected values.
 */
#pragma once
// The dialogs' defaults records as their description gives them (names, types, files, sizes,
// factory values), written out by hand for the tests to check the program's table against.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace dlogrec_expect {

// A field of the expected factory values; fields not listed are 0.
struct F {
  // In bytes from the record's start. Fields are packed without alignment: record 99 has a 32-bit
  // field at 13 that ends at 17, the record's size.
  int offset;
  char type;  // 'R' real, 'B' byte, 'S' 16-bit, 'I' 32-bit
  // Held as reals whatever the type; FactoryBytes converts them to the field's width.
  double inch, metric;
};

struct Expected {
  int16_t id;
  // The name expected on the resource, which need not match the units: record 27 is "Bolt.Eng" and
  // record 23 "Material.Met" in both.
  const char* inchName;
  const char* metricName;
  // When false, one 'EngV' record serves both unit systems, so the inch and metric columns of its
  // fields have to be equal.
  bool pair;  // 'EngV'/'MetV' by units
  bool user;  // the user defaults file
  size_t size;
  std::vector<F> fields;
};

// Written from the records' description, not from the program's table.
inline const std::vector<Expected>& Records() {
  // Built on the first call and then shared, so references to its entries stay valid for the whole
  // run.
  static const std::vector<Expected> r = {
      {11, "FRIB.Eng", "FRIB.Met", true, false, 129,
       {{24, 'R', 1.0, 10.0}, {40, 'R', 0.5, 10.0}, {48, 'R', 0.1, 1.0}, {56, 'B', 1, 1},
        {81, 'R', 1, 1}, {89, 'R', 1, 1}, {97, 'R', 1, 1}, {105, 'R', 2, 2}, {113, 'R', 2, 2},
        {121, 'R', 2, 2}}},
      {16, "Shrinkage.Eng", "Shrinkage.Met", true, false, 36, {{0, 'I', 1, 1}}},
      {17, "VCR", "VCR", false, false, 2, {{0, 'S', 2, 2}}},
      {20, "Import.Eng", "Import.Eng", false, false, 4, {}},
      {23, "Material.Met", "Material.Met", true, false, 8, {{0, 'R', 0.5, 12.7}}},
      {27, "Bolt.Eng", "Bolt.Eng", true, false, 57,
       {{24, 'R', 6, 6}, {32, 'R', 1, 1}, {48, 'R', 15, 15}, {56, 'B', 1, 1}}},
      {28, "Matrix.Eng", "Matrix.Eng", true, false, 73,
       {{0, 'R', 0.1, 0.1}, {40, 'R', 0.1, 0.1}, {48, 'R', 5, 5}, {56, 'R', 5, 5}}},
      {31, "DupAnd.Eng", "DupAnd.Eng", false, false, 10, {{0, 'R', 1, 1}, {8, 'S', 3, 3}}},
      {32, "ForceD.Eng", "ForceD.Eng", true, false, 8, {}},
      {33, "Mirror.Eng", "Mirror.Met", true, false, 28, {}},
      {34, "TwoDRotate.Eng", "TwoDRotate.Met", true, false, 37, {}},
      {35, "Scale.Eng", "Scale.Met", true, false, 10, {{0, 'R', 1, 1}}},
      {36, "Translate.Eng", "Translate.Met", true, false, 25, {}},
      {37, "MoveOrigin.Eng", "MoveOrigin.Eng", true, false, 24, {}},
      {45, "ChamferFillet.Eng", "ChamferFillet.Met", true, false, 12, {{0, 'R', 0.5, 0.5}}},
      {47, "", "", true, false, 20,
       {{0, 'B', 1, 1}, {3, 'B', 1, 1}, {4, 'R', 0.05, 1.25}, {12, 'R', 0.05, 1.25}}},
      {51, "Print Prefs", "Print Prefs", false, true, 19,
       {{0, 'I', 1, 1}, {4, 'I', 1, 1}, {8, 'I', 5, 5}, {12, 'I', 4, 4}, {16, 'S', 65, 65},
        {18, 'B', 1, 1}}},
      {82, "Sort.Eng", "Sort.Met", true, false, 47,
       {{4, 'B', 1, 1}, {5, 'B', 1, 1}, {6, 'B', 1, 1}, {7, 'R', 0.1, 2.54}, {15, 'R', 0.1, 2.54}}},
      {83, "ByRadius.Met", "ByRadius.Met", true, false, 8, {{0, 'R', 0.5, 12.7}}},
      {88, "DlogPref.Eng", "DlogPref.Eng", false, true, 8, {{2, 'B', 1, 1}, {3, 'S', 2, 2}}},
      {97, "RectShape.Eng", "RectShape.Eng", true, false, 57,
       {{0, 'I', 2, 2}, {5, 'R', 0.1, 0.1}, {37, 'R', 1, 1}, {45, 'R', 1, 1}, {53, 'I', 4, 4}}},
      {98, "OctShape.Eng", "OctShape.Eng", true, false, 44,
       {{1, 'R', 0.1, 0.1}, {33, 'B', 1, 1}, {34, 'R', 1, 1}, {42, 'S', 6, 6}}},
      {99, "Spline.Eng", "Spline.Met", true, false, 17, {{0, 'I', 1, 1}, {13, 'I', 3, 3}}},
      {103, "ShapeOffset.Met", "ShapeOffset.Met", true, false, 17,
       {{0, 'R', 0.5, 12.5}, {8, 'R', 0.001, 0.02}}},
      {107, "Solidify.Eng", "Solidify.Met", true, false, 28,
       {{0, 'I', 1, 1}, {4, 'R', 0.5, 0.5}, {20, 'R', 0.5, 0.5}}},
      {108, "Sphere.Eng", "Sphere.Eng", true, false, 32, {{24, 'R', 3, 3}}},
      {109, "Extrude.Eng", "Extrude.Eng", true, false, 26, {{0, 'R', 1, 1}}},
      {110, "Revolve.Eng", "Revolve.Met", true, false, 17, {{0, 'B', 1, 1}, {9, 'R', 360, 360}}},
      {115, "SolidStash.Eng", "SolidStash.Eng", false, false, 9,
       {{0, 'B', 1, 1}, {5, 'S', 70, 70}, {7, 'S', 70, 70}}},
      {118, "Cuboid.Eng", "Cuboid.Eng", true, false, 48,
       {{0, 'R', -2, -2}, {8, 'R', -2, -2}, {16, 'R', -2, -2}, {24, 'R', 2, 2}, {32, 'R', 2, 2},
        {40, 'R', 2, 2}}},
      {121, "Toolbar.Eng", "Toolbar.Eng", false, false, 20,
       {{0, 'B', 1, 1}, {1, 'B', 1, 1}, {3, 'S', 1, 1}, {5, 'B', 1, 1}, {6, 'S', 1, 1},
        {12, 'S', 1, 1}, {16, 'S', 1, 1}, {19, 'B', 1, 1}}},
      {125, "Skin.Eng", "Skin.Met", true, false, 1, {}},
      {228, "SelectionDefs", "SelectionDefs", false, false, 8, {{0, 'R', 10, 10}}},
  };
  return r;
}

// The expected bytes, encoded here by hand (little-endian, IEEE doubles).
inline std::vector<uint8_t> FactoryBytes(const Expected& e, bool inches) {
  // Starting from zeros is what gives the fields that are not listed their value.
  std::vector<uint8_t> b(e.size, 0);
  for (const F& f : e.fields) {
    const double v = inches ? f.inch : f.metric;
    // Writes the lowest n bytes, lowest first. The index is not checked, so offset plus width must
    // stay within the entry's size. The 16-bit 65 at offset 16 of record 51 gives b[16] = 65 and
    // b[17] = 0.
    auto put = [&](uint64_t bits, int n) {
      for (int i = 0; i < n; ++i) b[size_t(f.offset + i)] = uint8_t(bits >> (8 * i));
    };
    switch (f.type) {
      case 'R': {
        uint64_t bits;
        // Copies the real's bit pattern; a cast would convert the value instead.
        std::memcpy(&bits, &v, 8);
        put(bits, 8);
        break;
      }
      case 'B': put(uint64_t(v), 1); break;
      // Goes through the signed type first, because converting a negative real straight to an
      // unsigned type is undefined. This way -2 becomes FE FF.
      case 'S': put(uint64_t(uint16_t(int16_t(v))), 2); break;
      case 'I': put(uint64_t(uint32_t(int32_t(v))), 4); break;
    }
  }
  return b;
}

// Needs eight bytes from off on and does not check for them. It reads from the highest byte down,
// undoing the little-endian order: a stored 0.5 ends in E0 3F and gives the bits 3FE0000000000000.
inline double RealAt(const std::vector<uint8_t>& b, size_t off) {
  uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[off + size_t(i)];
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

}  // namespace dlogrec_expect
