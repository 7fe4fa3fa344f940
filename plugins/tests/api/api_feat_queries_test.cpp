// The feature queries of the plug-in interface over elements of every kind, made here with their
// custom blocks written by the byte layout the interface documents: which kinds each query
// answers, what it writes, the refusals of null pointers, the text bounds, and elements whose
// blocks are damaged.
#include "plugins/api/api_feat_queries.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "pathdata/elements/axis_records.h"
#include "pathdata/elements/geom_arc.h"
#include "pathdata/elements/geom_spiral.h"
#include "pathdata/elements/geom_spline.h"
#include "pathdata/tests/element_fixtures.h"
#include "plugins/api/api_codes.h"
#include "services/custom_op_registries.h"

namespace {

// Used by Arc to turn degrees into radians and by the full-circle length check, where radius 2
// gives 4 * kPi.
constexpr double kPi = std::numbers::pi;
// Put into outputs before a call so that a refused query can be shown to have written nothing.
// Being negative and not whole, it equals none of the results expected here. Where it initialises
// an int32_t it is truncated to -12345, so comparisons there convert it the same way.
constexpr double kUntouched = -12345.5;

// Length of the difference vector, so it is zero or positive and suits EXPECT_NEAR against 0.
double Dist(const TPt3d& a, const TPt3d& b) { return (a - b).length(); }

// Raw view of the element's record, for tests that write at byte offsets such as 42 or 121. The
// static_cast to trFeature comes first so that the address is that of the base part, wherever it
// lies in CFeature; a direct reinterpret_cast would not adjust it.
uint8_t* Bytes(CFeature& f) { return reinterpret_cast<uint8_t*>(static_cast<trFeature*>(&f)); }

// Copies with memcpy because offsets such as 42 and 121 are not aligned for an int32_t. Callers
// name T explicitly, since it decides how many bytes are overwritten: PutAt<int16_t> touches two
// bytes even when it is given an int literal.
template <class T>
void PutAt(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

// ---- Elements ----

CFeature Line(const TPt3d& a, const TPt3d& b) { return MakeLineFeature(a, b); }

// Builds a line and then changes its type, so the ends stay where MakeLineFeature put them. It
// suits kinds that are read as a plain start and end.
CFeature Straight(int32_t type, const TPt3d& a, const TPt3d& b) {
  CFeature f = MakeLineFeature(a, b);
  f.set_type(type);
  return f;
}

// A plane arc about the origin's level of radius r from angle a0 to a1 (degrees).
CFeature Arc(double a0, double a1, int32_t direction, double r = 1, TPt3d c = {0, 0, 0}) {
  // Point at angle a in degrees, on the level of the centre. With the defaults, Arc(0, 90, 1) runs
  // from (1, 0, 0) to about (0, 1, 0). Equal angles give bitwise equal ends, which the queries
  // treat as a full turn and not as an empty arc.
  const auto at = [&](double a) { return TPt3d{c.x + r * std::cos(a * kPi / 180), c.y + r * std::sin(a * kPi / 180), c.z}; };
  return MakeArcFeature(at(a0), at(a1), c, r, direction);
}

// A cubic Bezier spline whose knots are stored with multiplicity 3 at both ends (clamped).
Geom::Spline ClampedCubic() {
  Geom::Spline s;
  s.set_degree(3);
  s.resize_knots(2);
  // The two multiplicities add up to 6. The queries report 4 at both ends, 8 in all, which is what
  // 4 control points of degree 3 need: 4 + 3 + 1.
  s.knot(0) = Knot{0, 3};
  s.knot(1) = Knot{2, 3};
  s.resize_ctrl(4);
  s.ctrl(0) = Ctrl{0, 0, 0, 1};
  s.ctrl(1) = Ctrl{1, 2, 0, 1};
  // The one weight that is not 1, so a query that drops or misplaces weights gives a visibly
  // different point list.
  s.ctrl(2) = Ctrl{3, 2, 1, 0.5};
  s.ctrl(3) = Ctrl{4, 0, 0, 1};
  return s;
}

// The 5-axis block by its layout: A, B, C at the start and end, the two masks, work piece, tool
// (16 bits) and the context flag.
CFeature AbcElement(int32_t type, uint32_t startMask, uint32_t endMask) {
  // The ends are fixed at (0, 0, 0) and (1, 2, 3), and SliceParams relies on this: the plane x =
  // 0.5 cuts the element at parameter 0.5.
  CFeature f = MakeLineFeature({0, 0, 0}, {1, 2, 3});
  f.set_type(type);
  uint8_t* b = f.custom();
  const double abc[6] = {10, 20, 30, 40, 50, 60};
  // Six doubles fill bytes 0 to 47, so the start mask begins at 48 and the end mask at 52.
  std::memcpy(b, abc, sizeof abc);
  // In both masks bits 0 to 2 stand for X, Y, Z and bits 3 to 5 for A, B, C; a set bit means
  // unknown. 0x9 is bits 0 and 3, so X and A.
  PutAt<uint32_t>(b + 48, startMask);
  PutAt<uint32_t>(b + 52, endMask);
  PutAt<int32_t>(b + 56, 3);
  // Two bytes wide, at 60 and 61; a 32-bit write here would run over the flag at 62.
  PutAt<int16_t>(b + 60, 17);
  b[62] = 1;
  return f;
}

// Makes a marker whose four numbers all differ, so outputs handed back in the wrong order are
// noticed. Length 0 with null data gives a marker that has no block at all, which several tests
// use as the empty case.
CFeature Marker(const char* name, int32_t length, const void* data) {
  CFeature f;
  MakeMarkerFeature(name, f);
  f.u.custom_feat.t0 = 0.25;
  f.u.custom_feat.t1 = 0.75;
  f.u.custom_feat.value = 6.5;
  f.u.custom_feat.unit_length = 8.25;
  f.set_marker_data(length, data);
  return f;
}

// Two entries, one ordinary and one with values outside the interface's tables. FiveAxis blocks
// have a fixed layout, but this list is stored through set_axis_move_list, so its length follows
// the entries.
AxisMoveList AxisList() {
  AxisMoveValueList l;
  l.SetReal(2.5);
  // Comes back as mode 0, value 1.25 and the two extras 0.1 and 0.2.
  l.entries.push_back(AxisMoveValue("U", 1.25, 0, 0.1, 0.2));
  AxisMoveEntry odd = AxisMoveValue("W2", -3, 7);  // a kind the interface has no code for
  // Read back as node type 10, the code reported for anything outside 0 to 9. The two numbers that
  // follow come back unchanged as node id 4 and node value 5.
  odd.ivals[0] = 12;                                // nor a node type
  odd.ivals[1] = 4;
  odd.ivals[2] = 5;
  l.entries.push_back(odd);
  return l;
}

// The same list serves both codes that carry axis moves, so one set of expectations covers both.
// If the list can't be stored, the test is marked as failed here but still goes on with the
// element.
CFeature AxisMove(int32_t code) {
  CFeature f;
  EXPECT_TRUE(f.set_axis_move_list(code, AxisList()));
  return f;
}

CFeature AxisSynch(int32_t kind, const char* a, const char* b) {
  AxisSynchRec r;
  r.kind = kind;
  // Copies at most one byte less than the field holds. A shorter name is padded with NULs by
  // strncpy, while the last byte keeps whatever AxisSynchRec was initialised with.
  std::strncpy(r.name, a, sizeof r.name - 1);
  std::strncpy(r.name2, b, sizeof r.name2 - 1);
  CFeature f;
  EXPECT_TRUE(f.set_axis_synch(r));
  return f;
}

qv_kNodePos SomeNodePos() {
  qv_kNodePos p;
  // Clears padding and members not set below, so the record has no indeterminate bytes when it is
  // converted.
  std::memset(&p, 0, sizeof p);
  p.kind = 2;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) p.points[i][k] = 10 * i + k + 0.5;
  // Every number in the node list is different, for example {3, 103, 203} for i = 3, so a swapped
  // member or a shifted index shows up in the comparison.
  for (int i = 0; i < 7; ++i) p.nodes[i] = qv_kNodeID{i, 100 + i, 200 + i};
  p.states[0] = 1;
  p.states[1] = 2;
  return p;
}

// Converts the interface struct to its stored record and puts that into the element.
// qv_GetFeatSetNodePos has to undo this conversion, so the node position test is a round trip.
CFeature NodePos(int32_t code) {
  uint8_t rec[kNodePosRecSize];
  NodePosFromApi(SomeNodePos(), rec);
  CFeature f;
  EXPECT_TRUE(f.set_node_pos(code, rec));
  return f;
}

// Sets the code and position but no value. Tests that care about the value write its bytes at
// offset 42 of the record afterwards.
CFeature CTool(int32_t code) {
  CFeature f;
  MakeCToolFeature(code, {1.5, -2.5, 3.5}, f);
  return f;
}

// The flag goes in as a plain byte and is not reduced to 0 or 1; the dwell test stores 3 and
// expects 3 back.
CFeature Dwell(uint8_t flag, double time) {
  CFeature f;
  f.set_type(kFeatDwell);
  f.u.std_feat.feat_type.adwell.mode = flag;
  f.u.std_feat.feat_type.adwell.amount = time;
  return f;
}

// Point i, coordinate k holds i * 3 + k + 0.25, so p[1][2] is 5.25. Quarters are exact in binary,
// and no two coordinates are equal.
CFeature PartMove() {
  CFeature f;
  f.set_type(kFeatPartMove);
  f.u.part_move.a = 7;
  f.u.part_move.b = -9;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) f.u.part_move.p[i][k] = i * 3 + k + 0.25;
  return f;
}

// Sets nothing but the type. It serves kinds that need no geometry, and type 7, which has no name
// in the interface's table.
CFeature OfType(int32_t type) {
  CFeature f;
  f.set_type(type);
  return f;
}

// Takes the element by value and moves it in, so a caller passes a temporary, a std::move or an
// explicit copy. The other members keep their defaults; in particular no coordinate system is set.
API_Feature Api(CFeature f) {
  API_Feature a;
  a.feat = std::move(f);
  return a;
}

// One row of the kind table: what the name query must say, the stored type, the type code reported
// to plug-ins, and a factory. The factory makes a new element on every call, so a test may change
// or move its copy freely.
struct Kind {
  const char* name;
  int32_t type;
  // With -1, qv_GetFeatType must return -3 and leave its output alone.
  int32_t apiType;  // -1: none
  std::function<CFeature()> make;
};

// One element of every kind, each CTOOL form among them.
std::vector<Kind> Kinds() {
  // Unit vector halfway between +X and +Z, about (0.707, 0, 0.707). The lambdas below capture it
  // by value because they are called after this function has returned.
  TPt3d tilt{1, 0, 1};
  tilt.normalize();
  return {
      {"POINT", 0, 1, [] { return Straight(kFeatPoint, {1, 1, 1}, {1, 1, 1}); }},
      {"LINE", 1, 2, [] { return Line({0, 0, 0}, {3, 4, 0}); }},
      {"CIRCLE", 2, 3, [] { return Arc(0, 90, 1); }},
      {"RAPID", 3, 8, [] { return Straight(kFeatRapid, {0, 0, 1}, {5, 0, 1}); }},
      {"CTOOL", 4, 9, [] { return CTool(FeedPctCT); }},
      {"CTOOL", 4, 9, [] { return CTool(9); }},
      {"CTOOL", 4, 9, [] { return CTool(4); }},
      {"CTOOL", 4, 9, [] { return CTool(5); }},
      {"CTOOL", 4, 9, [] { return CTool(6); }},
      {"CTOOL", 4, 9, [] { return CTool(RLevelCT); }},
      {"CTOOL", 4, 9, [] { return CTool(TCPModeCT); }},
      {"CTOOL", 4, 9, [] { return CTool(57); }},
      {"CTOOL", 4, 9, [] { return CTool(59); }},
      {"UNKNOWN", 5, 4, [] { return Straight(kFeatCurveSpan, {0, 0, 0}, {1, 0, 0}); }},
      {"NOTHING", 11, -1, [] { return OfType(kFeatNothing); }},
      {"THREAD", 12, 13, [] { return Straight(kFeatThread, {0, 0, 0}, {0, 0, -2}); }},
      {"SPLINE", 16, 4, [] { return elemfix::FromGeom(ClampedCubic()); }},
      {"CUBIC", 17, -1, elemfix::CubicFeature},
      {"LINE XYZABC", 18, 10, [] { return AbcElement(kFeatLineABC, 0x9, 0x30); }},
      {"RAPID XYZABC", 19, 11, [] { return AbcElement(kFeatRapidABC, 0x1, 0x2); }},
      {"DWELL", 24, 14, [] { return Dwell(1, 2.5); }},
      // Its data is described by the fixture's registered description (ApiFeatDescriptions).
      {"FqProbe", 28, 18, [] { return Marker("FqProbe", 16, "0123456789abcdef"); }},
      {"PART MOVE", 29, 19, PartMove},
      {"LINE XYZIJK", 32, 7, [tilt] { return elemfix::FromGeom(Geom::LineIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, tilt)); }},
      {"RAPID XYZIJK", 33, 12, [tilt] { return elemfix::FromGeom(Geom::RapidIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, tilt)); }},
      {"ARC3D", 34, 20, [] { return elemfix::FromGeom(Geom::Arc3D(elemfix::TiltedArc())); }},
      {"ARC XYZIJK", 35, 21, [tilt] { return elemfix::FromGeom(Geom::ArcIJK(Geom::Arc3D(elemfix::TiltedArc()), {0, 0, 1}, tilt)); }},
      {"SPLINE XYZIJK", 36, 22, [] { return elemfix::FromGeom(Geom::SplineIJK(ClampedCubic())); }},
      {"SPIRAL", 37, 23, [] { return elemfix::FromGeom(Geom::Spiral(elemfix::RisingSpiral())); }},
      {"SPIRAL XYZIJK", 38, 24, [tilt] { return elemfix::FromGeom(Geom::SpiralIJK(elemfix::RisingSpiral(), tilt, {0, 0, 1})); }},
      {"AXIS MOVE", 39, 25, [] { return AxisMove(kFeatAxisMove); }},
      {"AXIS SYNCH", 40, 26, [] { return AxisSynch(1, "FLOW1", "FLOW2"); }},
      {"SET NODE POS", 41, 27, [] { return NodePos(kFeatSetNodePos); }},
      {"INIT AXIS STATE", 42, 28, [] { return AxisMove(kFeatInitAxisState); }},
      {"INIT NODE POS", 43, 29, [] { return NodePos(kFeatInitNodePos); }},
      {"ARC THREAD", 44, 30, [] { CFeature f = Arc(0, 180, 0); f.set_type(kFeatArcThread); return f; }},
  };
}

// Room for whatever any query writes about the small elements above.
struct Scratch {
  // The largest user is CurveData: its knots start at d and its points at d + 8, and the small
  // spline's 16 point values end at d + 23. Adapters that write several results give each its own
  // offset, so the results don't overlap.
  double d[64] = {};
  int32_t i[64] = {};
  // AxisSynch splits this in two, with the second name starting at 128.
  char text[256] = {};
  // Room for four records, while the axis lists made here hold two entries.
  qv_AxisMoveRec2 axes[4] = {};
  qv_kNodePos node = {};
  qv_CToolValue value = {};
  int64_t id = 0;
  uint8_t byte = 0;
  uint8_t block[64] = {};
  API_Feature* made[2] = {nullptr, nullptr};
};

using Query = std::function<int32_t(const API_Feature*, Scratch&)>;

// One query wrapped so that a single loop can call it on any element. The wrappers hand the
// feature pointer on without reading it, because the null test calls them with nullptr.
struct TypedQuery {
  const char* name;
  Query call;
  // For a query that answers every kind this stays empty and the refusal is 0, so the expected
  // code is 0 either way.
  std::set<int32_t> answers;  // the types it answers; others give `refusal`
  // The usual code for an element of the wrong kind. Ref is the exception in the table and gives
  // -2.
  int32_t refusal = -3;
};

// Stored type numbers of the elements that have a start and an end point. CTOOL (4), NOTHING (11),
// DWELL (24), the marker (28), PART MOVE (29) and the axis and node kinds 39 to 43 are left out.
const std::set<int32_t> kMotion = {0, 1, 2, 3, 5, 12, 16, 17, 18, 19, 32, 33, 34, 35, 36, 37, 38, 44};

// A new query belongs in this table, which feeds both the null-feature test and the kind-by-query
// matrix. The custom field rows ask for "count" and "Depth", so they give 0 only while the
// fixture's description of FqProbe is registered. The CTool row sets the value record's version
// first, since the surface-speed form refuses a version it does not know.
std::vector<TypedQuery> TypedQueries() {
  return {
      {"Ends", [](const API_Feature* f, Scratch& s) { return qv_GetFeatEnds(f, s.d, s.d + 3); }, kMotion},
      {"SP", [](const API_Feature* f, Scratch& s) { return qv_GetFeatSP(f, s.d); }, kMotion},
      {"EP", [](const API_Feature* f, Scratch& s) { return qv_GetFeatEP(f, s.d); }, kMotion},
      {"Circle", [](const API_Feature* f, Scratch& s) { return qv_GetFeatCircle(f, s.d, s.d + 3, s.i); }, {2, 44}},
      {"ArcAngles", [](const API_Feature* f, Scratch& s) { return qv_GetFeatArcAngles(f, s.d, s.d + 1); }, {2, 44}},
      {"Arc3D", [](const API_Feature* f, Scratch& s) { return qv_GetFeatArc3D(f, s.d); }, {2, 34, 35, 44}},
      {"Spiral", [](const API_Feature* f, Scratch& s) { return qv_GetFeatSpiral(f, s.d); }, {37, 38}},
      {"Curve", [](const API_Feature* f, Scratch& s) { return qv_GetFeatCurve(f, s.i, s.i + 1, s.i + 2); }, {16, 36}},
      {"CurveData", [](const API_Feature* f, Scratch& s) { return qv_GetFeatCurveData(f, s.i, s.d, s.d + 8); }, {16, 36}},
      {"Custom", [](const API_Feature* f, Scratch& s) { return qv_GetFeatCustom(f, s.text, s.d, s.d + 2, s.d + 3, s.i); }, {28}},
      {"CustomData", [](const API_Feature* f, Scratch& s) { return qv_GetFeatCustomData(f, s.block); }, {28}},
      {"CustomFieldData", [](const API_Feature* f, Scratch& s) { return qv_GetFeatCustomFieldData(f, "count", s.block); }, {28}},
      {"CustomFieldInfo", [](const API_Feature* f, Scratch& s) { return qv_GetFeatCustomFieldInfo(f, "Depth", s.i, s.i + 1, s.i + 2); }, {28}},
      {"ABCEnds", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCEnds(f, s.d, s.d + 3); }, {18, 19}},
      {"ABCContext", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCContext(f, s.i, s.i + 1, s.i + 2); }, {18, 19}},
      {"ABCStartMask", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCStartUnknownAxes(f, s.i); }, {18, 19}},
      {"ABCEndMask", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCEndUnknownAxes(f, s.i); }, {18, 19}},
      {"ABCLinStart", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCLinAxisStartUnknown(f, 1, s.i); }, {18, 19}},
      {"ABCRotStart", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCRotAxisStartUnknown(f, 1, s.i); }, {18, 19}},
      {"ABCLinEnd", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCLinAxisEndUnknown(f, 1, s.i); }, {18, 19}},
      {"ABCRotEnd", [](const API_Feature* f, Scratch& s) { return qv_GetFeatABCRotAxisEndUnknown(f, 1, s.i); }, {18, 19}},
      {"AxisMove", [](const API_Feature* f, Scratch& s) { return qv_GetFeatAxisMove(f, s.d, s.i); }, {39, 42}},
      {"AxisMoveData2", [](const API_Feature* f, Scratch& s) { return qv_GetFeatAxisMoveData2(f, s.axes); }, {39, 42}},
      {"AxisSynch", [](const API_Feature* f, Scratch& s) { return qv_GetFeatAxisSynch(f, s.i, s.text, s.text + 128); }, {40}},
      {"CTool", [](const API_Feature* f, Scratch& s) { s.value.css.version = 1; return qv_GetFeatCTool(f, s.i, s.d, &s.value); }, {4}},
      {"Dwell", [](const API_Feature* f, Scratch& s) { return qv_GetFeatDwell(f, s.i, s.d); }, {24}},
      {"PartMove", [](const API_Feature* f, Scratch& s) { return qv_GetFeatPartMove(f, s.i, s.i + 1, s.d, s.d + 3, s.d + 6); }, {29}},
      {"SetNodePos", [](const API_Feature* f, Scratch& s) { return qv_GetFeatSetNodePos(f, &s.node); }, {41}},
      {"Ref", [](const API_Feature* f, Scratch& s) { return qv_GetFeatRef(f, s.i, s.i + 1); }, kMotion, -2},
      {"Type", [](const API_Feature* f, Scratch& s) { return qv_GetFeatType(f, s.i); },
       {0, 1, 2, 3, 4, 5, 12, 16, 18, 19, 24, 28, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44}},
      // Queries that answer any element.
      {"Name", [](const API_Feature* f, Scratch& s) { return qv_GetFeatName(f, s.text); }, {}, 0},
      {"Polar", [](const API_Feature* f, Scratch& s) { return qv_GetFeatPolar(f, s.i, s.i + 1); }, {}, 0},
      {"Wrapped", [](const API_Feature* f, Scratch& s) { return qv_GetFeatWrapped(f, s.i, s.d, s.d + 1); }, {}, 0},
      {"Att", [](const API_Feature* f, Scratch& s) { return qv_GetFeatAtt(f, 0, s.i); }, {}, 0},
  };
}

// Reads three consecutive doubles from got, so callers can step through a packed result with got +
// 3 or got + 6. The tolerance applies to each coordinate separately.
void ExpectPt(const double* got, const TPt3d& want, double eps = 1e-12) {
  EXPECT_NEAR(got[0], want.x, eps);
  EXPECT_NEAR(got[1], want.y, eps);
  EXPECT_NEAR(got[2], want.z, eps);
}

}  // namespace

TEST(ApiFeatQueries, TypeAndNameFollowTheInterfaceTables) {
  for (const Kind& k : Kinds()) {
    SCOPED_TRACE(k.name);
    const API_Feature f = Api(k.make());
    // Becomes -12345, which is no type code, so the check below can tell a refused call from one
    // that wrote something.
    int32_t type = kUntouched;
    EXPECT_EQ(qv_GetFeatType(&f, &type), k.apiType < 0 ? -3 : 0);
    EXPECT_EQ(type, k.apiType < 0 ? int32_t(kUntouched) : k.apiType);
    char name[256];
    ASSERT_EQ(qv_GetFeatName(&f, name), 0);
    EXPECT_STREQ(name, k.name);
  }
  // A type missing from the table still has a name and a return code of 0; it shares the text
  // UNKNOWN with type 5.
  const API_Feature odd = Api(OfType(7));
  char name[256];
  ASSERT_EQ(qv_GetFeatName(&odd, name), 0);
  EXPECT_STREQ(name, "UNKNOWN");
}

TEST(ApiFeatQueries, NullPointersAreRefused) {
  // A null feature is -1 everywhere; a null required output -2.
  for (const TypedQuery& q : TypedQueries()) {
    // A fresh Scratch for each query, so nothing carries over from the one before.
    Scratch s;
    EXPECT_EQ(q.call(nullptr, s), -1) << q.name;
  }
  Scratch s;
  // From here on come the queries the table has no row for, followed by the two custom field
  // queries once more with another field name.
  EXPECT_EQ(qv_GetFeatSync(nullptr, &s.id, &s.byte), -1);
  EXPECT_EQ(qv_GetFeatLength(nullptr, s.d), -1);
  EXPECT_EQ(qv_GetFeatParam(nullptr, s.d, s.d + 3), -1);
  EXPECT_EQ(qv_GetFeatCS(nullptr, s.i), -1);
  EXPECT_EQ(qv_GetFeatCurveIJK(nullptr, s.made, s.made + 1), -1);
  EXPECT_EQ(qv_GetFeatSliceParams(nullptr, s.d, s.d + 3, s.i, s.d + 6, 4), -1);
  EXPECT_EQ(qv_GetFeatCustomFieldData(nullptr, "x", s.block), -1);
  EXPECT_EQ(qv_GetFeatCustomFieldInfo(nullptr, "x", s.i, s.i + 1, s.i + 2), -1);

  const API_Feature line = Api(Line({0, 0, 0}, {1, 0, 0}));
  const API_Feature circle = Api(Arc(0, 90, 1));
  const API_Feature spline = Api(elemfix::FromGeom(ClampedCubic()));
  const API_Feature abc = Api(AbcElement(kFeatLineABC, 0, 0));
  const API_Feature marker = Api(Marker("Probe", 4, "abcd"));
  const API_Feature axes = Api(AxisMove(kFeatAxisMove));
  const double p[3] = {0, 0, 0};
  double d = 0;
  int32_t i = 0;
  struct NullCase {
    const char* name;
    std::function<int32_t()> call;
  };
  // The feature is valid in every row, so -2 can come only from the missing output. Two rows also
  // fix the order of checks: Spiral is asked of a line, and CustomFieldData of a marker with no
  // registered description, yet both give -2 and not -3.
  const std::vector<NullCase> required = {
      {"Type", [&] { return qv_GetFeatType(&line, nullptr); }},
      {"Name", [&] { return qv_GetFeatName(&line, nullptr); }},
      {"Length", [&] { return qv_GetFeatLength(&line, nullptr); }},
      {"Param point", [&] { return qv_GetFeatParam(&line, nullptr, &d); }},
      {"Param t", [&] { return qv_GetFeatParam(&line, p, nullptr); }},
      {"Att", [&] { return qv_GetFeatAtt(&line, 0, nullptr); }},
      {"ArcAngles start", [&] { return qv_GetFeatArcAngles(&circle, nullptr, &d); }},
      {"ArcAngles end", [&] { return qv_GetFeatArcAngles(&circle, &d, nullptr); }},
      {"Arc3D", [&] { return qv_GetFeatArc3D(&circle, nullptr); }},
      {"Spiral", [&] { return qv_GetFeatSpiral(&line, nullptr); }},
      {"Curve", [&] { return qv_GetFeatCurve(&spline, &i, &i, nullptr); }},
      {"SliceParams plane", [&] { return qv_GetFeatSliceParams(&line, p, nullptr, &i, &d, 1); }},
      {"CustomData", [&] { return qv_GetFeatCustomData(&marker, nullptr); }},
      {"CustomFieldData", [&] { return qv_GetFeatCustomFieldData(&marker, "x", nullptr); }},
      {"ABCStartMask", [&] { return qv_GetFeatABCStartUnknownAxes(&abc, nullptr); }},
      {"ABCEndMask", [&] { return qv_GetFeatABCEndUnknownAxes(&abc, nullptr); }},
      {"AxisMoveData2", [&] { return qv_GetFeatAxisMoveData2(&axes, nullptr); }},
      {"CS", [&] { return qv_GetFeatCS(&line, nullptr); }},
  };
  for (const NullCase& c : required) EXPECT_EQ(c.call(), -2) << c.name;
}

TEST(ApiFeatQueries, EndsLengthAndParameter) {
  const API_Feature line = Api(Line({1, 2, 3}, {4, 6, 3}));
  double s[3] = {kUntouched, kUntouched, kUntouched}, e[3] = {kUntouched, kUntouched, kUntouched};
  ASSERT_EQ(qv_GetFeatEnds(&line, s, e), 0);
  ExpectPt(s, {1, 2, 3});
  ExpectPt(e, {4, 6, 3});
  double len = 0, t = 0;
  ASSERT_EQ(qv_GetFeatLength(&line, &len), 0);
  // The ends differ by (3, 4, 0), so the length is 5.
  EXPECT_NEAR(len, 5, 1e-12);
  // The point lies 4 above the line. Its offset from the start is (1.5, 2, 4); the dot product
  // with (3, 4, 0) is 12.5, and divided by the squared length 25 this gives 0.5.
  const double mid[3] = {2.5, 4, 7};  // nearest point: the middle
  ASSERT_EQ(qv_GetFeatParam(&line, mid, &t), 0);
  EXPECT_NEAR(t, 0.5, 1e-9);

  // Start and end coincide, which counts as a whole turn: radius 2 gives a length of 4 pi, not 0.
  const API_Feature full = Api(Arc(30, 30, 1, 2));
  ASSERT_EQ(qv_GetFeatLength(&full, &len), 0);
  EXPECT_NEAR(len, 4 * kPi, 1e-9);

  // A DWELL has no ends: the point stays as it was.
  const API_Feature dwell = Api(Dwell(0, 1));
  double sp[3] = {kUntouched, kUntouched, kUntouched};
  EXPECT_EQ(qv_GetFeatSP(&dwell, sp), -3);
  // First and last coordinate stand for the whole point, so a partial write at either end would be
  // seen.
  EXPECT_EQ(sp[0], kUntouched);
  EXPECT_EQ(sp[2], kUntouched);
}

TEST(ApiFeatQueries, CircleAndArcAngles) {
  const API_Feature c = Api(Arc(0, 90, 1, 2.5, {1, -1, 4}));
  double centre[3], radius = 0;
  int32_t ccw = -1;
  ASSERT_EQ(qv_GetFeatCircle(&c, centre, &radius, &ccw), 0);
  ExpectPt(centre, {1, -1, 4});
  // Compared exactly because the radius is a stored number that the query only has to copy.
  EXPECT_EQ(radius, 2.5);
  EXPECT_EQ(ccw, 1);
  API_Feature odd = Api(Arc(0, 90, 1));
  odd.feat.u.std_feat.feat_type.acircle.direction = 2;  // counter-clockwise, but not the value 1
  // Centre and radius are optional outputs, so null is accepted for both.
  ASSERT_EQ(qv_GetFeatCircle(&odd, nullptr, nullptr, &ccw), 0);
  // The output is 1 only for a stored direction of exactly 1. The angle query judges the same
  // value differently: the last row of the table below has direction 2 and still sweeps
  // counter-clockwise, from 300 to 660.
  EXPECT_EQ(ccw, 0);

  struct AngleCase {
    double a0, a1;
    int32_t direction;
    double start, end;
  };
  // The end angle is the start plus the signed sweep and is not brought back into 0 to 360. From
  // 350 to 10 counter-clockwise is a sweep of 20, so the end is 370; from 0 to 90 clockwise is
  // -270. Equal ends give a full turn of +360 or -360 according to the direction.
  const AngleCase cases[] = {
      {0, 0, 1, 0, 360},     {0, 0, 0, 0, -360},   {90, 0, 1, 90, 360},   {90, 0, 0, 90, 0},
      {0, 90, 0, 0, -270},   {350, 10, 1, 350, 370}, {45, 270, 1, 45, 270}, {200, 100, 0, 200, 100},
      {300, 300, 2, 300, 660},
  };
  for (const AngleCase& k : cases) {
    SCOPED_TRACE(testing::Message() << k.a0 << " -> " << k.a1 << " dir " << k.direction);
    // Away from the origin and off its level: only the XY part about the centre counts.
    const API_Feature arc = Api(Arc(k.a0, k.a1, k.direction, 3, {2, 5, -7}));
    double a = 0, b = 0;
    ASSERT_EQ(qv_GetFeatArcAngles(&arc, &a, &b), 0);
    EXPECT_NEAR(a, k.start, 1e-9);
    EXPECT_NEAR(b, k.end, 1e-9);
  }
  // Takes the last row of Kinds(), the ARC THREAD, so that row has to stay last. It runs from 0 to
  // 180 degrees with direction 0, clockwise, and therefore ends at -180.
  const API_Feature thread = Api(Kinds().back().make());
  double a = 0, b = 0;
  ASSERT_EQ(qv_GetFeatArcAngles(&thread, &a, &b), 0);
  EXPECT_NEAR(a, 0, 1e-9);
  EXPECT_NEAR(b, -180, 1e-9);
}

TEST(ApiFeatQueries, ArcAndSpiralData) {
  const Geom::Arc3D_POD want = elemfix::TiltedArc();
  const API_Feature arc = Api(elemfix::FromGeom(Geom::Arc3D(want)));
  // Eleven doubles in a fixed order: three vectors of three, then the angle at 9 and the rise at
  // 10.
  double got[11];
  ASSERT_EQ(qv_GetFeatArc3D(&arc, got), 0);
  ExpectPt(got, want.cp);
  ExpectPt(got + 3, want.rvec);
  ExpectPt(got + 6, want.axis);
  // The angle and rise of a stored 3-D arc are copied, so they must match to the last bit. The
  // plane arc further down is converted, and is compared with a tolerance.
  EXPECT_EQ(got[9], want.angle);
  EXPECT_EQ(got[10], want.dstep);

  // A plane arc as a 3-D arc: centre, radius 2 towards the start, +Z axis, 90 degrees, no rise.
  const API_Feature plane = Api(Arc(0, 90, 1, 2));
  ASSERT_EQ(qv_GetFeatArc3D(&plane, got), 0);
  ExpectPt(got, {0, 0, 0}, 1e-12);
  // The second vector leads from the centre to the start point and has the radius as its length,
  // hence (2, 0, 0) for a start at 0 degrees.
  ExpectPt(got + 3, {2, 0, 0}, 1e-12);
  ExpectPt(got + 6, {0, 0, 1}, 1e-12);
  EXPECT_NEAR(got[9], 90, 1e-9);
  EXPECT_NEAR(got[10], 0, 1e-12);

  const Geom::Spiral_POD sw = elemfix::RisingSpiral();
  const API_Feature spiral = Api(elemfix::FromGeom(Geom::Spiral(sw)));
  // Sixteen doubles: three vectors in 0 to 8, then the seven scalars in 9 to 15.
  double sp[16];
  ASSERT_EQ(qv_GetFeatSpiral(&spiral, sp), 0);
  ExpectPt(sp, sw.centre);
  ExpectPt(sp + 3, sw.axis);
  ExpectPt(sp + 6, sw.start_dir);
  // The order is part of what a plug-in relies on, so it is written out here and compared index by
  // index.
  const double rest[7] = {sw.radius0, sw.radius_per_turn, sw.rise_per_turn, sw.side_offset0,
                          sw.side_offset_per_turn, sw.start_angle, sw.end_angle};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(sp[9 + i], rest[i]) << i;
}

TEST(ApiFeatQueries, SplineHeadAndDataWithTheOuterKnotsCounted) {
  // The spline with tool axes keeps the same head and curve data, so both kinds must give
  // identical answers.
  for (int32_t type : {kFeatSpline, kFeatSplineIJK}) {
    SCOPED_TRACE(type);
    const API_Feature f = Api(type == kFeatSpline ? elemfix::FromGeom(ClampedCubic())
                                                  : elemfix::FromGeom(Geom::SplineIJK(ClampedCubic())));
    int32_t order = 0, nk = 0, nc = 0;
    ASSERT_EQ(qv_GetFeatCurve(&f, &order, &nk, &nc), 0);
    // The value called order is the stored degree, 3, and not degree + 1.
    EXPECT_EQ(order, 3);
    EXPECT_EQ(nk, 2);
    EXPECT_EQ(nc, 4);
    int32_t mults[2] = {};
    double knots[2] = {}, points[16] = {};
    ASSERT_EQ(qv_GetFeatCurveData(&f, mults, knots, points), 0);
    // Stored with the degree at both ends, reported as the full clamped vector: degree + 1.
    EXPECT_EQ(mults[0], 4);
    // Each end goes from the stored 3 to 4. A caller can add up the multiplicities, 8 here, and
    // get the knot count that 4 points of degree 3 require.
    EXPECT_EQ(mults[1], 4);
    EXPECT_EQ(knots[0], 0);
    EXPECT_EQ(knots[1], 2);
    // Four doubles per control point: x, y, z and weight. The third point is therefore 3, 2, 1,
    // 0.5, with its coordinates not multiplied by the weight.
    const double want[16] = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 1, 0.5, 4, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(points[i], want[i]) << i;
  }
}

TEST(ApiFeatQueries, SplineBlockThatDisagreesWithItsElementIsRefused) {
  // The head says 2 knots and 4 points; the element's block is longer (damaged) or shorter.
  CFeature good = elemfix::FromGeom(ClampedCubic());
  // 32 bytes are four doubles, as much as one control point takes in the points output. The block
  // is thus one point too long or one too short for its head.
  for (int32_t delta : {32, -32}) {
    SCOPED_TRACE(delta);
    std::vector<uint8_t> bytes(good.custom(), good.custom() + good.custom_length());
    // Growing appends zero bytes; shrinking drops the tail of the block.
    bytes.resize(size_t(good.custom_length() + delta), 0);
    CFeature bad = good;
    // Replaces the block and its length but leaves the head as it was, still saying 2 knots and 4
    // points. That is the disagreement the query has to detect before it copies.
    bad.alloc_custom(int32_t(bytes.size()), bytes.data());
    const API_Feature f = Api(std::move(bad));
    int32_t mults[4] = {-7, -7, -7, -7};
    double knots[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    // Twice the 16 values a good spline would need, so a copy sized by the longer block would
    // still land inside the array and be caught by the loop below.
    double points[32];
    std::fill(std::begin(points), std::end(points), kUntouched);
    EXPECT_EQ(qv_GetFeatCurveData(&f, mults, knots, points), -3);
    // All three outputs must be untouched, which means the sizes are compared before the first
    // value is written.
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(mults[i], -7);
      EXPECT_EQ(knots[i], kUntouched);
    }
    for (double v : points) EXPECT_EQ(v, kUntouched);
  }
}

TEST(ApiFeatQueries, CurveIJKHandsOutTwoSplineFeatureObjects) {
  TPt3d tilt{1, 0, 1};
  tilt.normalize();
  struct Case {
    const char* name;
    CFeature f;
    int32_t rc;
  };
  // Of the kinds with tool axes, the spline is answered and the line, rapid, arc and spiral are
  // refused. A plain line is answered too, with +Z taken as its tool axis.
  Case cases[] = {
      {"line", Line({0, 0, 0}, {3, 0, 0}), 0},
      {"spline xyzijk", elemfix::FromGeom(Geom::SplineIJK(ClampedCubic())), 0},
      {"line xyzijk", elemfix::FromGeom(Geom::LineIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, tilt)), -3},
      {"rapid xyzijk", elemfix::FromGeom(Geom::RapidIJK({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, tilt)), -3},
      {"arc xyzijk", elemfix::FromGeom(Geom::ArcIJK(Geom::Arc3D(elemfix::TiltedArc()), {0, 0, 1}, tilt)), -3},
      {"spiral xyzijk", elemfix::FromGeom(Geom::SpiralIJK(elemfix::RisingSpiral(), tilt, {0, 0, 1})), -3},
      {"dwell", Dwell(0, 1), -3},
      {"nothing", OfType(kFeatNothing), -3},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    API_Feature f = Api(std::move(c.f));
    // A coordinate system and a context are set on the source to show that the objects handed out
    // take them over.
    f.cs = std::make_shared<int16_t>(5);
    f.context = 12;
    // Both start as null so that the refused cases can show that no object was handed out.
    API_Feature* pos = nullptr;
    API_Feature* axis = nullptr;
    ASSERT_EQ(qv_GetFeatCurveIJK(&f, &pos, &axis), c.rc);
    if (c.rc != 0) {
      EXPECT_EQ(pos, nullptr);
      EXPECT_EQ(axis, nullptr);
      continue;
    }
    ASSERT_NE(pos, nullptr);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(int32_t(pos->feat.type), kFeatSpline);
    EXPECT_EQ(int32_t(axis->feat.type), kFeatSpline);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_TRUE(pos->cs);
    EXPECT_EQ(*pos->cs, 5);
    EXPECT_EQ(axis->context, 12);
    // The position curve runs along the element; the axis curve is the tool tip, 1 above in z
    // (the element's tool axis is +Z).
    for (double t : {0.0, 0.5, 1.0}) {
      // All three curves are evaluated at the same parameter, so this checks that they run in step
      // and not merely that they cover the same path.
      const TPt3d p = pos->feat.point_at(t), q = axis->feat.point_at(t), e = f.feat.point_at(t);
      EXPECT_NEAR(Dist(p, e), 0, 1e-9) << t;
      EXPECT_NEAR(Dist(q, p + TPt3d{0, 0, 1}), 0, 1e-9) << t;
    }
    // The objects are independent of the source and of each other.
    delete pos;
    // The caller owns both objects and deletes them one by one. Neither delete may affect the
    // other object or the source element.
    delete axis;
  }
  // A null output makes no object.
  const API_Feature line = Api(Line({0, 0, 0}, {1, 0, 0}));
  // Leaving out one output is allowed, and the other is still made and still has to be deleted by
  // the caller.
  API_Feature* axis = nullptr;
  ASSERT_EQ(qv_GetFeatCurveIJK(&line, nullptr, &axis), 0);
  ASSERT_NE(axis, nullptr);
  delete axis;
}

TEST(ApiFeatQueries, SliceParamsOfStraightAndCircleKindsOnly) {
  // A plane is given by a point and a normal. With normal (1, 0, 0), px stands for x = 2.5, phalf
  // for x = 0.5 and p0 for x = 0.
  const double px[3] = {2.5, 0, 0}, nx[3] = {1, 0, 0}, p0[3] = {0, 0, 0}, phalf[3] = {0.5, 0, 0};
  struct Case {
    const char* name;
    CFeature f;
    const double* point;
    std::vector<double> params;
  };
  // The parameters are fractions of the element: x = 2.5 on a line from 0 to 10 is 0.25. The full
  // unit circle starts at 0 degrees and meets x = 0 at 90 and 270 degrees, so at 0.25 and 0.75.
  // The line starting at x = 3 never reaches the plane.
  Case cases[] = {
      {"line", Line({0, 0, 0}, {10, 0, 0}), px, {0.25}},
      {"abc line", AbcElement(kFeatLineABC, 0, 0), phalf, {0.5}},
      {"full circle", Arc(0, 0, 1), p0, {0.25, 0.75}},
      {"line missing", Line({3, 0, 0}, {10, 0, 0}), px, {}},
      // Crosses the plane, but is not of a kind the query answers.
      {"spline", elemfix::FromGeom(ClampedCubic()), px, {}},
      {"dwell", Dwell(0, 1), px, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const API_Feature f = Api(std::move(c.f));
    int32_t count = -1;
    double params[4] = {kUntouched, kUntouched, kUntouched, kUntouched};
    // A kind this query does not answer gives 0 with a count of 0, the same as a miss; there is no
    // -3 here as in most other queries.
    ASSERT_EQ(qv_GetFeatSliceParams(&f, c.point, nx, &count, params, 4), 0);
    ASSERT_EQ(count, int32_t(c.params.size()));
    std::vector<double> got(params, params + count);
    // Sorted first because the order of the crossings is not part of what is checked.
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.params[i], 1e-9);
    // The place after the last crossing must be untouched. The index stays in range, since the
    // count is at most 2 and there are 4 places.
    EXPECT_EQ(params[count], kUntouched);
  }
  // Fewer places than crossings: the full count, only the first parameter.
  const API_Feature circle = Api(Arc(0, 0, 1));
  int32_t count = 0;
  double params[2] = {kUntouched, kUntouched};
  // Room for one parameter although there are two crossings. The count tells the caller how much
  // room a second call needs, and params[1] proves that the limit was kept.
  ASSERT_EQ(qv_GetFeatSliceParams(&circle, p0, nx, &count, params, 1), 0);
  EXPECT_EQ(count, 2);
  EXPECT_NE(params[0], kUntouched);
  EXPECT_EQ(params[1], kUntouched);
}

TEST(ApiFeatQueries, AttributeFieldsOfTheKindsThatCarryThem) {
  struct Case {
    const char* name;
    CFeature f;
    // The attribute word and its kind as stored, the field number asked for, and the expected
    // answer.
    int32_t word, kind, n, want;
  };
  CFeature node = NodePos(kFeatSetNodePos);
  // Field n is the n-th group of four bits, counted from the lowest. 0x12345678 has 8 in field 0
  // and 1 in field 7; field 8 would lie past the 32 bits and gives -1. In the same way 0x20 has 2
  // in field 1 and 0x300 has 3 in field 2. Another attribute kind, or a word of -1, gives -1 as
  // well.
  Case cases[] = {
      {"line field 0", Line({0, 0, 0}, {1, 0, 0}), 0x12345678, 11, 0, 8},
      {"line field 7", Line({0, 0, 0}, {1, 0, 0}), 0x12345678, 11, 7, 1},
      {"line field 8", Line({0, 0, 0}, {1, 0, 0}), 0x12345678, 11, 8, -1},
      {"line other kind", Line({0, 0, 0}, {1, 0, 0}), 0x12345678, 3, 0, -1},
      {"line unset", Line({0, 0, 0}, {1, 0, 0}), -1, 11, 0, -1},
      {"axis move", AxisMove(kFeatAxisMove), 0x20, 11, 1, 2},
      {"set node pos", std::move(node), 0x300, 11, 2, 3},
      // Not a motion element: no fields, whatever the word holds.
      {"dwell", Dwell(0, 1), 0x5, 11, 0, -1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.f.u.std_feat.attr = c.word;
    c.f.u.std_feat.attr_kind = c.kind;
    const API_Feature f = Api(std::move(c.f));
    // Differs from -1, so an answer of "no such field" can be told from an output that was never
    // written.
    int32_t v = -99;
    // The return code is 0 even where there is no field; a caller has to look at the value.
    ASSERT_EQ(qv_GetFeatAtt(&f, c.n, &v), 0);
    EXPECT_EQ(v, c.want);
  }
}

TEST(ApiFeatQueries, MarkerValuesAndData) {
  // An odd length, so a copy rounded up to whole words would overwrite buf[5].
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  const API_Feature m = Api(Marker("Probe", 5, data));
  char name[256];
  double pair[2], v1 = 0, v2 = 0;
  int32_t len = -1;
  ASSERT_EQ(qv_GetFeatCustom(&m, name, pair, &v1, &v2, &len), 0);
  EXPECT_STREQ(name, "Probe");
  EXPECT_EQ(pair[0], 0.25);
  EXPECT_EQ(pair[1], 0.75);
  EXPECT_EQ(v1, 6.5);
  EXPECT_EQ(v2, 8.25);
  EXPECT_EQ(len, 5);
  uint8_t buf[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  ASSERT_EQ(qv_GetFeatCustomData(&m, buf), 0);
  EXPECT_EQ(std::memcmp(buf, data, 5), 0);
  EXPECT_EQ(buf[5], 9);

  const API_Feature empty = Api(Marker("Bare", 0, nullptr));
  // The name and all the numbers may be null, so a caller can ask for the length alone and size
  // its buffer by it.
  ASSERT_EQ(qv_GetFeatCustom(&empty, nullptr, nullptr, nullptr, nullptr, &len), 0);
  EXPECT_EQ(len, 0);
  std::memset(buf, 9, sizeof buf);
  // A marker without data is a success with nothing copied, unlike the recorded length without a
  // block, which is refused.
  ASSERT_EQ(qv_GetFeatCustomData(&empty, buf), 0);
  EXPECT_EQ(buf[0], 9);
}

TEST(ApiFeatQueries, MarkerNamesStayWithinTheirRecord) {
  // A name of 31 characters, and a damaged one that fills its 32 bytes without a NUL: the name
  // is at most the 31 characters its field holds, never running into the values that follow.
  const std::string longest(31, 'n');
  CFeature damaged = Marker("x", 0, nullptr);
  // Overwrites the whole name field, including the byte that would hold the terminating NUL.
  std::memset(damaged.u.custom_feat.name, 'd', kMarkerNameSize);
  const std::pair<CFeature, std::string> cases[] = {{Marker(longest.c_str(), 0, nullptr), longest},
                                                    {std::move(damaged), std::string(31, 'd')}};
  for (const auto& [feat, want] : cases) {
    const API_Feature f = Api(CFeature(feat));
    char name[256];
    // Filled with a visible character so that the end of the write can be located afterwards.
    std::memset(name, '#', sizeof name);
    ASSERT_EQ(qv_GetFeatName(&f, name), 0);
    EXPECT_EQ(std::string(name), want);
    // For 31 characters the NUL is at index 31 and index 32 must still be '#'. The query thus
    // writes the text and its NUL and does not pad the caller's buffer.
    EXPECT_EQ(name[want.size() + 1], '#');
    std::memset(name, '#', sizeof name);
    ASSERT_EQ(qv_GetFeatCustom(&f, name, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(std::string(name), want);
    EXPECT_EQ(name[want.size() + 1], '#');
  }
}

TEST(ApiFeatQueries, MarkerDataLengthWithoutItsBlockIsRefused) {
  // A recorded length with no block behind it: nothing is read, nothing written.
  API_Feature f = Api(Marker("Probe", 0, nullptr));
  // Offset 121 is where the record keeps the block length, as the next check confirms. It is
  // written directly because set_marker_data would also create the block.
  PutAt<int32_t>(Bytes(f.feat) + 121, 16);
  // These two checks make sure the damage is really in place; without them a wrong offset would
  // test an ordinary empty marker.
  ASSERT_EQ(f.feat.custom_length(), 16);
  ASSERT_FALSE(f.feat.has_custom());
  uint8_t buf[16] = {7};
  EXPECT_EQ(qv_GetFeatCustomData(&f, buf), -3);
  EXPECT_EQ(buf[0], 7);
  // Puts the length back in agreement with the missing block before the element is destroyed.
  PutAt<int32_t>(Bytes(f.feat) + 121, 0);
}

// Registers two descriptions for the tests that need them. The registry is reached through static
// functions and so is shared by the whole process, which is why TearDown takes both names out
// again and no other test sees them.
class ApiFeatDescriptions : public ::testing::Test {
 protected:
  void SetUp() override {
    // Four parallel arrays, one index per field. Depth covers bytes 0 to 7 and Count 8 to 11.
    // Beyond would need bytes 12 to 19 of a 16-byte block, and Empty sits at offset 16 with no
    // bytes at all.
    const char* names[] = {"Depth", "Count", "Beyond", "Empty"};
    const int32_t types[] = {8, 4, 8, 0};
    const int32_t offsets[] = {0, 8, 12, 16};
    const int32_t lengths[] = {8, 4, 8, 0};
    ASSERT_TRUE(CustomDataDescriptors::Set("FqProbe", 4, names, types, offsets, lengths));
    // Longer than the 255 characters the interface hands out, to exercise the cut.
    const std::string longName(300, 'f');
    const char* one[] = {longName.c_str()};
    const int32_t zero[] = {0};
    ASSERT_TRUE(CustomDataDescriptors::Set("FqLong", 1, one, zero, zero, zero));
  }
  void TearDown() override {
    CustomDataDescriptors::Clear("FqProbe");
    CustomDataDescriptors::Clear("FqLong");
  }

  // A 16-byte block: a double 2.75, an int32 41, four bytes more.
  static CFeature ProbeMarker(const char* name) {
    // Starts as zeros, so bytes 12 to 15, which no value is written to, are defined.
    uint8_t block[16] = {};
    PutAt<double>(block, 2.75);
    // Placed at 8 to match the offset registered for Count.
    PutAt<int32_t>(block + 8, 41);
    return Marker(name, 16, block);
  }
};

// Runs every query on every kind and expects either 0 or that query's own refusal code. It needs
// the fixture because the custom field queries answer the FqProbe marker through its registered
// description.
TEST_F(ApiFeatDescriptions, EachQueryAnswersItsKindsAndRefusesTheOthers) {
  for (const Kind& k : Kinds()) {
    const API_Feature f = Api(k.make());
    // Compares the stored type with the table first; if a factory made another kind, the
    // expectations below would be meaningless.
    ASSERT_EQ(int32_t(f.feat.type), k.type) << k.name << ": the fixture made another kind";
    for (const TypedQuery& q : TypedQueries()) {
      SCOPED_TRACE(std::string(k.name) + " / " + q.name);
      Scratch s;
      const bool answers = q.answers.count(k.type) != 0;
      EXPECT_EQ(q.call(&f, s), answers ? 0 : q.refusal);
    }
    // Sync points are the one CTOOL form qv_GetFeatSync answers.
    Scratch s;
    // The type is tested before the code, since the code has a meaning only in a CTOOL record.
    const bool sync = k.type == kFeatCTool && f.feat.u.ctool.code == 9;
    EXPECT_EQ(qv_GetFeatSync(&f, &s.id, &s.byte), sync ? 0 : -3) << k.name;
  }
}

TEST_F(ApiFeatDescriptions, FieldsOfAMarkerByItsDescription) {
  const API_Feature m = Api(ProbeMarker("FqProbe"));
  double depth = 0;
  int32_t count = 0;
  // Field names without regard to case.
  ASSERT_EQ(qv_GetFeatCustomFieldData(&m, "depth", &depth), 0);
  // An exact comparison is right here: the bytes are copied out, not converted.
  EXPECT_EQ(depth, 2.75);
  ASSERT_EQ(qv_GetFeatCustomFieldData(&m, "COUNT", &count), 0);
  EXPECT_EQ(count, 41);
  int32_t type = -1, offset = -1, length = -1;
  ASSERT_EQ(qv_GetFeatCustomFieldInfo(&m, "Count", &type, &offset, &length), 0);
  EXPECT_EQ(type, 4);
  EXPECT_EQ(offset, 8);
  EXPECT_EQ(length, 4);

  // A field described past the end of this block: its place is reported, nothing is read.
  uint8_t buf[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  // The field would end at 12 + 8 = 20, past the 16 bytes present. The bound is checked against
  // this marker's own block, not against the description.
  EXPECT_EQ(qv_GetFeatCustomFieldData(&m, "Beyond", buf), -3);
  EXPECT_EQ(buf[0], 5);
  // The info query reads the description and not the field's bytes, so it still answers.
  ASSERT_EQ(qv_GetFeatCustomFieldInfo(&m, "Beyond", &type, &offset, &length), 0);
  EXPECT_EQ(offset, 12);
  EXPECT_EQ(length, 8);
  // A field of no bytes at the block's end reads nothing and succeeds.
  EXPECT_EQ(qv_GetFeatCustomFieldData(&m, "empty", buf), 0);
  EXPECT_EQ(buf[0], 5);

  struct Refusal {
    const char* name;
    CFeature f;
    const char* field;
  };
  // Each row breaks one condition: the field must be known, the name not null, the description
  // found, a block present, and the element a marker. Both queries must refuse all of them in the
  // same way.
  Refusal refusals[] = {
      {"unknown field", ProbeMarker("FqProbe"), "Width"},
      {"null field", ProbeMarker("FqProbe"), nullptr},
      // Descriptions are found by the marker's name exactly.
      {"name in another case", ProbeMarker("fqprobe"), "Depth"},
      {"no description", ProbeMarker("FqNone"), "Depth"},
      {"marker without data", Marker("FqProbe", 0, nullptr), "Depth"},
      {"not a marker", Line({0, 0, 0}, {1, 0, 0}), "Depth"},
  };
  for (Refusal& r : refusals) {
    SCOPED_TRACE(r.name);
    const API_Feature f = Api(std::move(r.f));
    EXPECT_EQ(qv_GetFeatCustomFieldData(&f, r.field, buf), -3);
    EXPECT_EQ(buf[0], 5);
    // Reset because the calls above left 12 in it; with -1 the next check can show that nothing
    // was written.
    offset = -1;
    EXPECT_EQ(qv_GetFeatCustomFieldInfo(&f, r.field, &type, &offset, &length), -3);
    EXPECT_EQ(offset, -1);
  }
}

TEST_F(ApiFeatDescriptions, DescriptionFieldsByNumber) {
  int32_t count = -1;
  ASSERT_EQ(qv_GetCustomDataDescFieldCount("FqProbe", &count), 0);
  EXPECT_EQ(count, 4);
  // Besides the -1, the count is set to 0, so this refusal does write its output.
  EXPECT_EQ(qv_GetCustomDataDescFieldCount("fqprobe", &count), -1);
  EXPECT_EQ(count, 0);

  // Larger than the 256 bytes a name can take, so the byte just after them can be inspected.
  char name[300];
  int32_t type = -1, offset = -1, has = -1;
  ASSERT_EQ(qv_GetCustomDataDescField("FqProbe", 1, name, &type, &offset, &has), 0);
  EXPECT_STREQ(name, "Count");
  EXPECT_EQ(type, 4);
  EXPECT_EQ(offset, 8);
  // The last output is 1 for Count, which has 4 bytes, and 0 below for Empty, which has none.
  EXPECT_EQ(has, 1);
  ASSERT_EQ(qv_GetCustomDataDescField("FqProbe", 3, nullptr, nullptr, nullptr, &has), 0);
  EXPECT_EQ(has, 0);
  // Valid numbers are 0 to 3 for four fields. A number outside them gives -2, while an unknown
  // description gives -1.
  for (int32_t i : {-1, 4}) EXPECT_EQ(qv_GetCustomDataDescField("FqProbe", i, name, &type, &offset, &has), -2) << i;
  EXPECT_EQ(qv_GetCustomDataDescField("FqNone", 0, name, &type, &offset, &has), -1);

  // A field name of 300 characters comes out as its first 255 and a NUL.
  std::memset(name, '#', sizeof name);
  ASSERT_EQ(qv_GetCustomDataDescField("FqLong", 0, name, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(std::string(name), std::string(255, 'f'));
  // 255 characters fill indexes 0 to 254 and the NUL takes 255, so 256 is the first byte that must
  // be left alone.
  EXPECT_EQ(name[256], '#');
}

TEST(ApiFeatQueries, FiveAxisData) {
  const API_Feature f = Api(AbcElement(kFeatLineABC, 0x9, 0x30));
  double s[3], e[3];
  ASSERT_EQ(qv_GetFeatABCEnds(&f, s, e), 0);
  ExpectPt(s, {10, 20, 30});
  ExpectPt(e, {40, 50, 60});
  int32_t tool = 0, wp = 0, flag = 0, mask = 0;
  // The outputs come as tool, work piece, flag, while the block stores the work piece first. The
  // values 17 and 3 differ so that a swap is noticed.
  ASSERT_EQ(qv_GetFeatABCContext(&f, &tool, &wp, &flag), 0);
  EXPECT_EQ(tool, 17);
  EXPECT_EQ(wp, 3);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(qv_GetFeatABCStartUnknownAxes(&f, &mask), 0);
  EXPECT_EQ(mask, 0x9);
  ASSERT_EQ(qv_GetFeatABCEndUnknownAxes(&f, &mask), 0);
  EXPECT_EQ(mask, 0x30);

  // Start mask 0x9: X and A unknown. End mask 0x30: B and C unknown.
  using Fn = int32_t (*)(const API_Feature*, int32_t, int32_t*);
  struct BitCase {
    const char* name;
    Fn fn;
    // Axis number passed in, expected return code, and expected output; -9 is the starting value
    // and means the output was not written.
    int32_t axis, rc, unknown;
  };
  // A linear axis n reads bit n and a rotary axis n reads bit n + 3. The two start queries differ
  // from the end queries on linear axes: start takes the number modulo 32, so 3 reads the bit of A
  // and 35 does the same, while end accepts 0 to 2 and returns -2 otherwise.
  const BitCase cases[] = {
      {"lin start 0", qv_GetFeatABCLinAxisStartUnknown, 0, 0, 1},
      {"lin start 1", qv_GetFeatABCLinAxisStartUnknown, 1, 0, 0},
      {"lin start 3 reads A", qv_GetFeatABCLinAxisStartUnknown, 3, 0, 1},
      {"lin start 35 is 3", qv_GetFeatABCLinAxisStartUnknown, 35, 0, 1},
      {"rot start 0", qv_GetFeatABCRotAxisStartUnknown, 0, 0, 1},
      {"rot start 2", qv_GetFeatABCRotAxisStartUnknown, 2, 0, 0},
      {"lin end 2", qv_GetFeatABCLinAxisEndUnknown, 2, 0, 0},
      {"lin end 3", qv_GetFeatABCLinAxisEndUnknown, 3, -2, -9},
      {"lin end -1", qv_GetFeatABCLinAxisEndUnknown, -1, -2, -9},
      {"rot end 1", qv_GetFeatABCRotAxisEndUnknown, 1, 0, 1},
      {"rot end 2", qv_GetFeatABCRotAxisEndUnknown, 2, 0, 1},
      {"rot end 0", qv_GetFeatABCRotAxisEndUnknown, 0, 0, 0},
      {"rot end 3", qv_GetFeatABCRotAxisEndUnknown, 3, -2, -9},
  };
  for (const BitCase& c : cases) {
    int32_t unknown = -9;
    EXPECT_EQ(c.fn(&f, c.axis, &unknown), c.rc) << c.name;
    EXPECT_EQ(unknown, c.unknown) << c.name;
  }
  // The end tests check the axis before the kind.
  const API_Feature line = Api(Line({0, 0, 0}, {1, 0, 0}));
  int32_t unknown = -9;
  EXPECT_EQ(qv_GetFeatABCLinAxisEndUnknown(&line, 3, &unknown), -2);
  EXPECT_EQ(qv_GetFeatABCLinAxisEndUnknown(&line, 1, &unknown), -3);
  // The start query does not limit its axis number, so with axis 3 on a plain line the kind is
  // what gets refused.
  EXPECT_EQ(qv_GetFeatABCLinAxisStartUnknown(&line, 3, &unknown), -3);
  EXPECT_EQ(unknown, -9);
  // A block too short for its fields is not read.
  CFeature cut = AbcElement(kFeatLineABC, 0, 0);
  // 40 bytes cut into the sixth double, which ends at 48, and leave out both masks. The bytes are
  // copied to a vector first because alloc_custom replaces the block they come from.
  std::vector<uint8_t> head(cut.custom(), cut.custom() + 40);
  cut.alloc_custom(40, head.data());
  const API_Feature shortBlock = Api(std::move(cut));
  EXPECT_EQ(qv_GetFeatABCStartUnknownAxes(&shortBlock, &mask), -3);
  EXPECT_EQ(qv_GetFeatABCEnds(&shortBlock, s, e), -3);
}

TEST(ApiFeatQueries, AxisMovesAsInterfaceRecords) {
  for (int32_t code : {kFeatAxisMove, kFeatInitAxisState}) {
    SCOPED_TRACE(code);
    const API_Feature f = Api(AxisMove(code));
    double head = 0;
    int32_t count = 0;
    // The count comes from this call, and a caller needs it to provide enough records for
    // qv_GetFeatAxisMoveData2.
    ASSERT_EQ(qv_GetFeatAxisMove(&f, &head, &count), 0);
    EXPECT_EQ(head, 2.5);
    ASSERT_EQ(count, 2);
    qv_AxisMoveRec2 r[2];
    ASSERT_EQ(qv_GetFeatAxisMoveData2(&f, r), 0);
    EXPECT_STREQ(r[0].name, "U");
    EXPECT_EQ(r[0].mode, 0);
    EXPECT_EQ(r[0].value, 1.25);
    EXPECT_EQ(r[0].extra[0], 0.1);
    EXPECT_EQ(r[0].extra[1], 0.2);
    EXPECT_STREQ(r[1].name, "W2");
    // The stored kind is 7, which is not passed on as it is; plug-ins see the code 1.
    EXPECT_EQ(r[1].mode, 1) << "a kind without a code is a relative move";
    EXPECT_EQ(r[1].value, -3);
    EXPECT_EQ(r[1].nodeType, 10) << "a node type outside 0 to 9";
    EXPECT_EQ(r[1].nodeId, 4);
    EXPECT_EQ(r[1].nodeValue, 5);
  }
  // A block cut short of its entries.
  CFeature cut = AxisMove(kFeatAxisMove);
  std::vector<uint8_t> part(cut.custom(), cut.custom() + 40);
  // The element still has the axis move type, so the refusal below comes from the block's length
  // and not from the kind.
  cut.alloc_custom(40, part.data());
  const API_Feature f = Api(std::move(cut));
  int32_t count = -1;
  EXPECT_EQ(qv_GetFeatAxisMove(&f, nullptr, &count), -3);
  // The block is checked before the count is written, so a caller never gets a count for entries
  // that are not there.
  EXPECT_EQ(count, -1);
}

TEST(ApiFeatQueries, SynchronisationControlDwellPartMoveAndNodePosition) {
  struct SynchCase {
    int32_t kind, want;
  };
  // The three kinds come back as they were stored.
  for (const SynchCase c : {SynchCase{0, 0}, SynchCase{2, 2}, SynchCase{1, 1}}) {
    const API_Feature f = Api(AxisSynch(c.kind, "Z1", "Z2"));
    int32_t kind = -1;
    char a[256], b[256];
    ASSERT_EQ(qv_GetFeatAxisSynch(&f, &kind, a, b), 0);
    EXPECT_EQ(kind, c.want);
    EXPECT_STREQ(a, "Z1");
    EXPECT_STREQ(b, "Z2");
  }

  // Sync point: the two 32-bit values at 42 and 46 as one value, the byte at 50.
  API_Feature sync = Api(CTool(9));
  // The value at 42 is the low half and the one at 46 the high half. Both are unaligned, hence
  // PutAt.
  PutAt<int32_t>(Bytes(sync.feat) + 42, 0x11223344);
  PutAt<int32_t>(Bytes(sync.feat) + 46, 0x5);
  Bytes(sync.feat)[50] = 1;
  int64_t id = 0;
  uint8_t flag = 0;
  ASSERT_EQ(qv_GetFeatSync(&sync, &id, &flag), 0);
  // The cast comes before the shift, since shifting a 32-bit int by 32 is undefined. The result is
  // 0x511223344.
  EXPECT_EQ(id, (int64_t(5) << 32) | 0x11223344);
  EXPECT_EQ(flag, 1);

  // A flag of 3 shows that the byte is returned as stored and not turned into 0 or 1.
  const API_Feature dwell = Api(Dwell(3, 1.75));
  int32_t dflag = -1;
  double time = 0;
  ASSERT_EQ(qv_GetFeatDwell(&dwell, &dflag, &time), 0);
  EXPECT_EQ(dflag, 3);
  EXPECT_EQ(time, 1.75);

  const API_Feature move = Api(PartMove());
  int32_t a = 0, b = 0;
  double p[3][3];
  ASSERT_EQ(qv_GetFeatPartMove(&move, &a, &b, p[0], p[1], p[2]), 0);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, -9);
  // Point i starts at i * 3 + 0.25, so p[2] is (6.25, 7.25, 8.25), as set in PartMove.
  for (int i = 0; i < 3; ++i) ExpectPt(p[i], {i * 3 + 0.25, i * 3 + 1.25, i * 3 + 2.25});

  const qv_kNodePos want = SomeNodePos();
  const API_Feature node = Api(NodePos(kFeatSetNodePos));
  qv_kNodePos got;
  ASSERT_EQ(qv_GetFeatSetNodePos(&node, &got), 0);
  EXPECT_EQ(got.kind, want.kind);
  for (int i = 0; i < 3; ++i) ExpectPt(got.points[i], {want.points[i][0], want.points[i][1], want.points[i][2]});
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(got.nodes[i].type, want.nodes[i].type) << i;
    EXPECT_EQ(got.nodes[i].id, want.nodes[i].id) << i;
    EXPECT_EQ(got.nodes[i].value, want.nodes[i].value) << i;
  }
  EXPECT_EQ(got.states[0], 1);
  EXPECT_EQ(got.states[1], 2);
  // INIT NODE POS, another kind, and a node block too short: -3, nothing written.
  CFeature cut = NodePos(kFeatSetNodePos);
  // 100 bytes are too few for a node record, although the element keeps its type.
  std::vector<uint8_t> part(cut.custom(), cut.custom() + 100);
  cut.alloc_custom(100, part.data());
  const CFeature refused[] = {NodePos(kFeatInitNodePos), Line({0, 0, 0}, {1, 0, 0}), AxisMove(kFeatAxisMove), cut};
  for (const CFeature& r : refused) {
    // Copies the element, since Api takes over its argument and r is const.
    const API_Feature f = Api(CFeature(r));
    qv_kNodePos out;
    // Fills the struct with a pattern, so an untouched kind reads as 0x5A5A5A5A.
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(qv_GetFeatSetNodePos(&f, &out), -3) << int32_t(r.type);
    EXPECT_EQ(out.kind, 0x5A5A5A5A);
  }
}

TEST(ApiFeatQueries, ControlElementsInEachValueForm) {
  struct Case {
    const char* name;
    int32_t code;
    // Overwrites the start of the value area; bytes after it stay as MakeCToolFeature left them.
    std::vector<uint8_t> stored;  // the value bytes at 42
    std::function<void(const qv_CToolValue&)> check;
  };
  // Packs its arguments one after another without padding, as the record stores them. The types of
  // the arguments fix the layout: for the surface speed it is 4 + 1 + 8 + 8 = 21 bytes, so the
  // doubles lie at 47 and 55 of the record.
  auto bytesOf = [](auto... v) {
    std::vector<uint8_t> out;
    (..., [&] {
      uint8_t b[sizeof v];
      std::memcpy(b, &v, sizeof v);
      out.insert(out.end(), b, b + sizeof v);
    }());
    return out;
  };
  // The code decides how the bytes are read: as doubles, as 32-bit integers or as the
  // surface-speed fields. Most values pass through unchanged; the angle preference is the
  // exception, where 3 is kept and the unknown 9 becomes 1.
  const std::vector<Case> cases = {
      {"plain value", FeedPctCT, bytesOf(0.75), [](const qv_CToolValue& v) { EXPECT_EQ(v.reals[0], 0.75); }},
      {"spindle speed", 4, bytesOf(1200.0, 3.0), [](const qv_CToolValue& v) {
         EXPECT_EQ(v.reals[0], 1200.0);
         EXPECT_EQ(v.reals[1], 3.0);
       }},
      {"retract levels", RLevelCT, bytesOf(2.5, -1.0), [](const qv_CToolValue& v) {
         EXPECT_EQ(v.reals[0], 2.5);
         EXPECT_EQ(v.reals[1], -1.0);
       }},
      {"angle preference kept", 5, bytesOf(int32_t(3)), [](const qv_CToolValue& v) { EXPECT_EQ(v.ints[0], 3); }},
      {"angle preference unknown", 5, bytesOf(int32_t(9)), [](const qv_CToolValue& v) { EXPECT_EQ(v.ints[0], 1); }},
      {"connection", 6, bytesOf(int32_t(-4)), [](const qv_CToolValue& v) { EXPECT_EQ(v.ints[0], -4); }},
      {"sync point", 9, bytesOf(int32_t(8), int32_t(2)), [](const qv_CToolValue& v) {
         EXPECT_EQ(v.ints[0], 8);
         EXPECT_EQ(v.ints[1], 2);
       }},
      {"spindle link", 57, bytesOf(int32_t(1), int32_t(2)), [](const qv_CToolValue& v) {
         EXPECT_EQ(v.ints[0], 1);
         EXPECT_EQ(v.ints[1], 2);
       }},
      {"surface speed", 59, bytesOf(int32_t(77), uint8_t(1), 12.5, 0.5), [](const qv_CToolValue& v) {
         EXPECT_EQ(v.css.value, 77);
         EXPECT_EQ(v.css.flag, 1);
         EXPECT_EQ(v.css.first, 12.5);
         EXPECT_EQ(v.css.second, 0.5);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    API_Feature f = Api(CTool(c.code));
    std::memcpy(Bytes(f.feat) + 42, c.stored.data(), c.stored.size());
    int32_t sub = -1;
    double pos[3];
    qv_CToolValue v;
    std::memset(&v, 0, sizeof v);
    // An input to the call: the caller states which form of the surface-speed record it expects.
    // It is set for every code here, though the refusal below concerns code 59.
    v.css.version = 1;
    ASSERT_EQ(qv_GetFeatCTool(&f, &sub, pos, &v), 0);
    EXPECT_EQ(sub, c.code);
    ExpectPt(pos, {1.5, -2.5, 3.5});
    c.check(v);
  }
  // A surface-speed value asked in a form the interface does not know: -2, nothing written.
  const API_Feature css = Api(CTool(59));
  int32_t sub = -1;
  qv_CToolValue v;
  std::memset(&v, 0, sizeof v);
  v.css.version = 2;
  EXPECT_EQ(qv_GetFeatCTool(&css, &sub, nullptr, &v), -2);
  // The version is checked before anything is written, so even the code output keeps its -1.
  EXPECT_EQ(sub, -1);
  EXPECT_EQ(v.css.value, 0);
  // Without a value record the code and position are enough.
  ASSERT_EQ(qv_GetFeatCTool(&css, &sub, nullptr, nullptr), 0);
  EXPECT_EQ(sub, 59);
}

TEST(ApiFeatQueries, CoordinateSystemPolarWrapAndSource) {
  API_Feature f = Api(Line({0, 0, 0}, {1, 0, 0}));
  int32_t cs = -1;
  EXPECT_EQ(qv_GetFeatCS(&f, &cs), -3);
  // Although the call is refused, the output is set to 0, so a caller that ignores the return code
  // reads "no system".
  EXPECT_EQ(cs, 0);
  // A stored system number of 0 is treated the same as having none.
  f.cs = std::make_shared<int16_t>(0);
  cs = -1;
  EXPECT_EQ(qv_GetFeatCS(&f, &cs), -3);
  EXPECT_EQ(cs, 0);
  *f.cs = 4;
  EXPECT_EQ(qv_GetFeatCS(&f, &cs), 0);
  EXPECT_EQ(cs, 4);

  f.polar[0] = 1;
  // 200 is more than a signed byte can hold, so a sign error on the way out would give a negative
  // number.
  f.polar[1] = 200;
  int32_t a = -1, b = -1;
  ASSERT_EQ(qv_GetFeatPolar(&f, &a, &b), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 200);

  // Unwrapped: 0 and 0.0 twice, whatever value the object keeps.
  f.wrap_value = 7.5;
  int32_t wrapped = -1;
  double v1 = kUntouched, v2 = kUntouched;
  ASSERT_EQ(qv_GetFeatWrapped(&f, &wrapped, &v1, &v2), 0);
  EXPECT_EQ(wrapped, 0);
  EXPECT_EQ(v1, 0.0);
  EXPECT_EQ(v2, 0.0);
  f.wrap = 1;
  ASSERT_EQ(qv_GetFeatWrapped(&f, &wrapped, &v1, &v2), 0);
  EXPECT_EQ(wrapped, 1);
  EXPECT_EQ(v1, 7.5);
  // Both outputs get the one value the object keeps.
  EXPECT_EQ(v2, 7.5);

  struct RefCase {
    GeoRef ref;
    uint8_t generated;
    int32_t geometry;
  };
  // The second number of the reference selects how the first becomes the geometry number: {7, 4}
  // stays 7, while {5, 1} becomes 101. The generated flag is passed on as it is, so 2 comes back
  // as 2.
  for (const RefCase& c : {RefCase{{5, 1}, 0, 101}, RefCase{{7, 4}, 1, 7}, RefCase{{-1, 11}, 0, -9}, RefCase{{3, 5}, 2, 65}}) {
    f.feat.u.std_feat.ref = c.ref;
    f.feat.u.std_feat.generated = c.generated;
    int32_t g = 0, flag = -1;
    ASSERT_EQ(qv_GetFeatRef(&f, &g, &flag), 0);
    EXPECT_EQ(g, c.geometry) << c.ref.slot << "/" << c.ref.type;
    EXPECT_EQ(flag, c.generated);
  }
}

TEST(ApiFeatQueries, APlugInReadsElementsThroughTheCDeclarations) {
  // The directory and the file name are joined without a separator, so KV_TEST_PLUGIN_DIR has to
  // end in a slash.
  const std::string path = std::string(KV_TEST_PLUGIN_DIR) + "feat_reader.so";
  // RTLD_NOW resolves the module's functions at load time, so a query it can't find fails here
  // with a dlerror text and not in the middle of a call. RTLD_LOCAL keeps its symbols from serving
  // libraries loaded later.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  const auto getinfo = reinterpret_cast<qv_getinfo_proc>(dlsym(module, "getinfo"));
  ASSERT_NE(getinfo, nullptr);
  struct Case {
    const char* name;
    CFeature f;
    int32_t code;
    const char* want;
  };
  // The code chooses the report: 1 prints type, ends, circle and angles, 2 the 5-axis data. The
  // numbers follow from the elements: radius 2 about (1, -1, 4) starts at (3, -1, 4) and ends at
  // (1, 1, 4). For the dwell the refusals show up as -3, with the plug-in's own starting values
  // behind them.
  Case cases[] = {
      {"circle", Arc(0, 90, 1, 2, {1, -1, 4}), 1,
       "CIRCLE 0 type 3 0 ends 0 3 -1 4 1 1 4 circle 0 1 -1 4 r 2 ccw 1 angles 0 0 90"},
      {"dwell", Dwell(0, 1), 1, "DWELL 0 type 14 0 ends -3 0 0 0 0 0 0 circle -3 0 0 0 r 0 ccw -9 angles -3 0 0"},
      {"abc", AbcElement(kFeatLineABC, 0x9, 0x30), 2,
       "LINE XYZABC 0 type 10 0 abc 0 10 20 30 40 50 60 mask 0 48 bit 0 1 axis3 -2 context 0 17 3 1"},
  };
  for (Case& c : cases) {
    const API_Feature f = Api(std::move(c.f));
    char text[512] = {};
    // The element and the text buffer travel as integers, so both must outlive the call, and the
    // module has to trust that the buffer is large enough.
    ASSERT_EQ(getinfo(0, c.code, reinterpret_cast<intptr_t>(&f), reinterpret_cast<intptr_t>(text)), 0) << c.name;
    EXPECT_STREQ(text, c.want) << c.name;
  }
  // Comes after the last call through getinfo, whose address is no longer valid once the module is
  // unloaded.
  dlclose(module);
}
