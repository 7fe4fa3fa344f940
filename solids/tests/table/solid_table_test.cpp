// The solid table: stored record layout, the slot discipline, record swaps and searches, the
// geometry layer reaching real solids, damaged blocks, and the part flows around it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/undo/solid_undo_states.h"
#include "document/undo/undo_manager.h"
#include "pathdata/extents/geo_extents.h"
#include "document/undo_registry.h"
#include "geometry/attr_lists.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_access.h"
#include "geometry/geo_events.h"
#include "geometry/georef.h"
#include "geometry/joins.h"
#include "platform/os.h"
#include "solids/tests/table/table_fixture.h"

namespace solidtest {
namespace {

using parttest::ReadBytes;

uint64_t LE(const std::vector<uint8_t>& b, size_t at, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= uint64_t(b[at + size_t(i)]) << (8 * i);
  return v;
}

TEST(SolidRecords, FieldsStandAtTheirStoredOffsetsLittleEndian) {
  SolidRec r = NewSolidRec();
  r.bodyId = 0x0102030405060708ull;
  r.cs = -2;
  r.opKind = 0x11223344;
  r.scaleState[0] = 0xAB;
  r.scaleState[35] = 0xCD;
  r.attributes = 0x28;
  r.attrSet = 77;
  r.wpCs = 9;
  std::vector<uint8_t> b(kSolidRecSize);
  EncodeSolidRec(r, b.data());
  EXPECT_EQ(LE(b, 0, 4), 0u);  // status 0
  EXPECT_EQ(LE(b, 10, 8), 0x0102030405060708ull);
  EXPECT_EQ(LE(b, 18, 2), 0xFFFEu);
  EXPECT_EQ(LE(b, 28, 4), 0x11223344u);
  EXPECT_EQ(LE(b, 32, 4), 0xFFFFFFFFu);  // revision -1
  EXPECT_EQ(b[121], 0xAB);
  EXPECT_EQ(b[156], 0xCD);
  EXPECT_EQ(b[157], 0x28);
  EXPECT_EQ(LE(b, 159, 4), 77u);
  EXPECT_EQ(LE(b, 163, 2), 9u);
  std::vector<uint8_t> again(kSolidRecSize);
  EncodeSolidRec(DecodeSolidRec(b.data()), again.data());
  EXPECT_EQ(again, b);

  SolidGroupRec g[2];
  g[1].count = 0x01020304;
  g[1].lowestFree = 5;
  g[1].freeKnown = 1;
  g[1].list = 0xFFFF;  // a handle: never stored
  const std::vector<uint8_t> gb = EncodeSolidGroups(g);
  ASSERT_EQ(gb.size(), 44u);
  EXPECT_EQ(LE(gb, 22 + 1, 4), 0x01020304u);
  EXPECT_EQ(LE(gb, 22 + 5, 4), 5u);
  EXPECT_EQ(gb[22 + 9], 1);
  EXPECT_EQ(LE(gb, 22 + 10, 8), 0u);
}

// Group block and list of n solids as stored.
struct Blocks {
  std::vector<uint8_t> groups, list;
};
Blocks StoredBlocks(int32_t count, int32_t lowestFree) {
  SolidGroupRec g[2];
  g[1].count = count;
  g[1].lowestFree = lowestFree;
  std::vector<SolidRec> l(size_t(count) + 1, NewSolidRec());
  return {EncodeSolidGroups(g), EncodeSolidList(l)};
}

TEST(SolidRecords, DamagedBlocksAreRefusedAtEveryField) {
  struct Case {
    const char* what;
    Blocks b;
  };
  std::vector<Case> cases;
  const Blocks good = StoredBlocks(2, 3);
  for (size_t cut : {0u, 1u, 5u, 9u, 10u, 21u, 22u, 23u, 27u, 31u, 43u}) {
    Blocks b = good;
    b.groups.resize(cut);
    cases.push_back({"group block cut", b});
  }
  {
    Blocks b = good;
    b.groups.push_back(0);
    cases.push_back({"group block too long", b});
  }
  for (size_t cut : {0u, 1u, 164u, 165u, 2 * 165u + 10u, 2 * 165u + 163u, 3 * 165u - 1u}) {
    Blocks b = good;
    b.list.resize(cut);
    cases.push_back({"list cut", b});
  }
  {
    Blocks b = good;
    b.list.resize(4 * 165);
    cases.push_back({"list longer than its count", b});
  }
  cases.push_back({"negative count", StoredBlocks(0, 1)});
  cases.back().b.groups[22 + 4] = 0x80;
  cases.push_back({"lowestFree 0", StoredBlocks(2, 0)});
  cases.push_back({"lowestFree past count + 1", StoredBlocks(2, 4)});
  for (const Case& c : cases) {
    SolidGroupRec g[2];
    g[1].count = 99;
    std::vector<SolidRec> l(1);
    std::string why;
    EXPECT_FALSE(DecodeSolidTableBlocks(c.b.groups.data(), c.b.groups.size(), c.b.list.data(),
                                        c.b.list.size(), g, l, &why))
        << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
    EXPECT_EQ(+(g[1].count), 99) << c.what;  // outputs untouched
    EXPECT_EQ(l.size(), 1u) << c.what;
  }
  SolidGroupRec g[2];
  std::vector<SolidRec> l;
  EXPECT_TRUE(DecodeSolidTableBlocks(good.groups.data(), good.groups.size(), good.list.data(),
                                     good.list.size(), g, l, nullptr));
  EXPECT_EQ(l.size(), 3u);
  EXPECT_TRUE(DecodeSolidTableBlocks(good.groups.data(), 44, good.list.data(), 3 * 165, g, l, nullptr));
}

TEST_F(SolidTableTest, ANewPartGetsEmptyGroupBlockAndList) {
  EXPECT_TRUE(HasRes(refnums.docRefNum, FourCC("VSol"), 0));
  EXPECT_TRUE(HasRes(refnums.docRefNum, FourCC("slst"), 0));
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("VSol"), 0).size(), 44u);
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("slst"), 0).size(), 165u);
  EXPECT_EQ(SolidCount(), 0);
  EXPECT_EQ(+(GetSolidGroup(1)->lowestFree), 1);
  EXPECT_EQ(+(GetSolidGroup(1)->freeKnown), 0);
}

TEST_F(SolidTableTest, SlotsGrowByFiftyAndTheFirstFreeSlotFollowsAddsFreesAndTrims) {
  const int32_t a = AddBlock("a");
  ASSERT_EQ(a, 1);
  const SolidGroupRec& g = *GetSolidGroup(1);
  EXPECT_EQ(+(g.count), 50);
  EXPECT_EQ(+(g.lowestFree), 2);
  EXPECT_EQ(+(g.freeKnown), 1);
  const SolidRec& r = *GetSolidRecPtr(a);
  EXPECT_EQ(+(r.status), 0);
  EXPECT_EQ(+(r.type), 0);
  EXPECT_EQ(+(r.revision), -1);
  EXPECT_EQ(+(r.attrSet), -1);
  EXPECT_EQ(+(r.wpCs), -1);
  EXPECT_EQ(+(r.cs), 1);
  EXPECT_EQ(Name(a), "a");
  for (int32_t n = 2; n <= 50; ++n) EXPECT_EQ(GetSolidStatus(n), 1) << n;

  EXPECT_EQ(AddBlock("b"), 2);
  EXPECT_EQ(AddBlock("c"), 3);
  EXPECT_EQ(+(g.lowestFree), 4);
  // Slot 2 freed the way the deletion code does it: the next solid takes it, then the search
  // goes on above it.
  GetSolidRecPtr(2)->status = 1;
  GetSolidGroup(1)->lowestFree = 2;
  EXPECT_EQ(AddBlock("d"), 2);
  EXPECT_EQ(+(g.lowestFree), 4);
  EXPECT_EQ(+(g.freeKnown), 1);

  TrimSolidList();
  EXPECT_EQ(+(g.count), 3);
  EXPECT_EQ(+(g.lowestFree), 4);
  EXPECT_EQ(+(g.freeKnown), 0);
  EXPECT_EQ(GetSolidList(1)->size(), 4u);
  EXPECT_EQ(AddBlock("e"), 4);
  EXPECT_EQ(+(g.count), 53);
  EXPECT_EQ(+(g.lowestFree), 5);

  // A claimed free slot that holds a live solid is never overwritten.
  GetSolidGroup(1)->lowestFree = 1;
  GetSolidGroup(1)->freeKnown = 1;
  EXPECT_EQ(AddBlock("f"), 5);
  EXPECT_EQ(Name(1), "a");
}

TEST_F(SolidTableTest, RecordSwapsCheckBothNumbersAndMoveWholeRecords) {
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  SetSolidAttrSet(a, 11);
  SetSolidAttrSet(b, 22);
  const CBiId ida = GetSolidBiId(a), idb = GetSolidBiId(b);
  EXPECT_EQ(SwapSolidRecords(0, a), -1);
  EXPECT_EQ(SwapSolidRecords(a, SolidCount() + 1), -2);
  const std::vector<uint8_t> before = EncodeSolidList(*GetSolidList(1));
  EXPECT_EQ(SwapSolidRecords(a, a), 0);
  EXPECT_EQ(EncodeSolidList(*GetSolidList(1)), before);
  EXPECT_EQ(SwapSolidRecords(a, b), 0);
  EXPECT_EQ(GetSolidBiId(a), idb);
  EXPECT_EQ(GetSolidBiId(b), ida);
  EXPECT_EQ(GetSolidAttrSet(a), 22);
  EXPECT_EQ(GetSolidAttrSet(b), 11);
  EXPECT_EQ(Name(a), "b");  // the entry follows its body
}

TEST_F(SolidTableTest, BodyLookUpSkipsFreeSlotsAndStockPrefersTypeOne) {
  const int32_t a = AddBlock("a"), b = AddBlock("b"), c = AddBlock("c");
  const CBiId stale = GetSolidBiId(a);
  GetSolidRecPtr(a)->status = 1;  // a free slot keeps its old id
  EXPECT_EQ(BitoVuzID(stale), 0);
  EXPECT_EQ(BitoVuzID(GetSolidBiId(c)), c);
  EXPECT_EQ(BitoVuzID(CBiId(0x7777)), 0);

  SetSolidType(b, 3);
  SetSolidType(c, 1);
  EXPECT_EQ(FindStockSolid(1), c);
  std::vector<int32_t> fixtures;
  ListWpFixtureSolids(1, fixtures);
  EXPECT_EQ(fixtures, std::vector<int32_t>{b});  // type 3 that is not the stock
  SetSolidStatus(c, 3);
  EXPECT_EQ(FindStockSolid(1), b);
  EXPECT_EQ(FindStockSolid(2), 0);
  EXPECT_TRUE(IsSolidBody(b));
  EXPECT_FALSE(IsSolidBody(SolidCount() + 1));
  EXPECT_FALSE(IsFacetSolid(b));
}

int gInval = 0, gReload = 0;
TEST_F(SolidTableTest, StatusChangeReloadsHolesOnlyWhenItChangesButAlwaysInvalidatesHistory) {
  gInval = gReload = 0;
  SolidTableHooks h;
  h.invalBodyHistoryWindow = [] { ++gInval; };
  h.reloadHolesOfSolid = [](int32_t) {
    ++gReload;
    return int32_t(-1);
  };
  SetSolidTableHooks(h);
  const int32_t a = AddBlock("a");
  SetSolidStatus(a, 0);
  EXPECT_EQ(gInval, 1);
  EXPECT_EQ(gReload, 0);
  SetSolidStatus(a, 3);
  EXPECT_EQ(gInval, 2);
  EXPECT_EQ(gReload, 1);
  EXPECT_FALSE(IsSolidLive(a));
  EXPECT_FALSE(AnySolidShown());
}

TEST_F(SolidTableTest, TheGeometryLayerReachesRealSolids) {
  const int32_t a = AddBlock("a", 1);
  const GeoRef ref = MakeGeoRef(a, kGeoSolid);
  EXPECT_FALSE(IsGeoSelected(ref, false));
  SetGeoSelected(ref, true, false);
  EXPECT_TRUE(IsGeoSelected(ref, false));
  EXPECT_EQ(+(GetSolidRecPtr(a)->selected), 1);
  EXPECT_EQ(GetFirstFreeGeoSlot(kGeoSolid), 2);
  ASSERT_NE(AddSolidAttList(a), nullptr);
  EXPECT_GE(GetSolidAttrSet(a), 0);
  EXPECT_EQ(GetSolidAttList(a), AddSolidAttList(a));
  EXPECT_TRUE(DeleteSolidAttList(a));
  EXPECT_EQ(GetSolidAttrSet(a), -1);
  // Entity creation's entry point takes the stored record image.
  uint8_t entry[kSolidEntrySize];
  SolidRec r;
  r.bodyId = uint64_t(BiPrimitiveSphere({0, 0, 0}, 0.01));
  r.cs = 1;
  EncodeSolidRec(r, entry);
  const int32_t s = ::AddSolidToList(entry, "ball");
  EXPECT_EQ(s, 2);
  EXPECT_EQ(AddNamedSolidToList(s, entry), 3);
  EXPECT_EQ(Name(3), "ball");
  MarkGeoDeleted(MakeGeoRef(s, kGeoSolid));
  EXPECT_EQ(GetSolidStatus(s), 3);
  EXPECT_EQ(GetPartDocHooks().liveSolidCount(), 2);

  // CS, second CS, body bag flag and operand references.
  SetGeoCS(ref, 3);
  EXPECT_EQ(GetSolidCS(a), 3);
  EXPECT_EQ(GetGeoCS(ref), 3);
  EXPECT_EQ(GetCSServiceHooks().solidSecondCS(1, a), -1);
  GetSolidRecPtr(a)->wpCs = 2;
  EXPECT_EQ(GetCSServiceHooks().solidSecondCS(1, a), 2);
  EXPECT_FALSE(GetShrinkWrapHooks().solidStashed(a));
  GetSolidRecPtr(a)->stashed = 1;
  EXPECT_TRUE(GetShrinkWrapHooks().solidStashed(a));
  GetSolidRecPtr(3)->opKind = 9;  // a round keeps its operand
  GetSolidRecPtr(3)->source = a;
  GetSolidRecPtr(2)->source = a;
  GetSolidRecPtr(2)->status = 1;  // a free slot is not rewritten
  EXPECT_TRUE(GetSolidUndoHooks().replaceSolidRefs(a, 9));
  EXPECT_EQ(+(GetSolidRecPtr(3)->source), 9);
  EXPECT_EQ(+(GetSolidRecPtr(2)->source), a);
  EXPECT_FALSE(GetSolidUndoHooks().replaceSolidRefs(a, 9));
}

TEST_F(SolidTableTest, UndoOfAnAddedSolidTakesItAwayAndRedoBringsItBackWithItsName) {
  ResetUndoManager();
  RegisterUndoStateFactories();
  AddBlock("first");
  PushUndoState(10);
  const int32_t s = AddBlock("second");
  ASSERT_EQ(s, 2);
  UndoLastStep();
  EXPECT_EQ(GetSolidStatus(s), 1);
  EXPECT_EQ(LiveSolidCount(), 1);
  EXPECT_EQ(FindSolidInfo(CBiId(GetSolidList(1)->at(1).bodyId)), 0);
  RedoNextStep();
  EXPECT_EQ(GetSolidStatus(s), 0);
  EXPECT_EQ(Name(s), "second");
  EXPECT_EQ(+(GetSolidGroup(1)->lowestFree), 3);
  CommitUndoStates();
  ResetUndoManager();
}

std::vector<std::string> gEvents;
template <int E>
void NoteEvent(void* arg) {
  gEvents.push_back(std::to_string(E) + ":" + std::to_string(*static_cast<int32_t*>(arg)) + ":" +
                    std::to_string(uint64_t(GetSolidBiId(*static_cast<int32_t*>(arg)))));
}

TEST_F(SolidTableTest, SolidEventsAnnounceTheAddedSolidAndTheBodyChange) {
  gEvents.clear();
  SetSolidCallback(0, NoteEvent<0>);
  SetSolidCallback(2, NoteEvent<2>);
  SetSolidCallback(3, NoteEvent<3>);
  const int32_t s = AddBlock("a");
  const uint64_t first = uint64_t(GetSolidBiId(s));
  const CBiId second = BiPrimitiveSphere({0, 0, 0}, 0.01);
  SetSolidBiId(s, second);
  ClearAllGeomCallbacks();
  const std::string n = std::to_string(s);
  // Event 2 still sees the old body, event 3 the new one.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"0:" + n + ":" + std::to_string(first),
                                               "2:" + n + ":" + std::to_string(first),
                                               "3:" + n + ":" + std::to_string(uint64_t(second))}));
}

// ---- Through the part flows ---------------------------------------------------------------


TEST_F(SolidTableTest, TwoSolidsComeBackAfterSaveCloseAndOpen) {
  const int32_t a = AddBlock("block"), b = AddBlock("other", 1, 0.01);
  SetSolidComment(a, "first comment");
  SetSolidType(b, 2);
  uint8_t op[] = {1, 2, 3};
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand(op, &h, 3), noErr);
  AppendSolidOpData(b, h, false, true);
  DisposeHandle(h);
  const std::vector<uint8_t> list = EncodeSolidList(*GetSolidList(1));
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_FALSE(SolidTableLoaded());
  // The modeller keeps its database across the close until the part database comes with it.
  ASSERT_TRUE(Open("solids.ekvx"));
  ASSERT_TRUE(SolidTableLoaded());
  EXPECT_EQ(EncodeSolidList(*GetSolidList(1)), list);
  EXPECT_EQ(Name(a), "block");
  EXPECT_EQ(Name(b), "other");
  char buf[256];
  EXPECT_STREQ(GetSolidComment(a, buf), "first comment");
  EXPECT_EQ(SolidTypeOf(b), 2);
  int32_t cursor = 0;
  Handle back = ReadSolidOpData(b, &cursor, true);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(GetHandleSize(back), 3);
  EXPECT_EQ((*back)[2], 3);
  DisposeHandle(back);
}

TEST_F(SolidTableTest, ASolidAddedAndClosedUnsavedLeavesTheFileAsItWas) {
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  const auto file = ReadBytes(Path("solids.ekvx"));
  AddBlock("not kept");
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(ReadBytes(Path("solids.ekvx")), file);
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(SolidCount(), 0);
}

TEST_F(SolidTableTest, WithoutTheModellerAPartShowsNoSolidsAlertsOnceAndKeepsItsResources) {
  AddBlock("a");
  AddBlock("b");
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  const auto file = ReadBytes(Path("solids.ekvx"));
  BiFreeLibrary();
  OSKClearMessageBoxLog();
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(SolidCount(), 0);
  EXPECT_EQ(LiveSolidCount(), 0);
  EXPECT_EQ(OSKMessageBoxLog().size(), 1u);
  const std::vector<uint8_t> groups = ResBytes(refnums.docRefNum, FourCC("VSol"), 0);
  ASSERT_EQ(groups.size(), 44u);
  EXPECT_EQ(LE(groups, 22 + 1, 4), 50u);
  EXPECT_EQ(ResBytes(refnums.docRefNum, FourCC("slst"), 0).size(), 51u * 165u);
  ASSERT_TRUE(ClosePart(true, false));
  EXPECT_EQ(ReadBytes(Path("solids.ekvx")), file);
  StartModeller();
}

TEST_F(SolidTableTest, APartWithACutSolidListIsRefusedAndItsFileUnchanged) {
  AddBlock("a");
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  // The list loses its last byte.
  std::vector<uint8_t> list = ResBytes(refnums.docRefNum, FourCC("slst"), 0);
  list.pop_back();
  DeleteResFromFile(refnums.docRefNum, FourCC("slst"), 0, false);
  AddRes(refnums.docRefNum, FourCC("slst"), 0, list);
  SetPartChanged(true);
  // Saved as it is: the table writes only what changed, and nothing did.
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  ASSERT_TRUE(ClosePart(true, false));
  const auto file = ReadBytes(Path("solids.ekvx"));
  OSKClearMessageBoxLog();
  EXPECT_FALSE(Open("solids.ekvx"));
  EXPECT_FALSE(rPart.open);
  EXPECT_FALSE(SolidTableLoaded());
  EXPECT_TRUE(AnyAlertContains("solid records of this part are damaged"));
  EXPECT_TRUE(AnyAlertContains("solid list"));
  EXPECT_EQ(ReadBytes(Path("solids.ekvx")), file);
}

}  // namespace
}  // namespace solidtest
