// The features a process keeps selected: the tagged stream and the plain array (written, read
// back, older streams, damaged lengths), which features count as selected, selecting a
// feature's geometry, and the store and reselection of a process's list on a part of our own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "document/partio/part_document.h"
#include "geometry/attr_lists.h"
#include "geometry/entity_creation.h"
#include "geometry/georef.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/workgroups.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/attributes/feature_state.h"
#include "services/res_access.h"
#include "solids/selection/solid_list.h"
#include "plugins/tests/attributes/attr_part_fixture.h"
#include "solids/tests/table/table_fixture.h"

namespace {

// A stream written by hand, word by word.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& i32(int32_t v) {
    uint8_t x[4];
    PutLE32(x, v);
    b.insert(b.end(), x, x + 4);
    return *this;
  }
  Bytes& tag(const char* t) {
    b.insert(b.end(), t, t + 4);
    return *this;
  }
  Bytes& raw(size_t n, uint8_t v = 0xAB) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Bytes& head(int32_t version, int32_t count) { return i32(-256).tag("FTRH").i32(version).i32(count); }
  Bytes& feature(int32_t id, int32_t kind, int32_t seq) { return tag("FTRF").i32(12).i32(id).i32(kind).i32(seq); }
  // One 32-byte record, with non-zero reserved bytes a reader must ignore.
  Bytes& record(int32_t f, int32_t owner, int64_t id, int32_t kind, int64_t extra) {
    i32(f).i32(owner).i32(int32_t(uint64_t(id))).i32(int32_t(uint64_t(id) >> 32)).i32(kind);
    return i32(int32_t(uint64_t(extra))).i32(int32_t(uint64_t(extra) >> 32)).i32(-1);
  }
};

std::vector<SelSetEntry> Decode(const Bytes& b) { return DecodeSelSetList(b.b.data(), b.b.size()); }

SelGeoRecord Rec(int32_t f, int32_t owner, int64_t id, int32_t kind, int64_t extra) {
  SelGeoRecord r;
  r.featureId = f;
  r.owner = owner;
  r.entityId = id;
  r.kind = kind;
  r.extra = extra;
  return r;
}

bool SameRecord(const SelGeoRecord& a, const SelGeoRecord& b) {
  return a.featureId == b.featureId && a.owner == b.owner && a.entityId == b.entityId && a.kind == b.kind &&
         a.extra == b.extra;
}

}  // namespace

TEST(SelSetCodec, AnEmptyListIsSixteenBytes) {
  const std::vector<uint8_t> s = EncodeSelSetList({});
  EXPECT_EQ(s, Bytes().head(2, 0).b);
  EXPECT_TRUE(DecodeSelSetList(s.data(), s.size()).empty());
  EXPECT_TRUE(DecodeSelSetList(nullptr, 0).empty());
}

TEST(SelSetCodec, WrittenAndReadBack) {
  const int64_t big = int64_t(0x123456789ABCLL);
  std::vector<SelSetEntry> in(2);
  in[0].feature = {3, 2, 7};
  in[0].records = {Rec(3, 1, big, UATR::GEOS_FACE, -5), Rec(3, 2, 41, UATR::GEOS_GEOMETRY, 0)};
  in[1].feature = {9, 1, 0};
  const std::vector<uint8_t> s = EncodeSelSetList(in);
  // The bytes as laid out by hand: reserved bytes of a record are written as zero.
  Bytes want;
  want.head(2, 2).feature(3, 2, 7).tag("FTRG").i32(2).i32(64);
  want.i32(3).i32(1).i32(int32_t(uint64_t(big))).i32(int32_t(uint64_t(big) >> 32)).i32(UATR::GEOS_FACE).i32(-5).i32(-1).i32(0);
  want.i32(3).i32(2).i32(41).i32(0).i32(UATR::GEOS_GEOMETRY).i32(0).i32(0).i32(0);
  want.feature(9, 1, 0).tag("FTRG").i32(0).i32(0);
  EXPECT_EQ(s, want.b);
  const std::vector<SelSetEntry> out = DecodeSelSetList(s.data(), s.size());
  ASSERT_EQ(out.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(out[i].feature, in[i].feature);
    ASSERT_EQ(out[i].records.size(), in[i].records.size());
    for (size_t k = 0; k < in[i].records.size(); ++k) EXPECT_TRUE(SameRecord(out[i].records[k], in[i].records[k]));
  }
  const UATR::Geos g = out[0].records[0].ToGeos();
  EXPECT_EQ(std::make_tuple(g.owner, g.id, g.kind, int64_t(g.userData), g.entity),
            std::make_tuple(1, big, UATR::GEOS_FACE, int64_t(-5), 0));
}

TEST(SelSetCodec, OlderFormsAreRead) {
  // Version 1: after "FTRG" only a byte count, skipped.
  Bytes v1;
  v1.head(1, 2).feature(4, 1, 2).tag("FTRG").i32(3).raw(3).feature(6, 2, 0).tag("FTRG").i32(0);
  const std::vector<SelSetEntry> a = Decode(v1);
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].feature, (SelSetFeature{4, 1, 2}));
  EXPECT_EQ(a[1].feature, (SelSetFeature{6, 2, 0}));
  EXPECT_TRUE(a[0].records.empty() && a[1].records.empty());
  // The plain array: 12 bytes each, a partial last record ignored; the features do not exist,
  // so the entries have no geometry.
  Bytes plain;
  plain.i32(5).i32(1).i32(0).i32(8).i32(2).i32(3).raw(1);
  ASSERT_EQ(plain.b.size(), 25u);
  const std::vector<SelSetEntry> b = Decode(plain);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].feature, (SelSetFeature{5, 1, 0}));
  EXPECT_EQ(b[1].feature, (SelSetFeature{8, 2, 3}));
  EXPECT_TRUE(b[1].records.empty());
}

TEST(SelSetCodec, DamagedAndUnusualStreams) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<SelSetFeature> features;
    std::vector<size_t> recordCounts;
  };
  auto good = [] { return Bytes().head(2, 2).feature(1, 1, 0).tag("FTRG").i32(1).i32(32).record(1, 1, 20, 0x10000, 0); };
  Case cases[] = {
      {"a feature block longer than the rest", good().tag("FTRF").i32(1000).i32(2), {{1, 1, 0}}, {1}},
      {"a negative feature block length", good().tag("FTRF").i32(-4).i32(2).i32(2).i32(2), {{1, 1, 0}}, {1}},
      {"a geometry block longer than the rest", good().feature(2, 1, 0).tag("FTRG").i32(4).i32(128).record(2, 1, 40, 0x10000, 0),
       {{1, 1, 0}, {2, 1, 0}}, {1, 0}},
      {"a record count past the end (version 1)", Bytes().head(1, 1).feature(3, 2, 1).tag("FTRG").i32(500).raw(8),
       {{3, 2, 1}}, {0}},
      {"records of another size are skipped", good().feature(2, 1, 0).tag("FTRG").i32(2).i32(40).raw(40).feature(5, 1, 0).tag("FTRG").i32(0),
       {{1, 1, 0}, {2, 1, 0}, {5, 1, 0}}, {1, 0, 0}},
      {"unknown words between entries", good().tag("JUNK").raw(4, 0).feature(2, 3, 4).tag("FTRG").i32(0),
       {{1, 1, 0}, {2, 3, 4}}, {1, 0}},
      {"a stream cut inside a tag's fields", good().tag("FTRF"), {{1, 1, 0}}, {1}},
      {"a stream cut after the geometry count", good().feature(2, 1, 0).tag("FTRG").i32(1), {{1, 1, 0}}, {1}},
      {"a feature block of another length", good().tag("FTRF").i32(8).i32(7).i32(7).tag("FTRG").i32(0),
       {{1, 1, 0}, {0, 0, 0}}, {1, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<SelSetEntry> out = Decode(c.bytes);
    std::vector<SelSetFeature> features;
    std::vector<size_t> counts;
    for (const SelSetEntry& e : out) {
      features.push_back(e.feature);
      counts.push_back(e.records.size());
    }
    EXPECT_EQ(features, c.features) << c.what;
    EXPECT_EQ(counts, c.recordCounts) << c.what;
  }
}

namespace {

class SelSetTest : public attrtest::AttrPartTest {
 protected:
  void SetUp() override {
    AttrPartTest::SetUp();
    if (HasFatalFailure()) return;
    modes_ = {GetSolidSelMode(), GetSolidSelMode2(), GetGeoSelectionMode()};
  }
  void TearDown() override {
    SetSolidSelMode(modes_[0]);
    SetSolidSelMode2(modes_[1]);
    SetGeoSelectionMode(modes_[2]);
    AttrPartTest::TearDown();
  }
  static int32_t NewFeature(const char* name) {
    int32_t id = 0;
    EXPECT_EQ(GetFeatureColorState().CreateFeature(name, 0, nullptr, &id), 0);
    return id;
  }
  static CBiFace Face(int32_t solid, int n) {
    CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
    for (int i = 0; i < n; ++i) f = f.next();
    return f;
  }
  static void AddFace(int32_t feature, int32_t solid, int n) {
    ASSERT_EQ(GetFeatureColorState().AddGeometryToFeature(feature, 1, solid, int64_t(uint64_t(Face(solid, n).id()))), 0);
  }
  static void AddLine(int32_t feature, const GeoRef& line) {
    ASSERT_EQ(GetFeatureColorState().AddGeometryToFeature(feature, 3, GetCurWG(), PackGeoId(line)), 0);
  }
  static UATR::AttrTable FeatureTable(int32_t id) { return {GetFeatureColorState().FindFeatureAttr(id)}; }
  static std::vector<uint8_t> DocBytes(const char (&type)[5], int16_t id) {
    Handle h = Get1ResInFile(refnums.docRefNum, FourCC(type), id, true);
    if (!h) return {0xEE};  // no resource: never a stored length
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
  }
  std::vector<int32_t> modes_;
};

}  // namespace

TEST_F(SelSetTest, WhichFeaturesCountAsSelected) {
  FeatureColorState& s = GetFeatureColorState();
  const int32_t solid = AddBlock("block");
  const int32_t two = NewFeature("two faces");
  AddFace(two, solid, 0);
  AddFace(two, solid, 1);
  const int32_t bodies = NewFeature("body");
  ASSERT_EQ(s.AddGeometryToFeature(bodies, 0, solid, 0), 0);
  const GeoRef line = NewLine(0);
  const int32_t flat = NewFeature("line");
  AddLine(flat, line);

  CSolidList& sel = GetSolidSelectList();
  SetSolidSelMode(1);
  sel.Add(solid, Face(solid, 0).entity(), kSolidListFace, false);
  EXPECT_TRUE(s.BuildSelSetFromSelection(true).empty()) << "one face of two, and no selected shapes";
  SetSolidSelMode(2);
  sel.Add(solid, Face(solid, 1).entity(), kSolidListFace, false);
  EXPECT_TRUE(s.BuildSelSetFromSelection(false).empty()) << "two selection kinds";
  std::map<int32_t, SelSetFeature> all = s.BuildSelSetFromSelection(true);
  EXPECT_EQ(all.size(), 1u) << "the body feature never counts";
  EXPECT_EQ(all[two], (SelSetFeature{two, 2, 0})) << "the kind of the last face";

  GetGeoSelectList().AddEntry(line, kNoSelectParam, 4, false);
  all = s.BuildSelSetFromSelection(true);
  ASSERT_EQ(all.count(flat), 1u);
  EXPECT_EQ(all[flat].selKind, 4) << "a line's kind is its selection entry's mode";
  sel.AddBody(solid, false);
  EXPECT_EQ(s.BuildSelSetFromSelection(true).count(bodies), 0u);
}

TEST_F(SelSetTest, SelectingAFeatureKeepsTheListInStep) {
  FeatureColorState& s = GetFeatureColorState();
  const int32_t solid = AddBlock("block");
  const int32_t f = NewFeature("face");
  AddFace(f, solid, 2);
  const int32_t empty = NewFeature("nothing");
  SetSolidSelMode(3);
  ASSERT_EQ(UATR::SelectGeossFromAttrs(FeatureTable(f), true, false, false, false), 0);
  EXPECT_TRUE(GetSolidSelectList().Contains(solid, Face(solid, 2).entity()));
  EXPECT_EQ(GetSolidSelectList().GetValue(solid, Face(solid, 2).entity()), 3);
  EXPECT_EQ(s.selSetFeatures[f], (SelSetFeature{f, 3, 0}));
  ASSERT_EQ(s.SelectFeatureGeometry(FeatureTable(f), true, false, false, false), 0);
  EXPECT_EQ(s.selSetFeatures[f].seq, 1) << "the next sequence number each time";
  EXPECT_EQ(s.SelectFeatureGeometry(FeatureTable(empty), true, false, false, false), -1);
  // The palette is closed: deselecting removes the feature whatever its kind.
  SetSolidSelMode(1);
  ASSERT_EQ(s.SelectFeatureGeometry(FeatureTable(f), false, false, false, false), 0);
  EXPECT_EQ(s.selSetFeatures.count(f), 0u);
  EXPECT_FALSE(GetSolidSelectList().Contains(solid, Face(solid, 2).entity()));
  EXPECT_EQ(GetSolidSelMode(), 1) << "the modes come back";
}

TEST_F(SelSetTest, AProcessWithNoFeaturesStoresTheEmptyPair) {
  ASSERT_GT(refnums.docRefNum, 0);
  GetFeatureColorState().SaveProcessFeatureList(4);
  EXPECT_EQ(DocBytes("pftx", 4), Bytes().head(2, 0).b);
  EXPECT_EQ(DocBytes("pftr", 4), std::vector<uint8_t>{});
  GetFeatureColorState().DeleteProcessFeatureLists(4);
  EXPECT_EQ(DocBytes("pftx", 4), std::vector<uint8_t>{0xEE});
  EXPECT_EQ(DocBytes("pftr", 4), std::vector<uint8_t>{0xEE});
}

TEST_F(SelSetTest, ReopeningAProcessSelectsTheFeaturesCurrentGeometry) {
  FeatureColorState& s = GetFeatureColorState();
  const int32_t solid = AddBlock("block");
  const GeoRef l1 = NewLine(0), l2 = NewLine(1);
  const int32_t a = NewFeature("a"), b = NewFeature("b");
  AddLine(a, l1);
  AddFace(a, solid, 0);
  AddLine(b, l2);
  // Kind 3 for both: a feature's lines are selected under at least 3, and a feature whose
  // entities carry two kinds does not count as selected.
  SetSolidSelMode(3);
  SetGeoSelectionMode(3);
  ASSERT_EQ(UATR::SelectGeossFromAttrs({s.FindFeatureAttr(a), s.FindFeatureAttr(b)}, true, false, false, false), 0);
  s.SaveProcessFeatureList(3);
  EXPECT_EQ(DocBytes("pftr", 3).size(), 24u);
  const std::vector<uint8_t> stream = DocBytes("pftx", 3);
  const std::vector<SelSetEntry> stored = DecodeSelSetList(stream.data(), stream.size());
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].records.size(), 2u);
  EXPECT_EQ(stored[1].records.size(), 1u);

  // The process closes; b's line is rebuilt under a new number.
  s.LoadProcessFeatureList(3, true, false);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
  const GeoRef l3 = NewLine(2);
  ASSERT_NE(l3.slot, l2.slot);
  AddLine(b, l3);
  MarkGeoDeleted(l2);
  SetSolidSelMode(1);
  SetGeoSelectionMode(1);

  s.LoadProcessFeatureList(3, false, true);
  EXPECT_TRUE(GetGeoSelectList().Contains(l1));
  EXPECT_TRUE(GetGeoSelectList().Contains(l3));
  EXPECT_FALSE(GetGeoSelectList().Contains(l2));
  EXPECT_TRUE(GetSolidSelectList().Contains(solid, Face(solid, 0).entity()));
  EXPECT_EQ(GetSolidSelectList().GetValue(solid, Face(solid, 0).entity()), 3) << "under the stored kind";
  int32_t mode = 0;
  ASSERT_TRUE(GetGeoSelectList().GetMode(l3, &mode));
  EXPECT_EQ(mode, 3) << "the geometry mode is at least 3";
  EXPECT_EQ(GetSolidSelMode(), 1) << "the modes come back after the reselection";
  const std::map<int32_t, SelSetFeature> now = s.GetSelSetFeatures(true, false);
  EXPECT_EQ(now.size(), 2u);
}

// The process list's round trip through the part file: a process stored with two features
// selected, the part saved, closed and opened again (the attribute manager puts the global table
// back, the program keeps no file form of it), one feature's line rebuilt under a new number:
// restoring the process selects both features' current geometry.
TEST_F(SelSetTest, AProcessStoredInThePartSelectsItsFeaturesAgainAfterOpening) {
  FeatureColorState& s = GetFeatureColorState();
  const GeoRef l1 = NewLine(0), l2 = NewLine(1);
  const int32_t a = NewFeature("a"), b = NewFeature("b");
  AddLine(a, l1);
  AddLine(b, l2);
  SetGeoSelectionMode(3);
  ASSERT_EQ(UATR::SelectGeossFromAttrs({s.FindFeatureAttr(a), s.FindFeatureAttr(b)}, true, false, false, false), 0);
  s.SaveProcessFeatureList(2);
  const UATR::AttrTable table = s.globalTable;
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  // The program's close step: the features go with the part.
  s.ClearAllFeatures();
  s.globalTable.clear();
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(s.CountFeatures(), 0);
  ASSERT_EQ(UATR::SetGlobalAttrs(table, nullptr, UATR::eAttMaskAll), 0);
  ASSERT_EQ(s.CountFeatures(), 2);
  GetGeoSelectList().Clear(false);
  const GeoRef l3 = NewLine(2);
  ASSERT_NE(l3.slot, l2.slot);
  AddLine(b, l3);
  MarkGeoDeleted(l2);
  SetGeoSelectionMode(1);

  // What the process list does when the process is edited again.
  ClearProcessFeatureSelection(2);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  RestoreProcessFeatureSelection(2);
  EXPECT_TRUE(GetGeoSelectList().Contains(l1));
  EXPECT_TRUE(GetGeoSelectList().Contains(l3));
  EXPECT_FALSE(GetGeoSelectList().Contains(l2));
  const std::map<int32_t, SelSetFeature> now = s.GetSelSetFeatures(false, false);
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(now.count(a) + now.count(b), 2u);
}

TEST_F(SelSetTest, ADamagedStoredListLeavesThePartAsItWas) {
  const GeoRef l1 = NewLine(0);
  const int32_t a = NewFeature("a");
  AddLine(a, l1);
  Bytes damaged;
  damaged.head(2, 1).feature(a, 1, 0).tag("FTRG").i32(1000).i32(32000).record(a, GetCurWG(), PackGeoId(l1), 0x10000, 0);
  Handle h = NewHandle(Size(damaged.b.size()));
  std::memcpy(*h, damaged.b.data(), damaged.b.size());
  AddDocResCk(h, FourCC("pftx"), 6, "Process selection set feature list ex");
  GetFeatureColorState().LoadProcessFeatureList(6, false, true);
  EXPECT_EQ(GetGeoSelectList().Count(), 0) << "the entry keeps no records to reselect";
  UATR::Geos g;
  g.owner = GetCurWG();
  g.id = PackGeoId(l1);
  g.kind = UATR::GEOS_GEOMETRY;
  EXPECT_EQ(UATR::GetGeosAttrs(g).size(), 1u);
}

// The plug-in exports select by feature set and read back which sets the selection designates:
// the faces of the sets are in the solid selection afterwards, the ids come in ascending order
// whatever order the sets were selected in, and refused calls select nothing.
TEST_F(SelSetTest, PlugInsSelectByFeatureSetAndListTheSelectedSets) {
  const int32_t solid = AddBlock("block");
  const int32_t walls = NewFeature("Walls");
  const int32_t floor = NewFeature("Floor");
  const int32_t empty = NewFeature("Nothing");
  AddFace(walls, solid, 1);
  AddFace(walls, solid, 2);
  AddFace(floor, solid, 0);
  ASSERT_LT(walls, floor);
  SetSolidSelMode(3);
  int32_t n = -1;

  EXPECT_EQ(qv_AddSelFeatureName("no such set"), -1);
  EXPECT_EQ(qv_SetSelFeatureID(walls + floor + empty + 100, 1, 0), -2);
  EXPECT_EQ(qv_AddSelFeatureID(empty), -3) << "a set without entities has nothing to select";
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
  ASSERT_EQ(qv_GetNumSelFeatures(&n, 1), 0);
  EXPECT_EQ(n, 0);

  ASSERT_EQ(qv_AddSelFeatureName("FLOOR"), 0) << "names are matched without regard to case";
  ASSERT_EQ(qv_SetSelFeatureID(walls, 0x101, 0), 0) << "only the low byte of the flag counts";
  for (int face : {0, 1, 2}) EXPECT_TRUE(GetSolidSelectList().Contains(solid, Face(solid, face).entity())) << face;
  EXPECT_FALSE(GetSolidSelectList().Contains(solid, Face(solid, 3).entity()));
  for (int32_t flag : {0, 1}) {
    ASSERT_EQ(qv_GetNumSelFeatures(&n, flag), 0);
    EXPECT_EQ(n, 2) << flag;
    std::vector<int32_t> ids(3, -9);
    ASSERT_EQ(qv_GetSelFeatureList(ids.data(), flag), 0);
    EXPECT_EQ(ids, (std::vector<int32_t>{walls, floor, -9})) << "ascending, as many as counted";
  }
  EXPECT_EQ(qv_GetSelFeatureList(nullptr, 0), -1);

  ASSERT_EQ(qv_RemSelFeatureID(walls), 0);
  EXPECT_FALSE(GetSolidSelectList().Contains(solid, Face(solid, 1).entity()));
  EXPECT_TRUE(GetSolidSelectList().Contains(solid, Face(solid, 0).entity()));
  ASSERT_EQ(qv_GetNumSelFeatures(&n, 1), 0);
  EXPECT_EQ(n, 1);
  int32_t id = -9;
  ASSERT_EQ(qv_GetSelFeatureList(&id, 1), 0);
  EXPECT_EQ(id, floor);
  // The module's forms of the same queries: appended to what the caller had, and the geometry
  // lists of the selected sets beside the caller's other entries.
  std::vector<int32_t> ids{99};
  UATR::GetSelectedFeatures(ids, true, false);
  EXPECT_EQ(ids, (std::vector<int32_t>{99, floor}));
  std::map<int32_t, std::vector<UATR::Geos>> lists{{walls + floor + empty + 100, {}}};
  UATR::SelectedFeatGeoLists(lists);
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_EQ(lists[floor].size(), 1u);
  EXPECT_EQ(uint64_t(lists[floor][0].id), uint64_t(Face(solid, 0).id()));
}

// The lookups of the selected features: a real attribute found by its display name in the own
// table of the first selected feature whose current-workgroup geometry is in the geometry
// selection, and the first selected feature holding one of a list of packed ids.
TEST_F(SelSetTest, SelectedFeatureLookupsReadTheSelectedGeometry) {
  FeatureColorState& s = GetFeatureColorState();
  const GeoRef l1 = NewLine(0), l2 = NewLine(1), l3 = NewLine(2);
  const int32_t a = NewFeature("a"), b = NewFeature("b");
  ASSERT_LT(a, b);
  AddLine(a, l1);
  AddLine(b, l2);
  UATR::Attr depth;
  depth.key = ":Attr-Real:1";
  depth.type = UATR::eAttReal;
  depth.name = u"Depth";
  depth.SetReal(0);
  ASSERT_EQ(UATR::AddAttr(depth), 0);
  depth.SetReal(0.5);
  ASSERT_EQ(UATR::AddAttrsToFeature(a, {depth}, false, false, true), -1);
  depth.SetReal(0.75);
  ASSERT_EQ(UATR::AddAttrsToFeature(b, {depth}, false, false, true), -1);
  SetGeoSelectionMode(3);
  double out = -9;
  EXPECT_EQ(UATR::FindAttOnSelGeo(u"Depth", &out), 0) << "nothing selected";
  EXPECT_EQ(out, -9);
  EXPECT_EQ(UATR::FindFeatFromGeoList({PackGeoId(l1), PackGeoId(l2)}), -1);

  ASSERT_EQ(UATR::SelectGeossFromAttrs({s.FindFeatureAttr(b)}, true, false, false, false), 0);
  ASSERT_TRUE(GetGeoSelectList().Contains(l2));
  EXPECT_EQ(UATR::FindAttOnSelGeo(u"Width", &out), 0) << "no real attribute of that name";
  EXPECT_EQ(out, -9);
  EXPECT_EQ(UATR::FindAttOnSelGeo(u"depth", &out), 0) << "names are compared exactly";
  ASSERT_EQ(UATR::FindAttOnSelGeo(u"Depth", &out), 1);
  EXPECT_EQ(out, 0.75);
  struct Case {
    const char* what;
    std::vector<int32_t> ids;
    long feature;
  } only_b[] = {
      {"the selected feature's line", {PackGeoId(l2)}, b},
      {"among other ids", {PackGeoId(l3), 123457, PackGeoId(l2)}, b},
      {"a line of a feature not selected", {PackGeoId(l1)}, -1},
      {"a line of no feature", {PackGeoId(l3)}, -1},
      {"no ids", {}, -1},
  };
  for (const Case& c : only_b) EXPECT_EQ(UATR::FindFeatFromGeoList(c.ids), c.feature) << c.what;

  // Both selected: the lower id answers first.
  ASSERT_EQ(UATR::SelectGeossFromAttrs({s.FindFeatureAttr(a)}, true, false, false, false), 0);
  ASSERT_EQ(UATR::FindAttOnSelGeo(u"Depth", &out), 1);
  EXPECT_EQ(out, 0.5);
  EXPECT_EQ(UATR::FindFeatFromGeoList({PackGeoId(l2), PackGeoId(l1)}), a);
  // The list of selected features is not worked out again; a feature whose line has left the
  // geometry selection gives no value, and the next one answers.
  ASSERT_TRUE(GetGeoSelectList().Remove(l1, false));
  ASSERT_EQ(UATR::FindAttOnSelGeo(u"Depth", &out), 1);
  EXPECT_EQ(out, 0.75);
  // Geometry of another workgroup is not the current workgroup's.
  const int16_t wg = int16_t(GetCurWG());
  int16_t index = 0;
  const int16_t other = NewWorkgroup(&index);
  ASSERT_GT(other, 0);
  ASSERT_NE(other, wg);
  ASSERT_TRUE(SetCurWG(other));
  out = -9;
  EXPECT_EQ(UATR::FindAttOnSelGeo(u"Depth", &out), 0);
  EXPECT_EQ(UATR::FindFeatFromGeoList({PackGeoId(l2)}), -1);
  SetCurWG(wg);
}

// The same round trip with features of solid faces: their membership rides on the faces in the
// part's solid data, so after opening, editing the process selects the same faces again.
TEST_F(SelSetTest, AProcessWithFaceFeaturesSelectsTheSameFacesAgainAfterOpening) {
  FeatureColorState& s = GetFeatureColorState();
  const int32_t solid = AddBlock("block");
  const int32_t a = NewFeature("walls"), b = NewFeature("floor");
  AddFace(a, solid, 1);
  AddFace(a, solid, 2);
  AddFace(b, solid, 4);
  const CBiId ids[3] = {Face(solid, 1).id(), Face(solid, 2).id(), Face(solid, 4).id()};
  SetSolidSelMode(3);
  ASSERT_EQ(UATR::SelectGeossFromAttrs({s.FindFeatureAttr(a), s.FindFeatureAttr(b)}, true, false, false, false), 0);
  ASSERT_EQ(GetSolidSelectList().Count(kSolidListFace), 3);
  s.SaveProcessFeatureList(2);
  const UATR::AttrTable table = s.globalTable;
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  s.ClearAllFeatures();
  s.globalTable.clear();
  GetSolidSelectList().ClearQuiet();
  ASSERT_TRUE(Open("solids.ekvx"));
  ASSERT_EQ(UATR::SetGlobalAttrs(table, nullptr, UATR::eAttMaskAll), 0);
  const CBiId body = GetSolidBiId(solid);
  ASSERT_TRUE(CBiBody(body).is());
  GetSolidSelectList().ClearQuiet();

  ClearProcessFeatureSelection(2);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 0);
  RestoreProcessFeatureSelection(2);
  EXPECT_EQ(GetSolidSelectList().Count(kSolidListFace), 3);
  for (CBiId id : ids) {
    const CBiFace f(body, id);
    ASSERT_TRUE(f.is());
    EXPECT_TRUE(GetSolidSelectList().Contains(solid, f.entity())) << "face " << uint64_t(id);
  }
  const std::map<int32_t, SelSetFeature> now = s.GetSelSetFeatures(true, false);
  EXPECT_EQ(now.size(), 2u);
  EXPECT_EQ(now.count(a) + now.count(b), 2u);
}
