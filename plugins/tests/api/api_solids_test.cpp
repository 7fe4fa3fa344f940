// The part's solids through the exports: counts and lists by role and status, the range and
// status rules of each property, names cut to 255 characters, the operand solids of the
// history, the faces and edges picked on a solid against a filled face-and-edge list, the
// first-pick cursor, the stash and the solid event procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "geometry/geo_events.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/app_queries.h"
#include "plugins/api/qv_plugin.h"
#include "solids/selection/solid_list.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_properties_window.h"

namespace {

// Sets up solids in a table, drives the exports that list, read, change and pick them, and checks
// the answers against the records, the selection list and the bodies. Many tests are tables of
// cases: a sentinel goes into the output first, so that a refused call can be seen to leave it
// alone or to overwrite it. Picks are mostly put straight into the shared selection list and read
// back through the exports. That list, the selection modes, the facet switch and the event
// procedures outlive a test, so the fixture resets them around each one.
class ApiSolids : public solidtest::SolidTableTest {
 protected:
  // A fatal failure in the base SetUp leaves only that function, so the check is needed to stop
  // here as well. Otherwise the lines below would run on a table that was not set up.
  void SetUp() override {
    SolidTableTest::SetUp();
    if (HasFatalFailure()) return;
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().ClearHighlightFlag();
    SetApiHandleFacetBodies(false);
  }
  // Puts the shared state back before the base class takes the table down. The two selection modes
  // return to 0 and 3, and the event procedures are dropped so that none registered here is called
  // in a later test.
  void TearDown() override {
    GetSolidSelectList().ClearQuiet();
    GetSolidSelectList().SetHighlightFlag();
    SetApiHandleFacetBodies(false);
    SetSolidSelMode(0);
    SetSolidSelMode2(3);
    bi::SetTestKitFacetBlocks(false);
    ClearAllGeomCallbacks();
    SolidTableTest::TearDown();
  }
  // Takes a matching pair of count and list functions. The buffer has one slot more than the
  // count, filled with -7: for a count of 4 the fifth slot must still hold -7, which catches a
  // list that writes too much. The max keeps a failed count of -1 from becoming a huge size.
  static std::vector<int32_t> List(int32_t (*count)(int32_t*), int32_t (*list)(int32_t*)) {
    int32_t n = -1;
    EXPECT_EQ(count(&n), 0);
    std::vector<int32_t> out(size_t(std::max(n, 0)) + 1, -7);
    EXPECT_EQ(list(out.data()), 0);
    EXPECT_EQ(out.back(), -7) << "the list writes exactly the counted entries";
    out.pop_back();
    return out;
  }
  // Counts from 0 along the faces of the first lump, so n must be below that lump's number of
  // faces; a block has 0 to 5.
  static CBiFace FaceN(int32_t solid, int n) {
    CBiFace f = CBiBody(GetSolidBiId(solid)).first_topology().first_face();
    while (n-- > 0) f = f.next();
    return f;
  }
};

TEST_F(ApiSolids, CountsAndListsTakeLiveSolidsOfEachRoleInSlotOrder) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), c = AddBlock("c"), d = AddBlock("d"),
                e = AddBlock("e"), f = AddBlock("f");
  SetSolidStatus(b, 2);  // deleted with undo
  SetSolidStatus(d, 3);  // dormant
  SetSolidType(c, 1);
  // d has the same role as c but is dormant, so it must be absent from the stock list as well as
  // from the list of all solids. Role and status are both tested for the role lists.
  SetSolidType(d, 1);
  SetSolidType(e, 2);
  SetSolidType(f, 4);  // the second fixture role: counted only among all solids
  EXPECT_EQ(List(qv_GetNumSol, qv_GetSolList), (std::vector<int32_t>{a, c, e, f}));
  EXPECT_EQ(List(qv_GetNumSolGeo, qv_GetSolListGeo), (std::vector<int32_t>{a}));
  EXPECT_EQ(List(qv_GetNumSolStock, qv_GetSolListStock), (std::vector<int32_t>{c}));
  EXPECT_EQ(List(qv_GetNumSolFixtures, qv_GetSolListFixtures), (std::vector<int32_t>{e}));
}

TEST_F(ApiSolids, StatusAndRangeRulesOfEachSolidFunction) {
  const int32_t live = AddBlock("live"), undoable = AddBlock("undoable"), gone = AddBlock("gone"),
                dormant = AddBlock("dormant");
  SetSolidStatus(undoable, 2);
  SetSolidStatus(gone, 1);
  SetSolidStatus(dormant, 3);
  // Solid numbers start at 1, so this is the first one past the table.
  const int32_t past = SolidCount() + 1;
  char text[256];
  int32_t v = 0, w = 0;
  double box[6];
  // One row per function and one column per solid. The lambdas capture nothing, so they convert to
  // plain function pointers and hide the differing signatures. The last three columns are -1 in
  // each row: a number out of range is refused alike everywhere, while the answer to a status
  // differs. The body type is given for all four, and the history is refused only for the solid
  // deleted without undo.
  struct Case {
    const char* what;
    int32_t (*call)(int32_t solid);
    int32_t live, undoable, gone, dormant, zero, minus, past;
  } cases[] = {
      {"type", [](int32_t s) { int32_t t; return qv_GetSolType(s, &t); }, 0, -2, -2, -2, -1, -1, -1},
      {"set type", [](int32_t s) { return qv_SetSolType(s, 0); }, 0, -2, -2, -2, -1, -1, -1},
      {"body type", [](int32_t s) { int32_t t; return qv_GetSolBodyType(s, &t); }, 0, 0, 0, 0, -1, -1, -1},
      {"tag", [](int32_t s) { int32_t t; return qv_GetSolId(s, &t); }, 0, -1, -1, -1, -1, -1, -1},
      {"cs", [](int32_t s) { int32_t t; return qv_GetSolCS(s, &t); }, 0, -1, -1, -1, -1, -1, -1},
      {"name", [](int32_t s) { char t[256]; return qv_GetSolName(s, t); }, 0, -1, -1, -1, -1, -1, -1},
      {"comment", [](int32_t s) { return qv_SetSolComment(s, "x"); }, 0, -1, -1, -1, -1, -1, -1},
      {"hidden", [](int32_t s) { int32_t t; return qv_GetSolHidden(s, &t); }, 0, -1, -1, -1, -1, -1, -1},
      {"box", [](int32_t s) { double b[6]; return qv_GetSolBBox(s, b); }, 0, -1, -1, -1, -1, -1, -1},
      {"history", [](int32_t s) { int32_t p, q; return qv_GetSolHistory(s, &p, &q); }, 0, 0, -2, 0, -1, -1, -1},
      {"in bag", [](int32_t s) { return qv_IsSolInBag(s); }, 0, -2, -2, -2, -1, -1, -1},
      {"unbag", [](int32_t s) { return qv_UnBagSolid(s); }, 0, -2, -2, -2, -1, -1, -1},
      {"properties window", [](int32_t s) { return qv_UpdateSolidPropertiesDialog(s); }, 0, -1, -1, -1, -1, -1, -1},
      {"own cs", [](int32_t s) { int32_t r = 0; return qv_SetSolCS(s, GetSolidCS(s), 1, &r); }, 0, -1, -1, -1, -1, -1, -1},
  };
  // The same four solids serve all the rows, so a call added to the table must leave their
  // statuses as they are, or the rows after it would test something else.
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(live), c.live) << c.what;
    EXPECT_EQ(c.call(undoable), c.undoable) << c.what;
    EXPECT_EQ(c.call(gone), c.gone) << c.what;
    EXPECT_EQ(c.call(dormant), c.dormant) << c.what;
    EXPECT_EQ(c.call(0), c.zero) << c.what;
    EXPECT_EQ(c.call(-1), c.minus) << c.what;
    EXPECT_EQ(c.call(past), c.past) << c.what;
  }
  // The refusals leave their outputs at the neutral values.
  v = 9;
  // The 9 put in before must be gone: here a refusal writes -1, so a caller cannot count on its
  // old value surviving.
  EXPECT_EQ(qv_GetSolType(dormant, &v), -2);
  EXPECT_EQ(v, -1);
  v = w = 9;
  EXPECT_EQ(qv_GetSolHistory(gone, &v, &w), -2);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(OpenBodyProperties(), nullptr) << "a closed properties window stays closed";
  (void)text;
  (void)box;
}

TEST_F(ApiSolids, ActiveAndDormantFollowTheStatusRules) {
  const int32_t s = AddBlock("s");
  // Status 0 is live, 1 deleted without undo, 2 deleted with undo and 3 dormant. Making active
  // works from 0, 2 and 3; making dormant works only from 0, and a refusal leaves the status as it
  // was.
  struct Case {
    int32_t status;
    int32_t active, statusAfterActive, dormant, statusAfterDormant;
  } cases[] = {
      {0, 0, 0, 0, 3},
      {1, -2, 1, -2, 1},  // deleted without undo: nothing brings it back
      {2, 0, 0, -2, 2},
      {3, 0, 0, -2, 3},
  };
  for (const Case& c : cases) {
    SetSolidStatus(s, c.status);
    EXPECT_EQ(qv_SetSolActive(s), c.active) << c.status;
    EXPECT_EQ(GetSolidStatus(s), c.statusAfterActive) << c.status;
    // The status is set again because the call above may have changed it. In the row for 2 the
    // solid is live by now, and without this line making it dormant would succeed instead of
    // giving -2.
    SetSolidStatus(s, c.status);
    EXPECT_EQ(qv_SetSolDormant(s), c.dormant) << c.status;
    EXPECT_EQ(GetSolidStatus(s), c.statusAfterDormant) << c.status;
  }
  EXPECT_EQ(qv_SetSolActive(0), -1);
  EXPECT_EQ(qv_SetSolDormant(SolidCount() + 1), -1);
}

TEST_F(ApiSolids, RolesNamesCommentsAndTheHiddenFlagReadBackAsStored) {
  const int32_t s = AddBlock("first");
  for (int32_t bad : {5, -1, 1000}) EXPECT_EQ(qv_SetSolType(s, bad), -3) << bad;
  int32_t type = -9;
  ASSERT_EQ(qv_GetSolType(s, &type), 0);
  EXPECT_EQ(type, 0) << "a refused role changes nothing";
  ASSERT_EQ(qv_SetSolType(s, 3), 0);
  ASSERT_EQ(qv_GetSolType(s, &type), 0);
  EXPECT_EQ(type, 3);
  // Written straight into the record, since the setter refuses such a role. The getter must check
  // what it reads too, and answers -3 with an output of -1 instead of passing 7 on.
  GetSolidRecPtr(s)->type = 7;  // a damaged record
  EXPECT_EQ(qv_GetSolType(s, &type), -3);
  EXPECT_EQ(type, -1);

  // The comment has 257 characters, 254 times c and then xyz. Cut to 255 it ends in x, so a cut
  // one place early or late would show; the name of 300 equal letters tests only the length.
  const std::string longName(300, 'n'), longComment = std::string(254, 'c') + "xyz";
  ASSERT_EQ(qv_SetSolName(s, longName.c_str()), 0);
  ASSERT_EQ(qv_SetSolComment(s, longComment.c_str()), 0);
  // Room for 255 characters and the closing zero, the most the two getters write.
  char text[256];
  ASSERT_EQ(qv_GetSolName(s, text), 0);
  EXPECT_EQ(std::string(text), longName.substr(0, 255));
  ASSERT_EQ(qv_GetSolComment(s, text), 0);
  EXPECT_EQ(std::string(text), longComment.substr(0, 255));

  int32_t hidden = -1;
  // Any value but 0 counts as hidden: 5 goes in and 1 comes back. The flag is kept as bit 0x08 of
  // the record's attributes, which is tested directly below.
  ASSERT_EQ(qv_SetSolHidden(s, 5), 0);
  ASSERT_EQ(qv_GetSolHidden(s, &hidden), 0);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(GetSolidRecPtr(s)->attributes & 0x08, 0x08);
  ASSERT_EQ(qv_SetSolHidden(s, 0), 0);
  ASSERT_EQ(qv_GetSolHidden(s, &hidden), 0);
  EXPECT_EQ(hidden, 0);

  int32_t cs = 0;
  const int32_t other = AddBlock("other", 2);
  ASSERT_EQ(qv_GetSolCS(other, &cs), 0);
  EXPECT_EQ(cs, 2);
  int32_t tag = 0;
  ASSERT_EQ(qv_GetSolId(s, &tag), 0);
  EXPECT_EQ(UBiEntity(tag), CBiBody(GetSolidBiId(s)).entity());
}

TEST_F(ApiSolids, TheBoxIsInPartUnitsOfTheSolidsOwnCS) {
  // The test kit's block runs from the origin to (1, 2, 3) inches (metres 0.0254 each).
  struct Case {
    // The unit is the length of one inch in part units, so the same block must read 1, 2, 3 in an
    // inch part and 25.4, 50.8, 76.2 in a millimetre part.
    bool inches;
    double unit;
  } cases[] = {{true, 1.0}, {false, 25.4}};
  for (const Case& c : cases) {
    SetModellerScale(c.inches);
    const int32_t s = AddBlock("b");
    double box[6] = {};
    ASSERT_EQ(qv_GetSolBBox(s, box), 0);
    const double want[6] = {0, 0, 0, 1 * c.unit, 2 * c.unit, 3 * c.unit};
    // The tolerance grows with the unit, so both cases allow the same physical error.
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], want[k], 1e-6 * c.unit) << c.inches << " entry " << k;
  }
}

TEST_F(ApiSolids, TheHistoryNamesTheOperandsOfItsKind) {
  const int32_t s = AddBlock("s");
  // The kind alone decides which operands are named. Kinds 6, 8, 27 and 32 have two, kinds such as
  // 9, 19 and 44 only the first, and the others neither; an operand that does not apply reads -1.
  // The rows sit at the edges of the ranges, where a wrong bound would show.
  struct Case {
    int32_t kind, first, second;
  } cases[] = {
      {0, -1, -1},  {5, -1, -1},  {6, 11, 12},  {8, 11, 12},  {9, 11, -1},  {19, 11, -1},
      {20, -1, -1}, {25, -1, -1}, {26, 11, -1}, {27, 11, 12}, {28, 11, -1}, {31, 11, -1},
      {32, 11, 12}, {33, 11, -1}, {44, 11, -1}, {45, -1, -1}, {47, -1, -1},
  };
  for (const Case& c : cases) {
    // Both source fields are filled for each kind, so a -1 in the answer shows that the kind hid a
    // stored number and not that the field was empty.
    SolidRec* r = GetSolidRecPtr(s);
    r->opKind = c.kind;
    r->source = 11;
    r->secondSource = 12;
    int32_t first = 0, second = 0;
    ASSERT_EQ(qv_GetSolHistory(s, &first, &second), 0) << c.kind;
    EXPECT_EQ(first, c.first) << c.kind;
    EXPECT_EQ(second, c.second) << c.kind;
  }
}

TEST_F(ApiSolids, PickedFacesAndEdgesComeInTheEntrysOrderWithTheirModesAndPickOrder) {
  const int32_t s = AddBlock("s");
  const CBiFace f0 = FaceN(s, 0), f3 = FaceN(s, 3), f5 = FaceN(s, 5);
  const CBiEdge e0 = CBiBody(GetSolidBiId(s)).first_topology().first_edge();
  CSolidList& list = GetSolidSelectList();
  // Picked out of tag order, each with its own mode.
  list.AddWithValue(s, f5.entity(), kSolidListFace, 4, false);
  // An edge picked between two faces must not turn up in the face lists or their count, though it
  // takes its turn in the sequence of picks.
  list.AddWithValue(s, e0.entity(), kSolidListEdge, 8, false);
  list.AddWithValue(s, f0.entity(), kSolidListFace, 1, false);
  list.AddWithValue(s, f3.entity(), kSolidListFace, 2, false);

  // The oracle: the list's own entry, walked by ascending tag.
  std::vector<CBiFace> byTag = {f0, f3, f5};
  // The expected order is that of the entity tags, not of picking. The faces were picked as f5,
  // f0, f3, so a list in pick order would fail unless the tags happened to run that way.
  std::sort(byTag.begin(), byTag.end(), [](const CBiFace& a, const CBiFace& b) { return a.entity() < b.entity(); });
  const std::vector<int32_t> modeOf = {1, 2, 4};  // by face f0, f3, f5
  auto modeOfFace = [&](const CBiFace& f) { return f.entity() == f0.entity() ? 1 : f.entity() == f3.entity() ? 2 : 4; };

  int32_t count = -1;
  ASSERT_EQ(qv_GetSolNumSelFaces(s, &count), 0);
  ASSERT_EQ(count, 3);
  // The arrays run in parallel: index i means the same face in each, which is how a caller joins a
  // face to its mode and its place in the picking.
  std::vector<int32_t> ids(3), modes(3), types(3), order(3);
  std::vector<int64_t> whole(3);
  ASSERT_EQ(qv_GetSolSelFaceList(s, ids.data()), 0);
  ASSERT_EQ(qv_GetSolSelFaceListLM(s, whole.data()), 0);
  ASSERT_EQ(qv_GetSolSelFaceMode(s, modes.data()), 0);
  ASSERT_EQ(qv_GetSolSelFaceType(s, types.data()), 0);
  ASSERT_EQ(qv_GetSolSelFaceOrder(s, order.data()), 0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(uint64_t(whole[i]), uint64_t(byTag[i].id())) << i;
    EXPECT_EQ(ids[i], PackBodyId(byTag[i].id())) << i;
    EXPECT_EQ(modes[i], modeOfFace(byTag[i])) << i;
    // The type function gives the same numbers as the mode function.
    EXPECT_EQ(types[i], modes[i]) << i;
  }
  // Sorting by the order numbers gives the pick order f5, f0, f3.
  std::vector<size_t> idx = {0, 1, 2};
  // Indices are sorted, not the ids, so the other arrays can still be reached. Only the relative
  // size of the order numbers is tested, since the edge picked in between may leave a gap.
  std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return order[a] < order[b]; });
  EXPECT_EQ(uint64_t(whole[idx[0]]), uint64_t(f5.id()));
  EXPECT_EQ(uint64_t(whole[idx[1]]), uint64_t(f0.id()));
  EXPECT_EQ(uint64_t(whole[idx[2]]), uint64_t(f3.id()));
  (void)modeOf;

  ASSERT_EQ(qv_GetSolNumSelEdges(s, &count), 0);
  EXPECT_EQ(count, 1);
  int64_t edge = 0;
  int32_t edgeMode = 0, edgeId = 0;
  ASSERT_EQ(qv_GetSolSelEdgeListLM(s, &edge), 0);
  ASSERT_EQ(qv_GetSolSelEdgeList(s, &edgeId), 0);
  ASSERT_EQ(qv_GetSolSelEdgeMode(s, &edgeMode), 0);
  EXPECT_EQ(uint64_t(edge), uint64_t(e0.id()));
  EXPECT_EQ(edgeId, PackBodyId(e0.id()));
  EXPECT_EQ(edgeMode, 8);
}

TEST_F(ApiSolids, ASolidWithNothingPickedOrAnUnhandledFacetBodyIsRefused) {
  const int32_t plain = AddBlock("plain"), untouched = AddBlock("untouched");
  bi::SetTestKitFacetBlocks(true);
  const int32_t faceted = AddBlock("faceted");
  bi::SetTestKitFacetBlocks(false);
  ASSERT_TRUE(IsFacetSolid(faceted));
  // The facet body gets a real pick too. Its refusal can then come only from the switch, while the
  // untouched solid is refused for having no entry.
  GetSolidSelectList().Add(plain, FaceN(plain, 0).entity(), kSolidListFace, false);
  GetSolidSelectList().Add(faceted, FaceN(faceted, 0).entity(), kSolidListFace, false);
  // A count of -5 is the value put in beforehand, so those rows say that a refusal writes nothing.
  // An entry with faces but no edges is different: it answers 0 and an edge count of 0.
  struct Case {
    int32_t solid;
    bool handleFacets;
    int32_t faces, faceCount, edges, edgeCount;
  } cases[] = {
      {plain, false, 0, 1, 0, 0},  // edges: the entry is there with none of them
      {untouched, false, -1, -5, -1, -5},
      {faceted, false, -1, -5, -1, -5},
      {faceted, true, 0, 1, 0, 0},
      {0, false, -1, -5, -1, -5},
      {999, false, -1, -5, -1, -5},
  };
  for (const Case& c : cases) {
    // Set for each row because the facet body is asked both ways: refused with the switch off, one
    // face with it on.
    SetApiHandleFacetBodies(c.handleFacets);
    int32_t n = -5;
    EXPECT_EQ(qv_GetSolNumSelFaces(c.solid, &n), c.faces) << c.solid;
    EXPECT_EQ(n, c.faceCount) << c.solid;
    n = -5;
    EXPECT_EQ(qv_GetSolNumSelEdges(c.solid, &n), c.edges) << c.solid;
    EXPECT_EQ(n, c.edgeCount) << c.solid;
    int32_t id = -5;
    EXPECT_EQ(qv_GetSolSelFaceList(c.solid, &id), c.faces) << c.solid;
    // Every walk of a kind answers as its count does, and a refused one writes nothing.
    using Walk32 = int32_t (*)(int32_t, int32_t*);
    for (Walk32 walk : {qv_GetSolSelFaceOrder, qv_GetSolSelFaceMode}) {
      int32_t v = -5;
      EXPECT_EQ(walk(c.solid, &v), c.faces) << c.solid;
      // Tested only on a refusal, because a walk that succeeds has put the face's own value here.
      if (c.faces < 0) EXPECT_EQ(v, -5) << c.solid;
    }
    for (Walk32 walk : {qv_GetSolSelEdgeList, qv_GetSolSelEdgeOrder, qv_GetSolSelEdgeMode}) {
      int32_t v = -5;
      EXPECT_EQ(walk(c.solid, &v), c.edges) << c.solid;
      EXPECT_EQ(v, -5) << c.solid << ": no edge is picked on any of them";
    }
    int64_t whole = -5;
    EXPECT_EQ(qv_GetSolSelFaceListLM(c.solid, &whole), c.faces) << c.solid;
    if (c.faces < 0) EXPECT_EQ(whole, -5) << c.solid;
    whole = -5;
    EXPECT_EQ(qv_GetSolSelEdgeListLM(c.solid, &whole), c.edges) << c.solid;
    EXPECT_EQ(whole, -5) << c.solid;
  }
}

// The walks of edges keep the pick order and the modes as the face walks do.
TEST_F(ApiSolids, PickedEdgesComeWithTheirPickOrderAndModes) {
  const int32_t s = AddBlock("s");
  const CBiTopology top = CBiBody(GetSolidBiId(s)).first_topology();
  const CBiEdge e1 = top.first_edge(), e2 = e1.next();
  CSolidList& list = GetSolidSelectList();
  // The second edge first: the order numbers tell the sequence of picking.
  list.AddWithValue(s, e2.entity(), kSolidListEdge, 5, false);
  list.AddWithValue(s, e1.entity(), kSolidListEdge, 2, false);
  int32_t count = -1;
  ASSERT_EQ(qv_GetSolNumSelEdges(s, &count), 0);
  ASSERT_EQ(count, 2);
  std::vector<int32_t> ids(2), order(2), modes(2);
  std::vector<int64_t> whole(2);
  ASSERT_EQ(qv_GetSolSelEdgeList(s, ids.data()), 0);
  ASSERT_EQ(qv_GetSolSelEdgeListLM(s, whole.data()), 0);
  ASSERT_EQ(qv_GetSolSelEdgeOrder(s, order.data()), 0);
  ASSERT_EQ(qv_GetSolSelEdgeMode(s, modes.data()), 0);
  // The place of e1 in the list is looked up, so the test does not depend on which edge is listed
  // first. If whole[0] is not e1, then a is 1 and b is 0, and the two assertions below confirm the
  // match before the arrays are used.
  const int a = uint64_t(whole[0]) == uint64_t(e1.id()) ? 0 : 1, b = 1 - a;
  ASSERT_EQ(uint64_t(whole[a]), uint64_t(e1.id()));
  ASSERT_EQ(uint64_t(whole[b]), uint64_t(e2.id()));
  // Unpacking the compact id must give the whole id back, so nothing is lost in the short form for
  // these edges.
  EXPECT_EQ(UnpackBodyId(ids[a]), e1.id());
  EXPECT_EQ(UnpackBodyId(ids[b]), e2.id());
  EXPECT_EQ(modes[a], 2);
  EXPECT_EQ(modes[b], 5);
  EXPECT_GT(order[a], order[b]) << "the edge picked last has the later order number";
  // No face is picked on it: a count of 0, not a refusal.
  ASSERT_EQ(qv_GetSolNumSelFaces(s, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ApiSolids, TheCursorHandsOutSolidsInFirstPickOrderUntilTheNextReset) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), c = AddBlock("c");
  CSolidList& list = GetSolidSelectList();
  list.Add(c, FaceN(c, 0).entity(), kSolidListFace, false);
  list.Add(a, FaceN(a, 1).entity(), kSolidListFace, false);
  list.Add(c, FaceN(c, 2).entity(), kSolidListFace, false);  // c keeps its first place
  int32_t n = -1;
  // Solids are counted, not picks: three faces were picked on two solids, so the answer is 2.
  ASSERT_EQ(qv_GetNumSolSel(0, &n), 0);
  EXPECT_EQ(n, 2);
  // The reset fixes the sequence that the cursor hands out. Picks added later change the list but
  // not a run already started.
  ASSERT_EQ(qv_ResetSolSel(), 0);
  list.Add(b, FaceN(b, 0).entity(), kSolidListFace, false);  // after the reset: not seen
  std::vector<int32_t> got;
  int32_t s = 0;
  while (qv_GetNextSolSel(&s) == 0) got.push_back(s);
  EXPECT_EQ(got, (std::vector<int32_t>{c, a}));
  s = -3;
  // Past the end the cursor keeps answering -1 and leaves the output alone, so a loop must test
  // the result and not the number.
  EXPECT_EQ(qv_GetNextSolSel(&s), -1);
  EXPECT_EQ(s, -3);
  // A new reset takes in the solid added meanwhile. It comes last, since its first pick was the
  // latest.
  ASSERT_EQ(qv_ResetSolSel(), 0);
  got.clear();
  while (qv_GetNextSolSel(&s) == 0) got.push_back(s);
  EXPECT_EQ(got, (std::vector<int32_t>{c, a, b}));
}

TEST_F(ApiSolids, RemovingAPickTakesOutOnlyAnEntityOfThatSolidThatIsListed) {
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  const CBiFace fa = FaceN(a, 0), fb = FaceN(b, 0);
  CSolidList& list = GetSolidSelectList();
  list.Add(a, fa.entity(), kSolidListFace, false);
  list.Add(a, FaceN(a, 1).entity(), kSolidListFace, false);
  // A face of another body, a number past the table, a non-existent id: nothing changes.
  EXPECT_EQ(qv_RemoveSolTopoSel(a, int64_t(uint64_t(fb.id())) + 0x100000, 0), 0);
  // A pick that cannot be found is not an error: these calls answer 0 just as a real removal does.
  // Only the count of 2 below shows that nothing was taken out.
  EXPECT_EQ(qv_RemoveSolTopoSel(SolidCount() + 5, int64_t(uint64_t(fa.id())), 0), 0);
  EXPECT_EQ(qv_RemoveSolTopoSel(-1, int64_t(uint64_t(fa.id())), 1), 0);
  EXPECT_EQ(qv_RemoveSolTopoSel(b, int64_t(uint64_t(fb.id())), 0), 0);
  EXPECT_EQ(list.Count(kSolidListFace), 2);
  ASSERT_EQ(qv_RemoveSolTopoSel(a, int64_t(uint64_t(fa.id())), 0), 0);
  EXPECT_EQ(list.Count(kSolidListFace), 1);
  EXPECT_FALSE(list.Contains(a, fa.entity()));
  // The last one with redraw: the empty entry goes too.
  ASSERT_EQ(qv_RemoveSolTopoSel(a, int64_t(uint64_t(FaceN(a, 1).id())), 1), 0);
  EXPECT_FALSE(list.HasBody(a));
}

TEST_F(ApiSolids, TheSelectionModesAreTheMarkValuesOfNewPicks) {
  const int32_t s = AddBlock("s");
  int32_t mode = -1;
  ASSERT_EQ(qv_GetSolidSelectionMode(&mode), 0);
  EXPECT_EQ(mode, 0);
  ASSERT_EQ(qv_SetSolidSelectionMode(6), 0);
  ASSERT_EQ(qv_SetEdgeSelectionMode(9), 0);
  ASSERT_EQ(qv_GetSolidSelectionMode(&mode), 0);
  EXPECT_EQ(mode, 6);
  const CBiEdge e = CBiBody(GetSolidBiId(s)).first_topology().first_edge();
  // Add is given no mode here, unlike AddWithValue, so the pick takes the mode in force for its
  // kind: 6 for the face and 9 for the edge.
  GetSolidSelectList().Add(s, FaceN(s, 0).entity(), kSolidListFace, false);
  GetSolidSelectList().Add(s, e.entity(), kSolidListEdge, false);
  int32_t faceMode = 0, edgeMode = 0;
  ASSERT_EQ(qv_GetSolSelFaceMode(s, &faceMode), 0);
  ASSERT_EQ(qv_GetSolSelEdgeMode(s, &edgeMode), 0);
  EXPECT_EQ(faceMode, 6);
  EXPECT_EQ(edgeMode, 9);
  uint8_t flag = 7;
  // The switch is stored as 0 or 1, so 2 goes in and 1 comes back.
  ASSERT_EQ(qv_SetHandleFacetBodies(2), 0);
  ASSERT_EQ(qv_GetHandleFacetBodies(&flag), 0);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(qv_SetHandleFacetBodies(0), 0);
  ASSERT_EQ(qv_GetHandleFacetBodies(&flag), 0);
  EXPECT_EQ(flag, 0);
}

TEST_F(ApiSolids, AnOperationThatDoesNotExistHasNoSolids) {
  // An operation that cannot be found gives success with a count of 0, even for 0 and negative
  // numbers, and the list call leaves its output at -7. A caller cannot tell a bad number from an
  // operation without solids.
  for (int32_t op : {0, -1, 1, 16000, 16001, 40000}) {
    int32_t n = -1, list = -7;
    EXPECT_EQ(qv_GetOpNumSolSel(op, &n), 0) << op;
    EXPECT_EQ(n, 0) << op;
    EXPECT_EQ(qv_GetOpSolSelList(op, &list), 0) << op;
    EXPECT_EQ(list, -7) << op;
  }
}

// The procedures are plain function pointers and cannot carry state, so what they hear goes into
// this shared list, emptied before each check. HearB adds 1000 to show which of the two was
// called.
std::vector<int32_t> gHeard;
void HearA(int32_t* solid) { gHeard.push_back(*solid); }
void HearB(int32_t* solid) { gHeard.push_back(1000 + *solid); }

TEST_F(ApiSolids, EventProceduresAreListedOncePerEventAndRunWithTheSolidNumber) {
  gHeard.clear();
  for (int32_t bad : {4, -1, 100}) EXPECT_EQ(qv_SetSolidCallBack(bad, HearA), -1) << bad;
  ASSERT_EQ(qv_SetSolidCallBack(0, HearA), 0);
  // Registering the same procedure again succeeds but adds no second row: the call for solid 5
  // below is heard as 5 once, then as 1005, in the order of registering.
  ASSERT_EQ(qv_SetSolidCallBack(0, HearA), 0);
  ASSERT_EQ(qv_SetSolidCallBack(0, HearB), 0);
  ASSERT_EQ(qv_SetSolidCallBack(3, HearA), 0);
  CallSolidCallbacks(5, 0);
  EXPECT_EQ(gHeard, (std::vector<int32_t>{5, 1005}));
  gHeard.clear();
  // The number is passed on as it is, even -1. Event 3 has only HearA, so the single entry also
  // shows that the events keep separate rows.
  CallSolidCallbacks(-1, 3);
  EXPECT_EQ(gHeard, (std::vector<int32_t>{-1}));
  // The clearer takes it out of the rows the events run.
  gHeard.clear();
  // The clearer takes one general procedure type for all events, hence the cast. Afterwards event
  // 0 runs HearB alone, which hears solid 2 as 1002.
  ASSERT_EQ(qv_ClearSolidCallBack(0, reinterpret_cast<qv_plain_proc>(HearA)), 0);
  CallSolidCallbacks(2, 0);
  EXPECT_EQ(gHeard, (std::vector<int32_t>{1002}));
}

TEST_F(ApiSolids, AStashedSolidComesBackAndOthersAreLeftAsTheyAre) {
  const int32_t s = AddBlock("s"), t = AddBlock("t");
  BagSolid(s, false);
  // The search gives a row number above 0, and 0 when the solid is not in the stash, as tested
  // after it has been taken out.
  ASSERT_GT(FindBaggedSolid(s), 0);
  EXPECT_EQ(qv_IsSolInBag(s), 1);
  EXPECT_EQ(qv_IsSolInBag(t), 0);
  // Taking out a solid that is not in the stash succeeds and changes nothing, so a caller need not
  // ask first.
  EXPECT_EQ(qv_UnBagSolid(t), 0);
  EXPECT_EQ(qv_IsSolInBag(t), 0);
  ASSERT_EQ(qv_UnBagSolid(s), 0);
  EXPECT_EQ(qv_IsSolInBag(s), 0);
  EXPECT_EQ(FindBaggedSolid(s), 0);
  EXPECT_EQ(qv_IsSolidStashOpen(), 0) << "no stash window is open in a test";
  // The stash rows are shared, so they are emptied for the tests that follow.
  ClearBagRows();
}

}  // namespace

#include "display/geowindow/display_options.h"
#include "platform/windows.h"
#include "solids/table/solid_records.h"
#include "toolkit/table/window_table.h"

namespace {

// Selecting everything shown takes every face of the live solids the window shows while solids
// are shown: not a hidden, stashed or deleted one; a face picked before keeps its mode.
TEST_F(ApiSolids, SelectAllTakesTheFacesOfTheShownSolidsWhileSolidsAreShown) {
  // Each solid but the first stands for one reason to be skipped or treated apart, so a failure in
  // the table below points to the rule that broke.
  const int32_t shown = AddBlock("shown"), hidden = AddBlock("hidden"), stashed = AddBlock("stashed"),
                gone = AddBlock("deleted"), picked = AddBlock("picked");
  ASSERT_EQ(qv_SetSolHidden(hidden, 1), 0);
  // The mark is set on the record directly, with no row in the stash. It must be enough by itself
  // to keep the solid out.
  GetSolidRecPtr(stashed)->stashed = 1;
  SetSolidStatus(gone, 1);
  const CBiFace before = FaceN(picked, 2);
  GetSolidSelectList().AddWithValue(picked, before.entity(), kSolidListFace, 9, false);
  // Item 6 of the display bar decides whether solids are shown. The value is kept to be put back
  // at the end, as the setting outlives the test.
  const int32_t solidsWere = GetDisplayBarItem(6);
  Rect r{0, 0, 100, 100};
  WindowPtr w = NewCWindow(nullptr, &r, nullptr, false, plainDBox, kFirstWindowOfClass(), false, 0);
  ASSERT_NE(w, nullptr);
  // The window is entered in the table by hand so that there is one for the selection to work on.
  // The row has to be emptied again before the window is disposed of.
  gWindowTable[9].window = w;

  SetDisplayBarItem(6, 0);
  ASSERT_EQ(qv_SelectAllGeometry(), 0);
  int32_t n = -1;
  // Nothing is picked on this solid yet, so it has no entry and the count is refused. An answer of
  // 0 would mean that an entry had been made for it.
  EXPECT_EQ(qv_GetSolNumSelFaces(shown, &n), -1) << "solids are not shown: none is taken";

  SetDisplayBarItem(6, 1);
  ASSERT_EQ(qv_SelectAllGeometry(), 0);
  const int32_t faces = CBiBody(GetSolidBiId(shown)).n_faces();
  ASSERT_EQ(faces, 6);
  // The picked solid ends at 6, not 7, as the face picked earlier is not added twice. The three
  // left out have no entry, so the count is refused and n keeps its -7.
  struct Case {
    int32_t solid;
    int32_t result, count;
  } cases[] = {{shown, 0, 6}, {picked, 0, 6}, {hidden, -1, -7}, {stashed, -1, -7}, {gone, -1, -7}};
  for (const Case& c : cases) {
    n = -7;
    EXPECT_EQ(qv_GetSolNumSelFaces(c.solid, &n), c.result) << c.solid;
    EXPECT_EQ(n, c.count) << c.solid;
  }
  EXPECT_EQ(GetSolidSelectList().GetValue(picked, before.entity()), 9) << "the earlier pick keeps its mode";

  // The row is emptied before the window goes, or the table would be left pointing at a window
  // that no longer exists.
  gWindowTable[9].window = nullptr;
  DisposeWindow(w);
  SetDisplayBarItem(6, solidsWere);
}

}  // namespace
