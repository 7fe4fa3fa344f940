// The solid face and edge functions over bodies the OpenCASCADE module makes: a block, a cylinder,
// a cone, a B-spline sheet, a block with a three-sided hole and a body of two blocks. Oracles: the
// bodies' own construction (corners, radii, the hole's corners), the modeller's answers through
// the body interface turned into part units and the current CS by the closed formulas of the
// test (an inch part's 0.0254, a CS turned a quarter turn about Z).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "document/undo/undo_manager.h"
#include "document/undo/undo_seams.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "pathdata/regions/path_region.h"
#include "platform/tests/support/test_skip.h"
#include "plugins/api/api_feature.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/internal/pxa.h"
#include "solids/bi/neutral.h"
#include "solids/selection/solid_list.h"
#include "solids/table/attr_marks.h"
#include "plugins/tests/internal/solid_part_fixture.h"

namespace {

using namespace solidpart;

std::vector<std::vector<int32_t>> gCalls;
int32_t gStopAt = 0, gStopWith = 0;
int32_t RecordEntity(int32_t a, int32_t body, int32_t entity) {
  gCalls.push_back({a, body, entity});
  return int32_t(gCalls.size()) == gStopAt ? gStopWith : 0;
}
int32_t RecordSolid(int32_t solid, int32_t body) {
  gCalls.push_back({solid, body});
  return int32_t(gCalls.size()) == gStopAt ? gStopWith : 0;
}
int32_t RecordFaceEdge(int32_t a, int32_t b, int32_t face, int32_t edge, int32_t same) {
  gCalls.push_back({a, b, face, edge, same});
  return 0;
}

std::vector<UndoAttributeEdit> gReplayed;
void CaptureReplay(const UndoAttributeEdit& edit, bool) { gReplayed.push_back(edit); }

class SolidsPxa : public OcctSolidPart {
 protected:
  void SetUp() override {
    gCalls.clear();
    gStopAt = gStopWith = 0;
    OcctSolidPart::SetUp();
  }
};

TEST_F(SolidsPxa, WalksVisitEveryEntityInModellerOrderAndStopAtTheFirstNonZeroAnswer) {
  const CBiId block = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  const int32_t s1 = Add(block, "block");
  const int32_t s2 = Add(TwoBlocks(), "pair");
  const int32_t s3 = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "gone");
  SetSolidStatus(s3, 2);

  EXPECT_EQ(pxa_ForEachFace(5, Tag(s1), RecordEntity), 0);
  ASSERT_EQ(gCalls.size(), 6u);
  const std::vector<int32_t> faces = Faces(block);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(gCalls[i], (std::vector<int32_t>{5, Tag(s1), faces[i]}));

  // Both regions of the pair: 12 faces, 24 edges.
  gCalls.clear();
  EXPECT_EQ(pxa_ForEachFace(0, Tag(s2), RecordEntity), 0);
  EXPECT_EQ(gCalls.size(), 12u);
  gCalls.clear();
  EXPECT_EQ(pxa_ForEachEdge(0, Tag(s2), RecordEntity), 0);
  EXPECT_EQ(gCalls.size(), 24u);
  EXPECT_EQ(pxa_GetBodyFaceCount(Tag(s2)), 12);
  EXPECT_EQ(pxa_GetBodyEdgeCount(Tag(s2)), 24);

  // A callback that answers 7 on the third face ends the walk there.
  gCalls.clear();
  gStopAt = 3, gStopWith = 7;
  EXPECT_EQ(pxa_ForEachFace(0, Tag(s1), RecordEntity), 7);
  EXPECT_EQ(gCalls.size(), 3u);
  gCalls.clear();
  gStopAt = 0;
  EXPECT_EQ(pxa_ForEachFace(0, 0, RecordEntity), 0);
  EXPECT_EQ(pxa_ForEachEdge(0, 0, RecordEntity), 0);
  EXPECT_TRUE(gCalls.empty());

  // The solid table without the deleted solid.
  EXPECT_EQ(pxa_ForEachSolid(RecordSolid), 0);
  EXPECT_EQ(gCalls, (std::vector<std::vector<int32_t>>{{s1, Tag(s1)}, {s2, Tag(s2)}}));

  // The selected solids, in the order each first got an entry; the faces of one of them.
  gCalls.clear();
  const std::vector<int32_t> pairFaces = Faces(GetSolidBiId(s2));
  ASSERT_EQ(pxa_AddFaceSelected(s2, pairFaces[3], 0), 0);
  ASSERT_EQ(pxa_AddEdgeSelected(s1, Edges(block)[0], 0), 0);
  ASSERT_EQ(pxa_AddFaceSelectedMode(s2, pairFaces[1], 9, 0), 0);
  EXPECT_EQ(pxa_ForEachSolidSelected(RecordSolid), 0);
  EXPECT_EQ(gCalls, (std::vector<std::vector<int32_t>>{{s2, Tag(s2)}, {s1, Tag(s1)}}));
  gCalls.clear();
  EXPECT_EQ(pxa_ForEachFaceSelected(s2, 44, RecordEntity), 0);
  ASSERT_EQ(gCalls.size(), 2u);
  std::set<int32_t> got{gCalls[0][2], gCalls[1][2]};
  EXPECT_EQ(got, (std::set<int32_t>{pairFaces[1], pairFaces[3]}));
  EXPECT_EQ(gCalls[0][0], s2);
  EXPECT_EQ(gCalls[0][1], 44);
  EXPECT_EQ(GetSolidSelectList().GetValue(s2, UBiEntity(pairFaces[1])), 9);
  gCalls.clear();
  EXPECT_EQ(pxa_ForEachEdgeSelected(s2, 0, RecordEntity), 0);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(pxa_ForEachEdgeSelected(s1, 0, RecordEntity), 0);
  EXPECT_EQ(gCalls.size(), 1u);
  gCalls.clear();
  EXPECT_EQ(pxa_ForEachFaceSelected(s1, 0, RecordEntity), 0);  // s1 holds no face
  EXPECT_EQ(pxa_ForEachFaceSelected(99, 0, RecordEntity), 0);  // no entry at all
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(SolidsPxa, LoopWalksVisitTheLoopsPositionsWithTheirEdgeSenses) {
  const CBiId body = HoledBlock();
  ASSERT_NE(uint64_t(body), 0u);
  const int32_t solid = Add(body, "holed");
  // The top face carries the outline and the hole.
  const int32_t top = FaceNear(GetSolidBiId(solid), {0.02, 0.015, 0.01});
  const CBiFace f{UBiEntity(top)};
  ASSERT_EQ(pxa_GetFaceLoopCount(top), 2);
  ASSERT_EQ(pxa_GetFaceEdgeCount(top), 7);
  const int32_t n0 = pxa_GetFaceLoopEdgeCount(top, 0), n1 = pxa_GetFaceLoopEdgeCount(top, 1);
  EXPECT_EQ(std::multiset<int32_t>({n0, n1}), std::multiset<int32_t>({3, 4}));
  EXPECT_EQ(pxa_GetFaceLoopEdgeCount(top, 2), 0);
  EXPECT_EQ(pxa_GetFaceLoopEdgeCount(top, -1), 0);
  EXPECT_EQ(pxa_GetFaceLoopEdgeCount(0, 0), 0);

  for (int32_t loop : {0, 1}) {
    SCOPED_TRACE(loop);
    gCalls.clear();
    EXPECT_EQ(pxa_ForEachFaceLoopEdge(1, 2, top, loop, RecordFaceEdge), 0);
    const int32_t first = loop == 0 ? 0 : n0, count = loop == 0 ? n0 : n1;
    ASSERT_EQ(int32_t(gCalls.size()), count);
    for (int32_t k = 0; k < count; ++k) {
      EXPECT_EQ(gCalls[size_t(k)][3], int32_t(f.edge_n(first + k).entity()));
      EXPECT_EQ(gCalls[size_t(k)][4], f.fin_edge_same_dir(first + k));
      // The three-sided loop is the hole: its edges' midpoints lie inside the outline; the four
      // edges of the other lie on it.
      const CBiBBox b = CBiEdge(UBiEntity(gCalls[size_t(k)][3])).precise_bbox();
      const double mx = (b.minpnt.x + b.maxpnt.x) / 2, my = (b.minpnt.y + b.maxpnt.y) / 2;
      const bool onOutline = std::fabs(mx) < 1e-7 || std::fabs(mx - 0.04) < 1e-7 || std::fabs(my) < 1e-7 ||
                             std::fabs(my - 0.03) < 1e-7;
      EXPECT_EQ(onOutline, count == 4);
    }
  }
  // The loop count itself walks nothing.
  gCalls.clear();
  EXPECT_EQ(pxa_ForEachFaceLoopEdge(1, 2, top, 2, RecordFaceEdge), 0);
  EXPECT_EQ(pxa_ForEachFaceLoopEdge(1, 2, top, -1, RecordFaceEdge), 0);
  EXPECT_TRUE(gCalls.empty());
  // The whole face: positions 0..6, the same direction flags the loops gave.
  EXPECT_EQ(pxa_ForEachFaceEdge(1, 2, top, RecordFaceEdge), 0);
  ASSERT_EQ(gCalls.size(), 7u);
  for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(gCalls[size_t(k)][3], int32_t(f.edge_n(k).entity()));
}

TEST_F(SolidsPxa, SurfaceClassesFollowTheModellersSurfaces) {
  const double r = 0.01, h = 0.03;
  struct Case {
    const char* what;
    CBiId body;
    CBiPoint near;  // the face asked is the one nearest this
    int32_t cls;
  };
  const Case cases[] = {
      {"block top", BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), {0.005, 0.005, 0.01}, 0},
      {"sphere", BiPrimitiveSphere({0, 0, 0}, r), {0, 0, 0}, 1},
      {"cylinder wall", Revolved({{0, 0, 0}, {r, 0, 0}, {r, 0, h}, {0, 0, h}, {0, 0, 0}}), {0, 0, h / 2}, 2},
      {"cone wall", Revolved({{0, 0, 0}, {r, 0, 0}, {0, 0, h}, {0, 0, 0}}), {0, 0, h / 2}, 3},
      {"B-spline sheet", SplineSheet(), {0.01, 0.005, 0.003}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(uint64_t(c.body), 0u);
    EXPECT_EQ(pxa_GetFaceSurfaceClass(FaceNear(c.body, c.near)), c.cls);
  }
  EXPECT_EQ(pxa_GetFaceSurfaceClass(0), -1);
}

TEST_F(SolidsPxa, NamedAndModellerAttributesPassTheModellersAnswersThrough) {
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const int32_t body = Tag(solid), face = Faces(GetSolidBiId(solid))[0], edge = Edges(GetSolidBiId(solid))[0];
  struct Kind {
    const char* what;
    int32_t tag;
    int32_t (*getName)(int32_t, char**);
    int32_t (*setName)(int32_t, char*);
    int32_t (*getLayer)(int32_t, char**);
    int32_t (*setLayer)(int32_t, char*);
    int32_t (*getColor)(int32_t, double*);
    int32_t (*setColor)(int32_t, double*);
    int32_t (*getId)(int32_t, int32_t*);
    int32_t (*setId)(int32_t, int32_t);
  };
  const Kind kinds[] = {
      {"body", body, pxa_GetBodyNameAttribute, pxa_SetBodyNameAttribute, pxa_GetBodyLayerAttribute,
       pxa_SetBodyLayerAttribute, pxa_GetBodyColorAttribute, pxa_SetBodyColorAttribute,
       pxa_GetBodyImportIDAttribute, pxa_SetBodyImportIDAttribute},
      {"face", face, pxa_GetFaceNameAttribute, pxa_SetFaceNameAttribute, pxa_GetFaceLayerAttribute,
       pxa_SetFaceLayerAttribute, pxa_GetFaceColorAttribute, pxa_SetFaceColorAttribute,
       pxa_GetFaceImportIDAttribute, pxa_SetFaceImportIDAttribute},
      {"edge", edge, pxa_GetEdgeNameAttribute, pxa_SetEdgeNameAttribute, pxa_GetEdgeLayerAttribute,
       pxa_SetEdgeLayerAttribute, pxa_GetEdgeColorAttribute, pxa_SetEdgeColorAttribute,
       pxa_GetEdgeImportIDAttribute, pxa_SetEdgeImportIDAttribute},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    char* text = reinterpret_cast<char*>(0x1);
    int32_t id = -5;
    // Nothing set yet: the modeller's "no attribute" status, the outputs as they were.
    EXPECT_EQ(k.getName(k.tag, &text), kBiErrNoAttribute);
    EXPECT_EQ(k.getId(k.tag, &id), kBiErrNoAttribute);
    double none[3] = {-1, -1, -1};
    EXPECT_EQ(k.getColor(k.tag, none), kBiErrNoAttribute);
    EXPECT_EQ(none[0], -1);
    EXPECT_EQ(text, reinterpret_cast<char*>(0x1));
    EXPECT_EQ(id, -5);
    std::string name = std::string("name of ") + k.what, layer = std::string("layer ") + k.what;
    EXPECT_EQ(k.setName(k.tag, name.data()), 0);
    EXPECT_EQ(k.setLayer(k.tag, layer.data()), 0);
    double rgb[3] = {0.25, 0.5, 1};
    EXPECT_EQ(k.setColor(k.tag, rgb), 0);
    EXPECT_EQ(k.setId(k.tag, 4711), 0);
    ASSERT_EQ(k.getName(k.tag, &text), 0);
    EXPECT_STREQ(text, name.c_str());
    ASSERT_EQ(k.getLayer(k.tag, &text), 0);
    EXPECT_STREQ(text, layer.c_str());
    double back[3] = {};
    ASSERT_EQ(k.getColor(k.tag, back), 0);
    EXPECT_EQ(std::vector<double>(back, back + 3), std::vector<double>(rgb, rgb + 3));
    ASSERT_EQ(k.getId(k.tag, &id), 0);
    EXPECT_EQ(id, 4711);
    // A zero tag.
    EXPECT_EQ(k.getName(0, &text), -1);
    EXPECT_EQ(k.setName(0, name.data()), -1);
    EXPECT_EQ(k.getLayer(0, &text), -1);
    EXPECT_EQ(k.setLayer(0, layer.data()), -1);
    EXPECT_EQ(k.getColor(0, back), -1);
    EXPECT_EQ(k.setColor(0, rgb), -1);
    EXPECT_EQ(k.getId(0, &id), -1);
    EXPECT_EQ(k.setId(0, 1), -1);
  }
  // The other entities of the body were not touched.
  char* text = nullptr;
  EXPECT_EQ(pxa_GetFaceNameAttribute(Faces(GetSolidBiId(solid))[1], &text), kBiErrNoAttribute);

  // The modeller's own attributes, by definition name.
  const int types[2] = {kBiFieldInt, kBiFieldDouble};
  ASSERT_NE(BiAttributeDefCreate("probe", 2, types), 0u);
  struct PS {
    const char* what;
    int32_t tag;
    int32_t (*count)(int32_t, int32_t*);
    int32_t (*create)(int32_t, const char*, int32_t*, void**, int32_t*);
    int32_t (*del)(int32_t, const char*);
    int32_t (*find)(int32_t, const char*, int32_t*);
    int32_t (*list)(int32_t, int32_t*);
  };
  const PS ps[] = {
      {"body", body, pxa_PSBodyAttributeCount, pxa_PSBodyAttributeCreate, pxa_PSBodyAttributeDelete,
       pxa_PSBodyAttributeFind, pxa_PSBodyAttributeList},
      {"face", face, pxa_PSFaceAttributeCount, pxa_PSFaceAttributeCreate, pxa_PSFaceAttributeDelete,
       pxa_PSFaceAttributeFind, pxa_PSFaceAttributeList},
      {"edge", edge, pxa_PSEdgeAttributeCount, pxa_PSEdgeAttributeCreate, pxa_PSEdgeAttributeDelete,
       pxa_PSEdgeAttributeFind, pxa_PSEdgeAttributeList},
  };
  for (const PS& k : ps) {
    SCOPED_TRACE(k.what);
    int32_t before = -1, after = -1, handle = -1, found = -1;
    ASSERT_EQ(k.count(k.tag, &before), 0);
    EXPECT_EQ(k.find(k.tag, "probe", &found), 0);
    EXPECT_EQ(found, 0);
    int32_t counts[2] = {2, 1};
    int32_t ints[2] = {3, 4};
    double dbl[1] = {2.5};
    void* values[2] = {ints, dbl};
    ASSERT_EQ(k.create(k.tag, "probe", counts, values, &handle), 0);
    EXPECT_NE(handle, 0);
    ASSERT_EQ(k.count(k.tag, &after), 0);
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(k.find(k.tag, "probe", &found), 0);
    EXPECT_EQ(found, handle);
    int value = 0;
    EXPECT_EQ(BiAttributeGetInt(BiAttr(found), 0, 1, &value), 0);
    EXPECT_EQ(value, 4);
    std::vector<int32_t> handles(size_t(after) + 1, 0);
    EXPECT_EQ(k.list(k.tag, handles.data()), after);
    EXPECT_NE(std::find(handles.begin(), handles.end(), handle), handles.end());
    EXPECT_EQ(k.del(k.tag, "probe"), 0);
    EXPECT_EQ(k.find(k.tag, "probe", &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_NE(k.del(k.tag, "probe"), 0);  // nothing left to delete: the modeller's refusal
    EXPECT_EQ(k.count(0, &after), -1);
    EXPECT_EQ(k.create(0, "probe", counts, values, &handle), -1);
    EXPECT_EQ(k.del(0, "probe"), -1);
    EXPECT_EQ(k.find(0, "probe", &found), -1);
    EXPECT_EQ(k.list(0, handles.data()), -1);
  }
}

TEST_F(SolidsPxa, AttributeListsLinkOnceAndLeaveOneUndoRecordPerChange) {
  ASSERT_TRUE(IsAttStoreActive());
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const int32_t face = Faces(GetSolidBiId(solid))[2], edge = Edges(GetSolidBiId(solid))[4];
  UndoRefreshHooks hooks = GetUndoRefreshHooks();
  hooks.applyAttributeEdit = &CaptureReplay;
  SetUndoRefreshHooks(hooks);

  struct Kind {
    const char* what;
    int32_t tag, entityKind;
    int32_t (*add)(int32_t, int32_t, void**);
    int32_t (*get)(int32_t, void**);
    int32_t (*del)(int32_t, int32_t);
  };
  const Kind kinds[] = {
      {"face", face, 0, pxa_AddFaceAttributeList, pxa_GetFaceAttributeList, pxa_DeleteFaceAttributeList},
      {"edge", edge, 1, pxa_AddEdgeAttributeList, pxa_GetEdgeAttributeList, pxa_DeleteEdgeAttributeList},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    void* list = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(k.get(k.tag, &list), -2);
    EXPECT_EQ(list, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(k.del(solid, k.tag), -2);
    PushUndoState(10);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(k.add(solid, k.tag, &first), 0);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(k.add(solid, k.tag, &second), 0);
    EXPECT_EQ(second, first);
    ASSERT_EQ(k.get(k.tag, &list), 0);
    EXPECT_EQ(list, first);
    int32_t number = -1;
    ASSERT_TRUE(GetAttrMark(CBiEntity(UBiEntity(k.tag)), &number));
    EXPECT_EQ(GetAttrSet(number), first);
    const int64_t id = int64_t(uint64_t(CBiEntity(UBiEntity(k.tag)).id()));
    // Undoing the step replays exactly one record: the list attached.
    gReplayed.clear();
    UndoLastStep();
    ASSERT_EQ(gReplayed.size(), 1u);
    EXPECT_EQ(gReplayed[0].action, 0);
    EXPECT_EQ(gReplayed[0].entityClass, k.entityKind);
    EXPECT_EQ(gReplayed[0].value, number);
    EXPECT_EQ(gReplayed[0].entityTag, id);
    EXPECT_EQ(gReplayed[0].solid, solid);
    RedoNextStep();
    // A step for the detach: its one record says so; the table keeps the list.
    PushUndoState(10);
    EXPECT_EQ(k.del(solid, k.tag), 0);
    EXPECT_EQ(k.get(k.tag, &list), -2);
    EXPECT_EQ(GetAttrSet(number), first);
    gReplayed.clear();
    UndoLastStep();
    ASSERT_EQ(gReplayed.size(), 1u);
    EXPECT_EQ(gReplayed[0].action, 1);
    EXPECT_EQ(gReplayed[0].entityClass, k.entityKind);
    EXPECT_EQ(gReplayed[0].value, number);
    EXPECT_EQ(gReplayed[0].entityTag, id);
    // Zero tags.
    EXPECT_EQ(k.add(solid, 0, &list), -1);
    EXPECT_EQ(k.get(0, &list), -1);
    EXPECT_EQ(k.del(solid, 0), -1);
  }
  // A null out is allowed when adding.
  EXPECT_EQ(pxa_AddFaceAttributeList(solid, Faces(GetSolidBiId(solid))[0], nullptr), 0);
  EXPECT_EQ(pxa_GetFaceAttributeList(Faces(GetSolidBiId(solid))[0], nullptr), 0);
}

TEST_F(SolidsPxa, TheSelectionListKeepsOneSavedCopy) {
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const int32_t gone = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "gone");
  SetSolidStatus(gone, 2);
  const std::vector<int32_t> faces = Faces(GetSolidBiId(solid));
  const std::vector<int32_t> edges = Edges(GetSolidBiId(solid));
  CSolidList& live = GetSolidSelectList();

  // Refusals change nothing.
  struct Bad {
    const char* what;
    int32_t answer;
  };
  const Bad bad[] = {
      {"face of no solid", pxa_AddFaceSelected(0, faces[0], 0)},
      {"face of a deleted solid", pxa_AddFaceSelected(gone, faces[0], 0)},
      {"solid out of range", pxa_AddFaceSelectedMode(99, faces[0], 3, 0)},
      {"zero face", pxa_AddFaceSelected(solid, 0, 0)},
      {"zero edge", pxa_AddEdgeSelected(solid, 0, 0)},
      {"zero edge with mode", pxa_AddEdgeSelectedMode(solid, 0, 3, 0)},
      {"remove zero tag", pxa_RemoveEntitySelected(solid, 0, 0)},
      {"remove from no solid", pxa_RemoveEntitySelected(-1, faces[0], 0)},
  };
  for (const Bad& b : bad) EXPECT_EQ(b.answer, -1) << b.what;
  EXPECT_EQ(live.Count(kSolidListAny), 0);

  // Nothing to save, nothing saved.
  EXPECT_EQ(pxa_PushSolSelectedList(), 0);
  EXPECT_EQ(pxa_PopSolSelectedList(), 0);

  ASSERT_EQ(pxa_AddFaceSelected(solid, faces[0], 0), 0);
  ASSERT_EQ(pxa_AddEdgeSelectedMode(solid, edges[1], 6, 0), 0);
  EXPECT_TRUE(live.Contains(solid, UBiEntity(faces[0])));
  EXPECT_EQ(live.GetKind(solid, UBiEntity(edges[1])), kSolidListEdge);
  EXPECT_EQ(live.GetValue(solid, UBiEntity(edges[1])), 6);
  ASSERT_EQ(pxa_AddEdgeSelectedMode(solid, edges[1], 8, 0), 0);  // a listed edge gets the new value
  EXPECT_EQ(live.GetValue(solid, UBiEntity(edges[1])), 8);

  EXPECT_EQ(pxa_PushSolSelectedList(), 1);
  // The live list changes; the saved copy does not.
  ASSERT_EQ(pxa_RemoveEntitySelected(solid, faces[0], 0), 0);
  ASSERT_EQ(pxa_AddFaceSelected(solid, faces[5], 0), 0);
  EXPECT_FALSE(GetSolidSelectList().Contains(solid, UBiEntity(faces[0])));
  // Emptying the live list and pushing again keeps the earlier copy.
  CSolidList keep(GetSolidSelectList());
  GetSolidSelectList().ClearQuiet();
  EXPECT_EQ(pxa_PushSolSelectedList(), 0);
  GetSolidSelectList() = keep;

  EXPECT_EQ(pxa_PopSolSelectedList(), 1);
  CSolidList& back = GetSolidSelectList();
  EXPECT_TRUE(back.Contains(solid, UBiEntity(faces[0])));
  EXPECT_TRUE(back.Contains(solid, UBiEntity(edges[1])));
  EXPECT_FALSE(back.Contains(solid, UBiEntity(faces[5])));
  EXPECT_EQ(back.GetValue(solid, UBiEntity(edges[1])), 8);
  EXPECT_EQ(back.Count(kSolidListFace) + back.Count(kSolidListEdge), 2);
  // The copy was used up.
  EXPECT_EQ(pxa_PopSolSelectedList(), 0);
}

// The unit and CS cases of evaluation: the modeller's answer (metres, the solid's CS) into part
// units of the current CS by the test's own formulas.
struct Frame {
  const char* what;
  bool inches;
  bool turned;  // the current CS: X along world Y, origin at world (10, 0, 0) part units
};

class SolidsPxaEval : public SolidsPxa, public ::testing::WithParamInterface<Frame> {
 protected:
  void SetUp() override {
    SolidsPxa::SetUp();
    if (!started_ || HasFatalFailure()) return;
    Units(GetParam().inches);
    if (GetParam().turned) {
      trMatrix m;
      const TPt3d z{0, 0, 1}, x{0, 1, 0}, o{10, 0, 0};
      MatrixFromAxes(m, z, &x, &o);
      const int16_t cs = NewCSFromMatrix(m, 1, "Turned");
      ASSERT_GT(cs, 1);
      ASSERT_TRUE(SetCurCS(cs, false));
    }
  }
  static double Unit() { return GetParam().inches ? 0.0254 : 0.001; }
  // A world point in metres as the current CS sees it in part units.
  static TPt3d Point(const CBiPoint& w) {
    const TPt3d p{w.x / Unit(), w.y / Unit(), w.z / Unit()};
    return GetParam().turned ? TPt3d{p.y, 10 - p.x, p.z} : p;
  }
  static TPt3d Direction(const CBiVector& w) { return GetParam().turned ? TPt3d{w.y, -w.x, w.z} : TPt3d{w.x, w.y, w.z}; }
  static TPt3d Derivative(const CBiVector& w) { return Direction(w * (1 / Unit())); }
  static PxaPoint Pxa(const TPt3d& p) { return PxaPoint{p.x, p.y, p.z}; }
  // Back from the current CS to world metres.
  static CBiPoint World(const PxaPoint& p) {
    const TPt3d q = GetParam().turned ? TPt3d{10 - p.y, p.x, p.z} : TPt3d{p.x, p.y, p.z};
    return {q.x * Unit(), q.y * Unit(), q.z * Unit()};
  }
};

void ExpectNear(const PxaPoint& got, const TPt3d& want, double tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST_P(SolidsPxaEval, EvaluationAnswersInPartUnitsOfTheCurrentCS) {
  const double r = 0.01, h = 0.03;
  const int32_t solid = Add(Revolved({{0, 0, 0}, {r, 0, 0}, {r, 0, h}, {0, 0, h}, {0, 0, 0}}), "cylinder");
  const int32_t face = FaceNear(GetSolidBiId(solid), {0, 0, h / 2});
  const CBiFace f{UBiEntity(face)};
  ASSERT_EQ(pxa_GetFaceSurfaceClass(face), 2);
  double box[4] = {};
  ASSERT_EQ(pxa_GetFaceUVBox(face, box), 0);
  double u0, u1, v0, v1;
  ASSERT_EQ(f.param_bounds(&u0, &u1, &v0, &v1), 1);
  EXPECT_EQ(std::vector<double>(box, box + 4), (std::vector<double>{u0, v0, u1, v1}));
  const double u = u0 + 0.3 * (u1 - u0), v = v0 + 0.6 * (v1 - v0);
  const double tol = 1e-9 / Unit();

  CBiPoint p;
  ASSERT_EQ(f.eval(u, v, &p), 1);
  EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);  // the modeller's point is on the cylinder
  PxaPoint got{};
  ASSERT_EQ(pxa_EvalFacePoint(solid, face, u, v, &got), 0);
  ExpectNear(got, Point(p), tol);

  CBiUnitVector n;
  ASSERT_EQ(f.normal(u, v, &n), 1);
  ASSERT_EQ(pxa_EvalFaceNormal(solid, face, u, v, &got), 0);
  ExpectNear(got, Direction(n), 1e-12);

  // Back to the parameters from the point the function gave.
  const PxaPoint at = Pxa(Point(p));
  double pu = -1, pv = -1;
  ASSERT_EQ(pxa_EvalFaceParam(solid, face, &at, &pu, &pv), 0);
  EXPECT_NEAR(pu, u, 1e-7);
  EXPECT_NEAR(pv, v, 1e-7);

  // Order 1: four vectors, the point first, the derivatives scaled and turned.
  std::vector<CBiVector> d(4);
  ASSERT_EQ(f.eval_dervs(u, v, 1, d.data()), 0);
  PxaPoint dervs[5];
  const PxaPoint untouched{123, 456, 789};
  std::fill(std::begin(dervs), std::end(dervs), untouched);
  ASSERT_EQ(pxa_EvalFaceDervs(solid, face, u, v, 1, dervs), 0);
  ExpectNear(dervs[0], Point({d[0].x, d[0].y, d[0].z}), tol);
  for (int i = 1; i < 4; ++i) ExpectNear(dervs[i], Derivative(d[size_t(i)]), tol);
  EXPECT_EQ(dervs[4].x, untouched.x);  // no fifth vector
  std::fill(std::begin(dervs), std::end(dervs), untouched);
  EXPECT_EQ(pxa_EvalFaceDervs(solid, face, u, v, -1, dervs), -3);
  EXPECT_EQ(dervs[0].x, untouched.x);
  // An order the modeller refuses: its status minus 10.
  std::vector<PxaPoint> many(36);
  EXPECT_EQ(pxa_EvalFaceDervs(solid, face, u, v, kBiMaxDerivOrder + 1, many.data()), kBiErrBadArgument - 10);

  // A grid of 2 x 3 points, order 0: the points themselves in the modeller's order.
  double us[2] = {u0, u}, vs[3] = {v0, v, v1};
  PxaPoint grid[6];
  ASSERT_EQ(pxa_EvalFaceGrid(solid, face, 2, us, 3, vs, 0, grid), 0);
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 3; ++b) {
      CBiPoint q;
      ASSERT_EQ(f.eval(us[a], vs[b], &q), 1);
      ExpectNear(grid[a * 3 + b], Point(q), tol);
    }
  EXPECT_EQ(pxa_EvalFaceGrid(solid, face, 0, us, 3, vs, 0, grid), -3);
  EXPECT_EQ(pxa_EvalFaceGrid(solid, face, 2, us, 0, vs, 0, grid), -3);
  EXPECT_EQ(pxa_EvalFaceGrid(solid, face, 2, us, 3, vs, -1, grid), -3);

  // Curvature of the cylinder: 1 / r across, 0 along, per part unit.
  double k1 = 0, k2 = 0;
  PxaPoint d1{}, d2{}, nn{};
  ASSERT_EQ(pxa_EvalFaceCurvature(solid, face, u, v, &k1, &k2, &d1, &d2, &nn), 0);
  EXPECT_NEAR(std::max(std::fabs(k1), std::fabs(k2)), Unit() / r, 1e-9 / r);
  EXPECT_NEAR(std::min(std::fabs(k1), std::fabs(k2)), 0, 1e-9);
  ExpectNear(nn, Direction(n), 1e-9);
  double minRadius = 0;
  ASSERT_EQ(pxa_EvalFaceMinRadius(face, &minRadius), 0);
  EXPECT_NEAR(minRadius, r / Unit(), 1e-6 / Unit());
  EXPECT_EQ(pxa_EvalFaceMinRadius(0, &minRadius), -1);

  // Containment of the point on the face and of the axis point.
  EXPECT_EQ(pxa_IsPointInFace(solid, face, &at), 1);
  const PxaPoint axis = Pxa(Point({0, 0, h / 2}));
  EXPECT_EQ(pxa_IsPointInFace(solid, face, &axis), 0);

  // Projection from the axis along world +X meets the wall at (r, 0, z); along world +Z it runs
  // inside the wall and misses it: -4, the output left.
  const PxaPoint alongX = Pxa(Direction({1, 0, 0})), alongZ = Pxa(Direction({0, 0, 1}));
  PxaPoint hit{};
  ASSERT_EQ(pxa_ProjFaceVector(solid, face, &axis, &alongX, &hit), 0);
  const CBiPoint w = World(hit);
  EXPECT_NEAR(w.x, r, 1e-9);
  EXPECT_NEAR(w.y, 0, 1e-9);
  EXPECT_NEAR(w.z, h / 2, 1e-9);
  hit = untouched;
  EXPECT_EQ(pxa_ProjFaceVector(solid, face, &axis, &alongZ, &hit), -4);
  EXPECT_EQ(hit.x, untouched.x);
  EXPECT_EQ(BiError(), 0);  // the error indicator was cleared again

  // The refusals of every evaluation: no solid, deleted solid, zero face.
  const int32_t gone = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "gone");
  SetSolidStatus(gone, 2);
  for (const int32_t s : {0, gone, 99}) {
    SCOPED_TRACE(s);
    got = untouched;
    EXPECT_EQ(pxa_EvalFacePoint(s, face, u, v, &got), -1);
    EXPECT_EQ(pxa_EvalFaceNormal(s, face, u, v, &got), -1);
    EXPECT_EQ(pxa_EvalFaceParam(s, face, &at, &pu, &pv), -1);
    EXPECT_EQ(pxa_EvalFaceDervs(s, face, u, v, 1, dervs), -1);
    EXPECT_EQ(pxa_EvalFaceGrid(s, face, 2, us, 3, vs, 0, grid), -1);
    EXPECT_EQ(pxa_EvalFaceCurvature(s, face, u, v, &k1, &k2, &d1, &d2, &nn), -1);
    EXPECT_EQ(pxa_IsPointInFace(s, face, &at), -1);
    EXPECT_EQ(pxa_ProjFaceVector(s, face, &axis, &alongX, &got), -1);
    EXPECT_EQ(got.x, untouched.x);
  }
  EXPECT_EQ(pxa_EvalFacePoint(solid, 0, u, v, &got), -2);
  EXPECT_EQ(pxa_EvalFaceNormal(solid, 0, u, v, &got), -2);
  EXPECT_EQ(pxa_EvalFaceParam(solid, 0, &at, &pu, &pv), -2);
  EXPECT_EQ(pxa_EvalFaceDervs(solid, 0, u, v, 1, dervs), -2);
  EXPECT_EQ(pxa_EvalFaceGrid(solid, 0, 2, us, 3, vs, 0, grid), -2);
  EXPECT_EQ(pxa_EvalFaceCurvature(solid, 0, u, v, &k1, &k2, &d1, &d2, &nn), -2);
  EXPECT_EQ(pxa_IsPointInFace(solid, 0, &at), -2);
  EXPECT_EQ(pxa_ProjFaceVector(solid, 0, &axis, &alongX, &got), -2);
  EXPECT_EQ(got.x, untouched.x);
}

TEST_P(SolidsPxaEval, BoxesAndIdentifiers) {
  const CBiId id = BiPrimitiveBlock({0.01, 0.02, 0.03}, {0.04, 0.05, 0.07});
  const int32_t solid = Add(id, "block");
  const int32_t top = FaceNear(id, {0.025, 0.035, 0.07});
  const int32_t body = Tag(solid);
  PxaBox b{};
  ASSERT_EQ(pxa_GetFaceBBox(top, &b), 0);
  // In the solid's own CS, part units.
  EXPECT_NEAR(b.minpnt.x, 0.01 / Unit(), 1e-6);
  EXPECT_NEAR(b.maxpnt.y, 0.05 / Unit(), 1e-6);
  EXPECT_NEAR(b.minpnt.z, 0.07 / Unit(), 1e-6);
  EXPECT_NEAR(b.maxpnt.z, 0.07 / Unit(), 1e-6);
  EXPECT_EQ(pxa_GetFaceBBox(0, &b), -1);
  EXPECT_EQ(pxa_GetEdgeBBox(0, &b), -1);
  const int32_t edge = Edges(id)[0];
  ASSERT_EQ(pxa_GetEdgeBBox(edge, &b), 0);
  EXPECT_LE(b.minpnt.x, b.maxpnt.x);

  // Over the facets in the operation's CS: with no operation current that is the world CS
  // (CS 1), whatever the current CS, so the top's corners in part units, unturned.
  ASSERT_EQ(GetCurOpCS(), 1);
  ASSERT_EQ(pxa_GetFaceBBoxInCS(solid, body, top, &b), 0);
  TPt3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  for (double x : {0.01, 0.04})
    for (double y : {0.02, 0.05}) {
      const TPt3d q{x / Unit(), y / Unit(), 0.07 / Unit()};
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
    }
  const double ftol = 1e-5 / Unit();  // single-precision facets
  ExpectNear(b.minpnt, lo, ftol);
  ExpectNear(b.maxpnt, hi, ftol);
  ASSERT_EQ(pxa_GetEdgeBBoxInCS(solid, body, edge, &b), 0);
  EXPECT_LE(b.minpnt.x, b.maxpnt.x + ftol);
  for (auto call : {pxa_GetFaceBBoxInCS, pxa_GetEdgeBBoxInCS}) {
    EXPECT_EQ(call(0, body, top, &b), -1);
    EXPECT_EQ(call(solid, 0, top, &b), -1);
    EXPECT_EQ(call(solid, body, 0, &b), -1);
  }

  // Identifiers.
  int32_t tag = -1;
  ASSERT_EQ(pxa_GetSolidPSID(solid, &tag), 0);
  EXPECT_EQ(tag, body);
  tag = -1;
  EXPECT_EQ(pxa_GetSolidPSID(77, &tag), -1);
  EXPECT_EQ(tag, 0);
  const uint64_t faceRef = uint64_t(reinterpret_cast<uintptr_t>(pxa_GetQVFaceRef(top)));
  EXPECT_EQ(faceRef, uint64_t(CBiEntity(UBiEntity(top)).id()));
  EXPECT_EQ(pxa_GetFacePSID(body, int64_t(faceRef)), top);
  const uint64_t edgeRef = uint64_t(reinterpret_cast<uintptr_t>(pxa_GetQVEdgeRef(edge)));
  EXPECT_EQ(pxa_GetEdgePSID(body, int64_t(edgeRef)), edge);
  EXPECT_EQ(pxa_GetEdgePSID(body, int64_t(faceRef)), 0);  // a face's reference names no edge
  EXPECT_EQ(pxa_GetFacePSID(0, int64_t(faceRef)), 0);
  EXPECT_EQ(pxa_GetQVFaceRef(0), nullptr);
  EXPECT_EQ(pxa_GetQVEdgeRef(0), nullptr);
  EXPECT_EQ(pxa_GetFaceNodeID(top), CBiEntity(UBiEntity(top)).node_id());
  EXPECT_EQ(pxa_GetEdgeNodeID(edge), CBiEntity(UBiEntity(edge)).node_id());
  EXPECT_EQ(pxa_GetFaceNodeID(0), 0);
  EXPECT_EQ(pxa_GetEdgeNodeID(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Frames, SolidsPxaEval,
                         ::testing::Values(Frame{"mm", false, false}, Frame{"inch", true, false},
                                           Frame{"mm_turned", false, true}, Frame{"inch_turned", true, true}),
                         [](const ::testing::TestParamInfo<Frame>& i) { return std::string(i.param.what); });

TEST_F(SolidsPxa, ParameterInformationAndExtraction) {
  const double r = 0.01, h = 0.03;
  const int32_t solid = Add(Revolved({{0, 0, 0}, {r, 0, 0}, {r, 0, h}, {0, 0, h}, {0, 0, 0}}), "cylinder");
  const int32_t wall = FaceNear(GetSolidBiId(solid), {0, 0, h / 2});
  int32_t isBox = -1, up = -1, vp = -1, us = -1, vs = -1;
  double period[2] = {-1, -1};
  const CBiFace f{UBiEntity(wall)};
  double wantPeriod[2];
  int wu, wv, wsu, wsv;
  const int status = f.get_param_info(wantPeriod, &wu, &wv, &wsu, &wsv);
  EXPECT_EQ(pxa_GetFaceParamInfo(wall, &isBox, period, &up, &vp, &us, &vs), status);
  EXPECT_EQ(period[0], wantPeriod[0]);
  EXPECT_EQ(period[1], wantPeriod[1]);
  EXPECT_EQ(std::vector<int32_t>({up, vp, us, vs}), std::vector<int32_t>({wu, wv, wsu, wsv}));
  // A full turn of the wall: periodic in one direction by 2 pi.
  EXPECT_NEAR(std::max(period[0], period[1]), 2 * kPi, 1e-12);
  double a, b, c, d;
  EXPECT_EQ(isBox, f.is_uv_box(&a, &b, &c, &d));
  EXPECT_EQ(pxa_GetFaceParamInfo(wall, nullptr, period, &up, &vp, &us, &vs), status);
  EXPECT_EQ(pxa_GetFaceParamInfo(0, &isBox, period, &up, &vp, &us, &vs), -1);
  EXPECT_EQ(pxa_GetFaceUVBox(0, period), -1);

  // The wall as a neutral cone of half-angle 0 and radius r, with its boundary region.
  void* surface = nullptr;
  void* region = nullptr;
  ASSERT_EQ(pxa_ExtractFaceSurface(solid, wall, &surface, &region), 0);
  ASSERT_NE(surface, nullptr);
  ASSERT_NE(region, nullptr);
  std::unique_ptr<CUiSurface> s(static_cast<CUiSurface*>(surface));
  std::unique_ptr<CPathRgn> rg(static_cast<CPathRgn*>(region));
  ASSERT_EQ(s->surface_type(), kUiCone);
  EXPECT_NEAR(static_cast<CUiCone*>(s.get())->radius, r, 1e-12);
  EXPECT_EQ(static_cast<CUiCone*>(s.get())->half_angle, 0);
  // Without its seam the wall is bounded by its two circles: one shape each.
  EXPECT_EQ(rg->shapes().size(), 2u);
  surface = region = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(pxa_ExtractFaceSurface(0, wall, &surface, &region), -1);
  EXPECT_EQ(pxa_ExtractFaceSurface(solid, 0, &surface, &region), -2);
  EXPECT_EQ(surface, reinterpret_cast<void*>(0x1));

  // A straight edge of a block as a line element between its vertices (part units, the target
  // CS), and the top circle of the cylinder as a full circle of its radius.
  void* feature = reinterpret_cast<void*>(0x1);
  const int32_t edge = Edges(GetSolidBiId(solid))[0];
  EXPECT_EQ(pxa_ExtractEdgeAsFeature(0, edge, 1, &feature), -1);
  EXPECT_EQ(pxa_ExtractEdgeAsFeature(solid, 0, 1, &feature), -2);
  EXPECT_EQ(feature, reinterpret_cast<void*>(0x1));
  const CBiId blockId = BiPrimitiveBlock({0, 0, 0}, {0.04, 0.03, 0.02});
  const int32_t block = Add(blockId, "block");
  for (int32_t e : Edges(blockId)) {
    const CBiEdge be{UBiEntity(e)};
    ASSERT_EQ(be.n_vertices(), 2);
    const CBiPoint a = be.vertex_n(0).point(), b = be.vertex_n(1).point();
    ASSERT_EQ(pxa_ExtractEdgeAsFeature(block, e, 1, &feature), 0);
    API_Feature* f = static_cast<API_Feature*>(feature);
    const int32_t type = f->feat.type;  // a packed field: read it out first
    EXPECT_EQ(type, kFeatLine);
    const TPt3d p0 = f->feat.point_at(0), p1 = f->feat.point_at(1);
    // The element runs between the vertices (mm), one way or the other.
    const double same = std::hypot(std::hypot(p0.x - a.x * 1000, p0.y - a.y * 1000), p0.z - a.z * 1000) +
                        std::hypot(std::hypot(p1.x - b.x * 1000, p1.y - b.y * 1000), p1.z - b.z * 1000);
    const double other = std::hypot(std::hypot(p0.x - b.x * 1000, p0.y - b.y * 1000), p0.z - b.z * 1000) +
                         std::hypot(std::hypot(p1.x - a.x * 1000, p1.y - a.y * 1000), p1.z - a.z * 1000);
    EXPECT_LT(std::min(same, other), 1e-6);
    EXPECT_EQ(qv_DeleteFeat(f), 0);
  }
  int32_t circle = 0;
  for (int32_t e : Edges(GetSolidBiId(solid))) {
    const CBiBBox bb = CBiEdge(UBiEntity(e)).precise_bbox();
    if (std::fabs(bb.minpnt.z - h) < 1e-7 && bb.maxpnt.x - bb.minpnt.x > 1.9 * r) circle = e;
  }
  ASSERT_NE(circle, 0);
  ASSERT_EQ(pxa_ExtractEdgeAsFeature(solid, circle, 1, &feature), 0);
  double length = 0;
  ASSERT_EQ(qv_GetFeatLength(static_cast<API_Feature*>(feature), &length), 0);
  EXPECT_NEAR(length, 2 * kPi * r * 1000, 1e-6);
  for (double t : {0.0, 0.3, 0.7}) {
    const TPt3d p = static_cast<API_Feature*>(feature)->feat.point_at(t);
    EXPECT_NEAR(std::hypot(p.x, p.y), r * 1000, 1e-6);
    EXPECT_NEAR(p.z, h * 1000, 1e-6);
  }
  EXPECT_EQ(qv_DeleteFeat(static_cast<API_Feature*>(feature)), 0);
}

TEST_F(SolidsPxa, AFacetBodyHasNoFacesToCountAndItsBoxGrowsOverEveryFace) {
  bi::InstallTestKit();
  ASSERT_EQ(BiLibraryInit(), 0);
  ASSERT_EQ(BiDatabaseNew(), 0);
  bi::SetTestKitFacetBlocks(true);
  const CBiId id = BiPrimitiveBlock({0, 0, 0}, {0.01, 0.02, 0.03});
  bi::SetTestKitFacetBlocks(false);
  const int32_t solid = Add(id, "facets");
  const int32_t body = Tag(solid);
  ASSERT_TRUE(CBiBody(id).is_facet_body());
  EXPECT_EQ(pxa_GetBodyFaceCount(body), 0);
  EXPECT_EQ(pxa_GetBodyEdgeCount(body), 0);
  const std::vector<int32_t> faces = Faces(id);
  ASSERT_FALSE(faces.empty());
  PxaBox b{};
  // Any face tag: the whole body's facets count.
  ASSERT_EQ(pxa_GetFaceBBoxInCS(solid, body, faces[0], &b), 0);
  EXPECT_NEAR(b.minpnt.x, 0, 1e-4);
  EXPECT_NEAR(b.maxpnt.y, 20, 1e-4);
  EXPECT_NEAR(b.maxpnt.z, 30, 1e-4);
}

TEST_F(SolidsPxa, AnEntityWithoutFacetsGivesTheEmptyBox) {
  const int32_t solid = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  // A face tag that names no face of any body: nothing to tessellate.
  PxaBox b{};
  ASSERT_EQ(pxa_GetFaceBBoxInCS(solid, Tag(solid), 0x7ffffff0, &b), 0);
  EXPECT_EQ(b.minpnt.x, 3.4e38);
  EXPECT_EQ(b.minpnt.z, 3.4e38);
  EXPECT_EQ(b.maxpnt.y, -3.4e38);
  EXPECT_EQ(b.maxpnt.z, -3.4e38);
}

}  // namespace
