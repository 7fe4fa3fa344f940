// The interface's code tables both ways with their refused values, and the record conversions of
// control, axis-move, node-position and render-position elements against golden bytes laid out
// by the documented offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/interop/axis_items.h"
#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/flow_pos.h"
#include "plugins/api/api_codes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first by shifting, whatever the byte order of the host: 0x01020304 becomes
// 04 03 02 01. The vector must already reach at + 4, as nothing is checked or grown.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Copies the bits of the double into an integer first and then writes them like Put32, low byte
// first. 1.0 gives six zero bytes, then F0 and 3F.
void PutReal(Bytes& b, size_t at, double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(u >> (8 * i));
}
template <class T>
Bytes BytesOf(const T& v) {
  // Takes the whole object, padding included. Records compared this way must have been zeroed or
  // filled beforehand, or the padding would hold arbitrary bytes and the comparison would be
  // unstable.
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}
Bytes ElementBytes(const CFeature& f, size_t from, size_t n) {
  // Offsets count from the trFeature part, so the cast to that base comes first. A direct cast of
  // the CFeature address would be right only if the base happened to stand at its start.
  const auto* p = reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f));
  return Bytes(p + from, p + from + n);
}
// Lets the golden bytes be written as plain integers, which are narrowed to one byte each.
Bytes Hex(std::initializer_list<int> v) { return Bytes(v.begin(), v.end()); }

// ---- Ids ----

TEST(ApiCodesTest, BodyIdsPackAndUnpack) {
  // In this sample the 5 of the high word sits at bit 16 of the packed form, bit 30 of the low
  // word sits at bit 14, and 0x1234 keeps its place. The top bit marks an id as packed in this
  // way.
  EXPECT_EQ(uint64_t(UnpackBodyId(int32_t(0x80055234u))), 0x8000000540001234ull);
  EXPECT_EQ(uint32_t(PackBodyId(CBiId(0x8000000540001234ull))), 0x80055234u);
  // A packed id that is not negative is taken over as it is.
  EXPECT_EQ(uint64_t(UnpackBodyId(77)), 77u);
  // A high word that is not negative: the low word stands alone.
  EXPECT_EQ(PackBodyId(CBiId(0x0000000700000042ull)), 0x42);
  EXPECT_EQ(PackBodyId(CBiId(77)), 77);
  // Every negative packed id comes back unchanged.
  for (int64_t p = INT32_MIN; p < 0; p += 7919) {
    // The step of 7919 samples the negative range with about 271 thousand values instead of trying
    // all two thousand million.
    EXPECT_EQ(PackBodyId(UnpackBodyId(int32_t(p))), int32_t(p)) << p;
  }
  // The loop ends at -1309, so the highest negative id needs a check of its own.
  EXPECT_EQ(PackBodyId(UnpackBodyId(-1)), -1);
}

TEST(ApiCodesTest, GeometryIdsAreSlotTimesTwentyPlusType) {
  // 12 * 20 + 0 is 240, and the hole below gives 7 * 20 + 6 = 146. Going back divides by 20: 146
  // gives slot 7 and remainder 6, which works as long as types stay below 20.
  EXPECT_EQ(GeoRefToId(GeoRef{12, kGeoPoint}), 240);
  EXPECT_EQ(GeoRefToId(GeoRef{7, kGeoHole}), 146);
  EXPECT_EQ(GeoIdToRef(146), (GeoRef{7, kGeoHole}));
  EXPECT_EQ(GeoIdToRef(GeoRefToId(GeoRef{3, kGeoText})), (GeoRef{3, kGeoText}));
}

TEST(ApiCodesTest, ColourWordsGiveSixteenBitComponentsAndStyle) {
  struct Case {
    uint32_t word;
    uint16_t r, g, b;
    int32_t style;
  };
  // The lowest byte is red, then green, then blue, each moved up by 8 bits, and bits 24 to 27 are
  // the style. 0x02FF8000 has red 0x00, green 0x80 = 32768, blue 0xFF = 65280 and style 2. Full
  // intensity is thus 65280 and not 65535.
  const Case cases[] = {
      {0x02FF8000u, 0, 32768, 65280, 2},
      {0x000000FFu, 65280, 0, 0, 0},
      {0xFF123456u, 0x5600, 0x3400, 0x1200, 15},  // bits 28-31 are no part of the style
      {0u, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const ApiColour a = UnpackApiColour(c.word);
    EXPECT_EQ(a.red, c.r) << std::hex << c.word;
    EXPECT_EQ(a.green, c.g) << std::hex << c.word;
    EXPECT_EQ(a.blue, c.b) << std::hex << c.word;
    EXPECT_EQ(a.style, c.style) << std::hex << c.word;
  }
}

// ---- Element types ----

struct ElemRow {
  // The interface's code, the input of one direction and the expected result of the other.
  int32_t api;
  // The type expected when the geometry flag is false; each listed code has one.
  int32_t path;
  int32_t geometry;  // -1 refused for geometry
};
// Codes 15, 16 and 17 are left out because they are refused. Code 4 is the one row whose path and
// geometry types differ, 16 and 5; the other rows either repeat the number or refuse geometry.
const ElemRow kElemRows[] = {
    {1, 0, 0},    {2, 1, 1},    {3, 2, 2},    {4, 16, 5},   {5, 14, 14},  {6, 15, 15},  {7, 32, -1},
    {8, 3, -1},   {9, 4, -1},   {10, 18, -1}, {11, 19, -1}, {12, 33, -1}, {13, 12, -1}, {14, 24, -1},
    {18, 28, -1}, {19, 29, -1}, {20, 34, -1}, {21, 35, -1}, {22, 36, -1}, {23, 37, -1}, {24, 38, -1},
    {25, 39, -1}, {26, 40, -1}, {27, 41, -1}, {28, 42, -1}, {29, 43, -1}, {30, 44, -1}, {31, 6, 6}};

TEST(ApiCodesTest, ElementTypesFromTheInterface) {
  for (const ElemRow& r : kElemRows) {
    // -99 is no type in the table, so an output that was not written can be recognised. It is set
    // again before the geometry call, or the path result would still stand there.
    int32_t t = -99;
    EXPECT_EQ(ElemTypeFromApi(r.api, false, &t), 0) << r.api;
    EXPECT_EQ(t, r.path) << r.api;
    t = -99;
    EXPECT_EQ(ElemTypeFromApi(r.api, true, &t), r.geometry < 0 ? -1 : 0) << r.api;
    // A refused conversion must leave the caller's variable as it was.
    EXPECT_EQ(t, r.geometry < 0 ? -99 : r.geometry) << r.api;
  }
  // 0 selects every type and sets nothing; unlisted codes are refused and set nothing.
  for (bool geo : {false, true}) {
    int32_t t = -99;
    // The answer 1 is distinct from success and refusal, so a caller must test for it before using
    // the type, which has not been set.
    EXPECT_EQ(ElemTypeFromApi(0, geo, &t), 1);
    for (int32_t bad : {15, 16, 17, 32, 100, -1}) EXPECT_EQ(ElemTypeFromApi(bad, geo, &t), -1) << bad;
    EXPECT_EQ(t, -99);
  }
}

TEST(ApiCodesTest, ElementTypesToTheInterface) {
  for (const ElemRow& r : kElemRows) {
    EXPECT_EQ(ElemTypeToApi(r.path), r.api) << r.path;
    // Both columns lead back to the same code. Nothing in the result tells whether the type came
    // from a path or from geometry.
    if (r.geometry >= 0) EXPECT_EQ(ElemTypeToApi(r.geometry), r.api) << r.geometry;
  }
  // Two types share code 4, so a round trip can change the type: 5 goes out as 4, and 4 read
  // without the geometry flag comes back as 16.
  EXPECT_EQ(ElemTypeToApi(5), 4);   // curve
  EXPECT_EQ(ElemTypeToApi(16), 4);  // SPLINE
  // These numbers stand in neither column of the table.
  for (int32_t none : {11, 13, 17, 45, -1}) EXPECT_EQ(ElemTypeToApi(none), -1) << none;
}

// ---- The small code maps ----

TEST(ApiCodesTest, CodeMapsPassTheirRangeAndMapTheRest) {
  // Each function maps one integer to another, so a plain function pointer lets all the maps share
  // one table.
  struct Case {
    const char* name;
    int32_t (*f)(int32_t);
    int32_t in, out;
  };
  // Each map is tried at the edges of its range and just outside. Out-of-range input goes to a
  // fallback that differs by map: 18, 7, 10, 1, 0 or -1. The custom axis kinds are not passed
  // through but rotated, so 0, 1, 2 become 1, 2, 0 on the way in and return on the way out. The
  // message codes add 4111 up to input 14, giving 4125; 15 gives 4127, and other input 4129.
  const Case cases[] = {
      {"InterOpEventToApi", InterOpEventToApi, 0, 0},      {"InterOpEventToApi", InterOpEventToApi, 17, 17},
      {"InterOpEventToApi", InterOpEventToApi, 18, 18},    {"InterOpEventToApi", InterOpEventToApi, -1, 18},
      {"ParkLocKindFromApi", ParkLocKindFromApi, 17, 17},  {"ParkLocKindFromApi", ParkLocKindFromApi, 40, 18},
      {"ParkAxisTypeToApi", ParkAxisTypeToApi, 6, 6},      {"ParkAxisTypeToApi", ParkAxisTypeToApi, 7, 7},
      {"ParkAxisTypeToApi", ParkAxisTypeToApi, -3, 7},     {"ParkAxisTypeFromApi", ParkAxisTypeFromApi, 0, 0},
      {"ParkAxisTypeFromApi", ParkAxisTypeFromApi, 9, 7},  {"CustomAxisKindFromApi", CustomAxisKindFromApi, 0, 1},
      {"CustomAxisKindFromApi", CustomAxisKindFromApi, 1, 2}, {"CustomAxisKindFromApi", CustomAxisKindFromApi, 2, 0},
      {"CustomAxisKindToApi", CustomAxisKindToApi, 1, 0},  {"CustomAxisKindToApi", CustomAxisKindToApi, 2, 1},
      {"CustomAxisKindToApi", CustomAxisKindToApi, 0, 2},  {"CustomAxisKindToApi", CustomAxisKindToApi, 3, 2},
      {"AxisMoveKindFromApi", AxisMoveKindFromApi, 0, 0},  {"AxisMoveKindFromApi", AxisMoveKindFromApi, 2, 2},
      {"AxisMoveKindFromApi", AxisMoveKindFromApi, 3, 3},  {"AxisMoveKindFromApi", AxisMoveKindFromApi, 4, 1},
      {"AxisMoveKindFromApi", AxisMoveKindFromApi, -1, 1}, {"AxisMoveKindToApi", AxisMoveKindToApi, 7, 1},
      {"AxisMoveKindToApi", AxisMoveKindToApi, 3, 3},      {"NodeTypeFromApi", NodeTypeFromApi, 9, 9},
      {"NodeTypeFromApi", NodeTypeFromApi, 10, 10},        {"NodeTypeFromApi", NodeTypeFromApi, -1, 10},
      {"NodeTypeToApi", NodeTypeToApi, 0, 0},              {"NodeTypeToApi", NodeTypeToApi, 12, 10},
      {"NodePosKindFromApi", NodePosKindFromApi, 1, 1},    {"NodePosKindFromApi", NodePosKindFromApi, 3, 3},
      {"NodePosKindFromApi", NodePosKindFromApi, 4, 0},    {"NodePosKindToApi", NodePosKindToApi, 0, 0},
      {"NodePosKindToApi", NodePosKindToApi, 2, 2},        {"NodeStateFromApi", NodeStateFromApi, 2, 2},
      {"NodeStateFromApi", NodeStateFromApi, 3, 0},        {"NodeStateToApi", NodeStateToApi, 1, 1},
      {"NodeStateToApi", NodeStateToApi, -1, 0},           {"RenderStateFromApi", RenderStateFromApi, 0, 0},
      {"RenderStateFromApi", RenderStateFromApi, 12, 12},  {"RenderStateFromApi", RenderStateFromApi, 13, -1},
      {"RenderStateFromApi", RenderStateFromApi, -1, -1},  {"RenderStateToApi", RenderStateToApi, 13, -1},
      {"ProgItrRotErrorToApi", ProgItrRotErrorToApi, 1, 5}, {"ProgItrRotErrorToApi", ProgItrRotErrorToApi, 2, 3},
      {"ProgItrRotErrorToApi", ProgItrRotErrorToApi, 3, 4}, {"ProgItrRotErrorToApi", ProgItrRotErrorToApi, 0, 0},
      {"ProgItrRotErrorToApi", ProgItrRotErrorToApi, 4, 0}, {"ZizaRovMessageCode", ZizaRovMessageCode, 0, 4111},
      {"ZizaRovMessageCode", ZizaRovMessageCode, 14, 4125}, {"ZizaRovMessageCode", ZizaRovMessageCode, 15, 4127},
      {"ZizaRovMessageCode", ZizaRovMessageCode, 16, 4129}, {"ZizaRovMessageCode", ZizaRovMessageCode, -1, 4129},
      {"CToolSub5Value", CToolSub5Value, 0, 0},            {"CToolSub5Value", CToolSub5Value, 1, 1},
      {"CToolSub5Value", CToolSub5Value, 4, 4},            {"CToolSub5Value", CToolSub5Value, 5, 1},
      {"CToolSub5Value", CToolSub5Value, -2, 1},
  };
  // Function name and input are printed on failure, since the rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(c.f(c.in), c.out) << c.name << "(" << c.in << ")";
}

TEST(ApiCodesTest, ProgramIteratorErrorKinds) {
  // Indexed by kind - 1. The order is not regular: kind 4 gives 10 and kind 5 gives 3. Kind 13 is
  // inside the range and still gives -1, the answer that unknown kinds get below.
  const int32_t api[] = {0, 1, 2, 10, 3, 4, 5, 6, 7, 8, 13, 9, -1, 11, 12, 14, 15, 16};  // kinds 1 to 18
  for (int32_t k = 1; k <= 18; ++k) EXPECT_EQ(ProgItrErrorToApi(k), api[k - 1]) << k;
  for (int32_t k : {0, 19, -1, 1000}) EXPECT_EQ(ProgItrErrorToApi(k), -1) << k;
}

TEST(ApiCodesTest, LatheToolTypes) {
  // The rows show 0 to 15 moved up by 200, while 16 goes to 217 and not 216. Values from 200 to
  // 218 are taken as already converted. The neighbours 17, 199 and 219 and the negative value fall
  // to 999.
  const std::pair<int32_t, int32_t> cases[] = {{0, 200},   {7, 207},   {15, 215},  {16, 217},  {200, 200},
                                               {210, 210}, {216, 216}, {218, 218}, {219, 999}, {17, 999},
                                               {199, 999}, {-1, 999}};
  for (const auto& [in, out] : cases) EXPECT_EQ(LatheToolTypeFromApi(in), out) << in;
}

TEST(ApiCodesTest, UndoKindsBothWays) {
  // API kind -> undo kind, 0 refused.
  const std::pair<int32_t, int32_t> from[] = {
      {1, 3},   {2, 3},   {25, 3},  {3, 4},   {4, 5},   {5, 5},   {26, 5},  {6, 6},   {7, 7},   {8, 7},
      {27, 7},  {9, 8},   {10, 9},  {11, 9},  {28, 9},  {12, 10}, {13, 11}, {14, 11}, {29, 11}, {15, 12},
      {16, 13}, {17, 14}, {18, 15}, {19, 16}, {20, 17}, {21, 18}, {22, 18}, {23, 18}, {30, 18}, {24, 19},
      {31, 20}, {33, 22}, {34, 23}, {35, 24}, {36, 25}, {37, 26}, {38, 27}, {39, 29}, {40, 30},
      {0, 0},   {32, 0},  {41, 0},  {-1, 0}};
  // Several interface kinds fold into one undo kind: 13, 14 and 29 all give 11.
  for (const auto& [api, kind] : from) EXPECT_EQ(UndoKindFromApi(api), kind) << api;
  // The way back has to choose one interface kind for each undo kind, so it is not a mirror of the
  // table above: 1 leads to undo kind 3, and undo kind 3 leads to 3. 0 is the answer for a kind
  // without a counterpart.
  const std::pair<int32_t, int32_t> to[] = {
      {3, 3},   {4, 6},   {5, 26},  {6, 6},   {7, 27},  {8, 9},   {9, 28},  {10, 12}, {11, 29}, {12, 15},
      {13, 16}, {14, 17}, {15, 18}, {16, 19}, {17, 20}, {18, 30}, {19, 24}, {20, 31}, {22, 33}, {23, 34},
      {24, 35}, {25, 36}, {26, 37}, {27, 38}, {29, 39}, {30, 40}, {0, 0},   {1, 0},   {21, 0},  {28, 0},
      {31, 0}};
  for (const auto& [kind, api] : to) EXPECT_EQ(UndoKindToApi(kind), api) << kind;
}

// ---- Control elements ----

// The value bytes from 42 of an element written by each form, and what reads back. Bytes 42 to
// 62 are compared: the longest form (CSSChangeCT) ends at 62.
TEST(ApiCodesTest, ControlValuesWrittenIntoTheElement) {
  // The bytes count up from 1, so the place where the numbers stop in the element shows how much
  // of the value a code copies.
  qv_CToolValue seq;
  for (int i = 0; i < 32; ++i) seq.bytes[i] = uint8_t(i + 1);
  // The digits of both integers differ byte by byte, which makes byte order and position visible.
  // The rest of the value is zero.
  qv_CToolValue two{};
  two.ints[0] = 0x01020304;
  two.ints[1] = 0x0A0B0C0D;
  qv_CToolValue css{};
  // The first member is the version, which must be 1 to be accepted. The four that matter for the
  // element are the integer, the byte and the two doubles.
  css.css = {1, 0x01020304, 0xAB, {}, 1.0, -2.0};
  // 7 is no value that code 5 accepts, so 1 is stored in its place.
  qv_CToolValue seven{};
  seven.ints[0] = 7;
  const Bytes z8(8, 0);
  struct Case {
    int32_t code;
    const qv_CToolValue* data;
    // The expected bytes 42 to 62 of the element.
    Bytes at42;  // 21 bytes
  };
  // Codes 4 and 53 take 16 bytes, code 55 and the plain codes 17 and 0 take 8, and codes 6 and 56
  // take 4. Without a value, code 6 stores 1 and code 56 stores 0. For code 9 the 1 and the F0 BF
  // after the first 8 bytes are not the caller's, whose value is zero there. Code 59 drops the
  // version and packs 4 + 1 + 8 + 8 bytes without gaps, which makes 21.
  const Case cases[] = {
      {4, &seq, Hex({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0})},
      {53, &seq, Hex({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0, 0, 0, 0})},
      {5, &seven, Hex({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {5, &two, Hex({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {6, &two, Hex({4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {6, nullptr, Hex({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {56, &two, Hex({4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {56, nullptr, Hex({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {9, &two, Hex({4, 3, 2, 1, 13, 12, 11, 10, 1, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0xBF, 0, 0, 0})},
      {57, &two, Hex({4, 3, 2, 1, 13, 12, 11, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {58, &two, Hex({4, 3, 2, 1, 13, 12, 11, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {55, &seq, Hex({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {59, &css, Hex({4, 3, 2, 1, 0xAB, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0})},
      {17, &seq, Hex({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {0, &seq, Hex({1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    // A new element for each case, so bytes written by a longer form cannot remain under a shorter
    // one.
    CFeature f;
    const TPt3d at{1.5, -2, 3};
    CToolFeatureFromApi(c.code, &at, c.data, f);
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatCTool));
    EXPECT_EQ(ElementBytes(f, 42, 21), c.at42) << "code " << c.code;
    // The 28 bytes from offset 8 are the code and then the three coordinates, so in the element
    // the code stands at 8 and x, y and z at 12, 20 and 28. They are the same for each form of
    // value.
    Bytes head(28, 0);
    Put32(head, 0, uint32_t(c.code));
    PutReal(head, 4, 1.5);
    PutReal(head, 12, -2);
    PutReal(head, 20, 3);
    EXPECT_EQ(ElementBytes(f, 8, 28), head) << "code " << c.code;
  }
}

TEST(ApiCodesTest, ControlValuesReadFromTheElement) {
  // The element's value bytes 42 to 62: 0x11, 0x12, ...; the record starts as 0xEE so that
  // untouched bytes show.
  Bytes stored(21);
  for (int i = 0; i < 21; ++i) stored[i] = uint8_t(0x11 + i);
  // Builds the expected 32-byte record: 0xEE throughout, with the given parts laid over it at
  // their offsets. A byte that the conversion should leave alone is therefore expected to be still
  // 0xEE.
  auto rec = [](std::initializer_list<std::pair<int, Bytes>> parts) {
    Bytes r(32, 0xEE);
    for (const auto& [at, b] : parts) std::copy(b.begin(), b.end(), r.begin() + at);
    return r;
  };
  // Takes the starting record by value, so the caller's blank stays unchanged from one run to the
  // next. The result is the record after the conversion, including untouched bytes.
  auto run = [&](int32_t code, const Bytes& value, qv_CToolValue init) {
    CFeature f;
    // The element is made in the regular way first and its value bytes are overwritten afterwards.
    // If value is shorter than 21 bytes, the rest stays as the element was made.
    MakeCToolFeature(code, TPt3d{4, 5, 6}, f);
    auto* p = reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f));
    std::copy(value.begin(), value.end(), p + 42);
    int32_t kind = -1;
    TPt3d pos;
    EXPECT_TRUE(CToolDataToApi(f, &kind, &pos, &init));
    EXPECT_EQ(kind, code);
    EXPECT_EQ(pos.x, 4);
    EXPECT_EQ(pos.z, 6);
    return BytesOf(init);
  };
  qv_CToolValue blank;
  // Filled as raw memory so that padding inside the record has the known value too.
  std::memset(&blank, 0xEE, sizeof blank);
  const Bytes s0_16(stored.begin(), stored.begin() + 16), s0_8(stored.begin(), stored.begin() + 8);
  EXPECT_EQ(run(4, stored, blank), rec({{0, s0_16}}));
  EXPECT_EQ(run(53, stored, blank), rec({{0, s0_16}}));
  // Reading code 55 gives 16 bytes, although writing it from the interface stores 8.
  EXPECT_EQ(run(55, stored, blank), rec({{0, s0_16}}));  // both levels
  EXPECT_EQ(run(6, stored, blank), rec({{0, Hex({0x11, 0x12, 0x13, 0x14})}}));
  EXPECT_EQ(run(56, stored, blank), rec({{0, Hex({0x11, 0x12, 0x13, 0x14})}}));
  // For code 9 the reader hands out the first 8 bytes only; the bytes that follow them in the
  // element do not reach the caller.
  EXPECT_EQ(run(9, stored, blank), rec({{0, Bytes(stored.begin(), stored.begin() + 8)}}));
  EXPECT_EQ(run(57, stored, blank), rec({{0, s0_8}}));
  EXPECT_EQ(run(58, stored, blank), rec({{0, s0_8}}));
  EXPECT_EQ(run(30, stored, blank), rec({{0, s0_8}}));
  // AngMinPrefCT keeps 0, 2, 3 and 4 and reads anything else as 1.
  EXPECT_EQ(run(5, Hex({3, 0, 0, 0}), blank), rec({{0, Hex({3, 0, 0, 0})}}));
  // 9 is not among the accepted values, so the caller sees 1 while the element still holds 9.
  EXPECT_EQ(run(5, Hex({9, 0, 0, 0}), blank), rec({{0, Hex({1, 0, 0, 0})}}));
  // CSSChangeCT: the caller's version stays, the packed value spreads to 4, 8, 16 and 24.
  qv_CToolValue v1 = blank;
  // The version has to be set by hand, because the fill pattern would be read as an unknown
  // version and refused.
  v1.css.version = 1;
  // The stored parts begin at 0, 4, 5 and 13 of the value, while the record keeps its doubles on
  // multiples of 8. Copying the 21 bytes in one piece would therefore put the byte right but both
  // doubles wrong.
  EXPECT_EQ(run(59, stored, v1), rec({{0, Hex({1, 0, 0, 0})},
                                      {4, Hex({0x11, 0x12, 0x13, 0x14})},
                                      {8, Hex({0x15})},
                                      {16, Bytes(stored.begin() + 5, stored.begin() + 13)},
                                      {24, Bytes(stored.begin() + 13, stored.begin() + 21)}}));
}

TEST(ApiCodesTest, ControlElementEdges) {
  // Without a position the element stands at the origin.
  CFeature f;
  CToolFeatureFromApi(17, nullptr, nullptr, f);
  // Starts away from zero, so the zeros checked below must have been written by the call.
  TPt3d pos{9, 9, 9};
  // Kind and value are optional outputs, and a null pointer skips them.
  ASSERT_TRUE(CToolDataToApi(f, nullptr, &pos, nullptr));
  EXPECT_EQ(pos.x, 0);
  EXPECT_EQ(pos.y, 0);
  EXPECT_EQ(pos.z, 0);
  // Not a control element: false, nothing written.
  CFeature line;
  line.set_type(kFeatLine);
  int32_t kind = -5;
  EXPECT_FALSE(CToolDataToApi(line, &kind, nullptr, nullptr));
  EXPECT_EQ(kind, -5);
  // A CSSChangeCT value of another version is refused both ways and changes nothing.
  qv_CToolValue v2{};
  v2.css.version = 2;
  v2.css.value = 5;
  CFeature keep;
  // Any valid element of another code serves here, as the aim is to see its bytes survive the
  // refused conversion.
  MakeCToolFeature(6, TPt3d{1, 2, 3}, keep);
  // Taken over the whole record, so a change to the type or the code would show as well as one to
  // the value.
  const Bytes before = ElementBytes(keep, 0, kFeatureRecordSize);
  // The version has to be checked before the element is touched; a check made later would leave a
  // half-converted element behind the exception.
  EXPECT_THROW(CToolFeatureFromApi(59, nullptr, &v2, keep), BadConversionException);
  EXPECT_EQ(ElementBytes(keep, 0, kFeatureRecordSize), before);
  CFeature css;
  MakeCToolFeature(59, TPt3d{}, css);
  kind = -5;
  const Bytes v2bytes = BytesOf(v2);
  EXPECT_THROW(CToolDataToApi(css, &kind, nullptr, &v2), BadConversionException);
  EXPECT_EQ(BytesOf(v2), v2bytes);
  // The kind must not be written before the version check either, so a caller that catches the
  // exception still has its old value.
  EXPECT_EQ(kind, -5);
  // A CSSChangeCT element without a value record is written as made.
  CFeature bare;
  CToolFeatureFromApi(59, nullptr, nullptr, bare);
  // With no value record there is no version to check, so this is accepted and all 21 bytes stay
  // zero.
  EXPECT_EQ(ElementBytes(bare, 42, 21), Bytes(21, 0));
}

// ---- Axis moves ----

qv_AxisMoveRec2 AxisRec(const char* name, int32_t mode, double value, int32_t type, int32_t id, int32_t v,
                        double e0, double e1) {
  qv_AxisMoveRec2 r;
  // The record has gaps between its members. Zeroing all of it first gives these gaps a fixed
  // value, which the byte comparisons rely on.
  std::memset(&r, 0, sizeof r);
  // Copies at most 32 characters and adds no NUL if the name fills the field, which the record
  // allows.
  std::strncpy(r.name, name, sizeof r.name);
  r.mode = mode;
  r.value = value;
  r.nodeType = type;
  r.nodeId = id;
  r.nodeValue = v;
  r.extra[0] = e0;
  r.extra[1] = e1;
  return r;
}

TEST(ApiCodesTest, AxisMoveRecordLayout) {
  const qv_AxisMoveRec2 r = AxisRec("B", 2, 90.0, 4, 7, -3, 0.5, -1.0);
  // The name takes 0 to 31 and the mode 32 to 35. Four bytes of padding bring the value to 40; the
  // three integers fill 48 to 59, and four more bytes of padding bring the extras to 64 and 72.
  // The padding is expected to be zero.
  Bytes want(80, 0);
  want[0] = 'B';
  Put32(want, 32, 2);
  PutReal(want, 40, 90.0);
  Put32(want, 48, 4);
  Put32(want, 52, 7);
  Put32(want, 56, uint32_t(-3));
  PutReal(want, 64, 0.5);
  PutReal(want, 72, -1.0);
  EXPECT_EQ(BytesOf(r), want);
}

TEST(ApiCodesTest, AxisMovesFromTheInterfaceAppendConvertedEntries) {
  qv_AxisMoveRec2 recs[3] = {AxisRec("X", 0, 12.5, 3, 2, 1, 0.25, 0.75), AxisRec("C", 7, -45, 14, 9, 0, 0, 0),
                             AxisRec("", 3, 0, -1, -1, 0, 0, 0)};
  // A name that fills all 32 characters without a NUL is taken no further.
  std::memset(recs[2].name, 'Q', sizeof recs[2].name);
  AxisMoveList list;
  // An entry that is there before the call, so that appending can be told from replacing: the
  // converted ones must begin at index 1.
  list.entries.push_back(AxisMoveValue("Y"));
  AxisMovesFromApi(3, recs, list);
  // The checks below index up to entry 3, so a wrong size has to stop the test here.
  ASSERT_EQ(list.entries.size(), 4u);
  EXPECT_EQ(AxisItemName(list.entries[1]), "X");
  EXPECT_EQ(list.entries[1].kind, 0);
  EXPECT_EQ(list.entries[1].value, 12.5);
  EXPECT_EQ(list.entries[1].ivals[0], 3);
  EXPECT_EQ(list.entries[1].ivals[1], 2);
  EXPECT_EQ(list.entries[1].ivals[2], 1);
  double extra[2];
  // The entry keeps the two doubles in a field that is read by copying bytes, which makes no
  // demand on its type or alignment.
  std::memcpy(extra, list.entries[1].extra, 16);
  EXPECT_EQ(extra[0], 0.25);
  EXPECT_EQ(extra[1], 0.75);
  EXPECT_EQ(list.entries[2].kind, 1);       // 7 is no move kind
  EXPECT_EQ(list.entries[2].ivals[0], 10);  // 14 is no node type
  EXPECT_EQ(list.entries[3].kind, 3);
  EXPECT_EQ(AxisItemName(list.entries[3]), std::string(15, 'Q'));  // as the block keeps names
  // Nothing for a null array or a count below 1.
  AxisMovesFromApi(2, nullptr, list);
  AxisMovesFromApi(0, recs, list);
  // Still the four from before; neither call may clear the list or add an empty entry.
  EXPECT_EQ(list.entries.size(), 4u);
}

TEST(ApiCodesTest, AxisMovesToTheInterface) {
  // The kind 5 and the node type 12 set below are both out of range on purpose, to see the
  // fallbacks applied on the way out as well.
  AxisMoveEntry e = AxisMoveValue("A2", -30.0, 5);
  e.ivals[0] = 12;
  e.ivals[1] = 4;
  e.ivals[2] = 8;
  const double extra[2] = {1.0, 2.0};
  std::memcpy(e.extra, extra, 16);
  // The expected gaps at 36 to 39 and 60 to 63 are zero, so the conversion has to clear the
  // padding and not leave it undefined.
  Bytes want(80, 0);
  want[0] = 'A';
  want[1] = '2';
  Put32(want, 32, 1);  // 5 is written as 1
  PutReal(want, 40, -30.0);
  Put32(want, 48, 10);  // 12 is written as 10
  Put32(want, 52, 4);
  Put32(want, 56, 8);
  PutReal(want, 64, 1.0);
  PutReal(want, 72, 2.0);
  EXPECT_EQ(BytesOf(AxisMoveToApi(e)), want);
}

// ---- Node positions ----

qv_kNodePos SampleNodePos() {
  qv_kNodePos p;
  // Clears the padding after kind and at the end of the record, which the layout test compares.
  std::memset(&p, 0, sizeof p);
  p.kind = 2;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) p.points[i][k] = 10.0 * i + k + 0.5;
  // Type, id and value differ from node to node, so swapped entries would show. Node 3 gets type
  // 14, which is no node type, to exercise the fallback.
  for (int i = 0; i < 7; ++i) p.nodes[i] = {i == 3 ? 14 : i, 100 + i, -i};
  p.states[0] = 1;
  // Also out of range, while the first state is valid, so that one sample covers both outcomes.
  p.states[1] = 5;
  return p;
}

TEST(ApiCodesTest, NodePositionRecordLayout) {
  const qv_kNodePos p = SampleNodePos();
  // The kind is followed by four bytes of padding, so the points start at 8 and take 72 bytes.
  // Seven nodes of 12 bytes run from 80 to 163, and the states stand at 164 and 168. Four bytes at
  // the end round the size up to 176, a multiple of 8.
  Bytes want(176, 0);
  Put32(want, 0, 2);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) PutReal(want, 8 + 24 * i + 8 * k, 10.0 * i + k + 0.5);
  for (int i = 0; i < 7; ++i) {
    Put32(want, 80 + 12 * i, i == 3 ? 14 : i);
    Put32(want, 84 + 12 * i, 100 + i);
    Put32(want, 88 + 12 * i, uint32_t(-i));
  }
  Put32(want, 164, 1);
  Put32(want, 168, 5);
  EXPECT_EQ(BytesOf(p), want);
}

TEST(ApiCodesTest, NodePositionsIntoTheElementRecord) {
  uint8_t rec[kNodePosRecSize];
  // The fill shows any byte that the conversion fails to write, since the expected record has no
  // 0xEE in it.
  std::memset(rec, 0xEE, sizeof rec);
  NodePosFromApi(SampleNodePos(), rec);
  // The element record is packed: points start at 4 and not 8, and nodes at 76. These end at 160,
  // and the bytes up to the mask at 168 are expected to be zero, so the conversion must clear them
  // as well.
  Bytes want(kNodePosRecSize, 0);
  Put32(want, 0, 2);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) PutReal(want, 4 + 24 * i + 8 * k, 10.0 * i + k + 0.5);
  for (int i = 0; i < 7; ++i) {
    Put32(want, 76 + 12 * i, i == 3 ? 10 : i);  // 14 is no node type
    Put32(want, 80 + 12 * i, 100 + i);
    Put32(want, 84 + 12 * i, uint32_t(-i));
  }
  Put32(want, 168, 63);  // every field valid
  Put32(want, 172, 1);
  Put32(want, 176, 0);   // 5 is no state
  EXPECT_EQ(Bytes(rec, rec + kNodePosRecSize), want);

  // The program's own reader of the record sees the position, the node set and the mask.
  const NodePosition np = ReadNodePosRec(rec);
  EXPECT_EQ(np.mask, 63);
  // The position is the first of the three points, 0.5, 1.5 and 2.5.
  EXPECT_EQ(np.pos.x, 0.5);
  EXPECT_EQ(np.pos.z, 2.5);
  // Node 6 was given the id 100 + 6.
  EXPECT_EQ(np.related[6].val.a, 106);
  EXPECT_EQ(np.mode, 1);

  // And back: the record's fields in the interface's form.
  const qv_kNodePos back = NodePosToApi(rec);
  // The sample with its two invalid values replaced. What the fallbacks changed on the way in
  // cannot be recovered on the way back.
  qv_kNodePos expect = SampleNodePos();
  expect.nodes[3].type = 10;
  expect.states[1] = 0;
  // Compares the padding too, so NodePosToApi has to return it zeroed.
  EXPECT_EQ(BytesOf(back), BytesOf(expect));
}

TEST(ApiCodesTest, NodePositionKindsAndStatesOutOfRange) {
  qv_kNodePos p = SampleNodePos();
  // The kind and the first state lie outside their ranges on either side and should both become 0.
  // The second state, 2, is the highest valid one and passes.
  p.kind = 9;
  p.states[0] = -1;
  p.states[1] = 2;
  uint8_t rec[kNodePosRecSize];
  NodePosFromApi(p, rec);
  const qv_kNodePos back = NodePosToApi(rec);
  EXPECT_EQ(back.kind, 0);
  EXPECT_EQ(back.states[0], 0);
  EXPECT_EQ(back.states[1], 2);
  // A fresh element record reads as kind 0 with every node empty.
  InitNodePosRec(rec);
  const qv_kNodePos empty = NodePosToApi(rec);
  EXPECT_EQ(empty.kind, 0);
  for (const qv_kNodeID& n : empty.nodes) {
    EXPECT_EQ(n.type, 10);
    EXPECT_EQ(n.id, -1);
  }
}

// ---- Render positions ----

TEST(ApiCodesTest, RenderPositionToTheInterface) {
  FlowPos p;
  p.FlowNum = 2;
  // The operation number is negative so that widening it from 16 to 32 bits shows whether the sign
  // is kept.
  p.CurOp = {int16_t(-5), 3};
  p.NextOp = {7, 1};
  // Like the two instance numbers above, this has no place in the interface's record; the expected
  // bytes below do not contain it.
  p.OpCounter = 4;
  p.RotationIndex = 1;
  p.OriginIndex = 2;
  p.ZPassIndex = 3;
  p.FeatState = 12;
  p.FeatIndex = 40;
  p.StepEnd = 0.25;
  p.ElapsedTime = 1.5;
  ProgItrFlowState s;
  // The record is filled and not zeroed because one of its fields is to stay as the caller left
  // it.
  std::memset(&s, 0xEE, sizeof s);
  EXPECT_EQ(RenderPosToApi(p, s), 0);
  // The integers fill 0 to 35 in steps of 4 and the two doubles stand at 40 and 48. Offset 12 gets
  // a fixed -1, which has no source in the position.
  Bytes want(56, 0);
  Put32(want, 0, 2);
  Put32(want, 4, uint32_t(-5));  // sign-extended
  Put32(want, 8, 7);
  Put32(want, 12, uint32_t(-1));
  Put32(want, 16, 1);
  Put32(want, 20, 2);
  Put32(want, 24, 3);
  Put32(want, 28, 12);
  Put32(want, 32, 40);
  Put32(want, 36, 0xEEEEEEEEu);  // not written
  PutReal(want, 40, 0.25);
  PutReal(want, 48, 1.5);
  EXPECT_EQ(BytesOf(s), want);
  // A position kind outside 0 to 12: -1, everything else written.
  p.FeatState = 13;
  // A changed flow number proves that the second call still wrote its other fields despite
  // returning -1.
  p.FlowNum = 3;
  EXPECT_EQ(RenderPosToApi(p, s), -1);
  EXPECT_EQ(s.flow, 3);
  // The 12 is left over from the first call, so a caller that ignores the -1 would read a stale
  // position kind.
  EXPECT_EQ(s.posKind, 12);
}

TEST(ApiCodesTest, RenderPositionFromTheInterface) {
  // The fourth member, -1, and the tenth, 0, have no counterpart among the fields checked below.
  ProgItrFlowState s{1, 300, -2, -1, 4, 5, 6, 3, 17, 0, 0.5, -1.0};
  FlowPos p;
  ASSERT_EQ(RenderPosFromApi(s, p), 0);
  EXPECT_EQ(p.FlowNum, 1);
  EXPECT_EQ(p.CurOp.op, 300);
  // The interface's record holds no instance number, so each operation gets instance 1.
  EXPECT_EQ(p.CurOp.inst, 1);
  EXPECT_EQ(p.NextOp.op, -2);
  EXPECT_EQ(p.NextOp.inst, 1);
  EXPECT_EQ(p.RotationIndex, 4);
  EXPECT_EQ(p.OriginIndex, 5);
  EXPECT_EQ(p.ZPassIndex, 6);
  EXPECT_EQ(p.FeatState, 3);
  EXPECT_EQ(p.FeatIndex, 17);
  EXPECT_EQ(p.StepEnd, 0.5);
  EXPECT_EQ(p.ElapsedTime, -1.0);
  // Refused: a state above 12, a negative one, an operation number past 16 bits. Out untouched.
  struct Bad {
    int32_t state, op, next;
  };
  // Operation numbers must fit a signed 16-bit field, -32768 to 32767, so 40000 and -40000 fail on
  // either side. Each row breaks one value and keeps the others valid, which shows that each check
  // works alone.
  for (const Bad& b : {Bad{13, 1, 1}, Bad{-1, 1, 1}, Bad{0, 40000, 1}, Bad{0, 1, -40000}}) {
    // Starts from the record accepted above, so the three values set here are the only possible
    // reason for a refusal.
    ProgItrFlowState t = s;
    t.posKind = b.state;
    t.op = b.op;
    t.nextOp = b.next;
    FlowPos q;
    // A marker that would be overwritten if the conversion filled its output before finishing its
    // checks.
    q.FlowNum = 99;
    EXPECT_EQ(RenderPosFromApi(t, q), -1) << b.state << " " << b.op << " " << b.next;
    EXPECT_EQ(q.FlowNum, 99);
  }
}

}  // namespace
