// Mill holder outlines with the back-end above them, applied to tools through our module over a
// small database the test writes; the front part handed to plug-ins; the rest of the bridge.
#include "tools/holders/holder_outlines.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pathdata/store/path_reader.h"
#include "platform/cursors.h"
#include "tools/catalogue/insert_catalogue.h"
#include "tools/holders/holder_database.h"
#include "tools/keys/tool_info.h"
#include "tools/shapes/tool_shape_paths.h"
#include "tools/tests/tool_test_support.h"

using namespace tooltest;

namespace {

// The holder of the outline's worked example (millimetres), one with no height at all, and a
// back-end of kind 8 whose first diameter is 44.45 and first length 10.
const char* kOutlineDb =
    "KVHOLDERDB 1\n"
    "mill 100 0 3 16 mm 40 40 63 0 0 50 10 20 0 0 ER25\n"
    "mill 101 0 3 16 mm 40 40 0 0 0 0 0 0 0 0 flat\n"
    "backend 8 mm 44.45 0 0 0 0 10 0 0 0 0 0 0 0 0\n"
    "lathe 1002 0 0 11 1.25 0 0 0 0 8 0 0 0 1 0.5 0 0 0 1 12 0 LH-2\n"
    "lathe 1003 0 0 11 1.25 0 0 0 0 9 0 0 0 1 0.5 0 0 0 1 13 0 LH-3\n"
    "insert 200 0 0 0 0 0 0 0 0 0 0 0 0 0.5 0 0.5 0.03 0.1875 0\n"
    "insert 200 4 0 0 0 0 0 0 0 0 0 0 0 0.375 0 0.375 0.0156 0.125 0\n";

struct P {
  double x, y;
};

// The corners a chain of lines passes through, its first start first.
std::vector<P> Corners(CPath& path) {
  std::vector<P> out;
  CPathReader r(&path);
  CFeature f;
  for (r.reset(); !r.at_end(); r.next()) {
    r.current(f);
    EXPECT_EQ(int32_t(f.type), int32_t(kFeatLine));
    if (out.empty()) out.push_back({f.start().x, f.start().y});
    EXPECT_NEAR(f.start().x, out.back().x, 1e-9) << "the lines do not join";
    EXPECT_NEAR(f.start().y, out.back().y, 1e-9);
    out.push_back({f.end().x, f.end().y});
  }
  return out;
}

void ExpectCorners(CPath& path, const std::vector<P>& want, const char* what) {
  const std::vector<P> got = Corners(path);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " corner " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " corner " << i;
  }
}

const std::vector<P> kHolderAlone = {{0, 0}, {20, 0}, {20, 50}, {31.5, 60}, {31.5, 80}, {0, 80}};
const std::vector<P> kWithBackend = {{0, 0},     {20, 0},       {20, 50},      {31.5, 60},
                                     {31.5, 80}, {22.225, 80},  {22.225, 90},  {0, 90}};

// Turret group 2 has no back-end (kind 25); every other group has kind 8.
int32_t Backend(int32_t tg) { return tg == 2 ? 25 : 8; }

class HolderOutlineTest : public HolderDbTest {
 protected:
  void SetUp() override {
    HolderDbTest::SetUp();
    SetPart(true, false);
    InitBackendGaugeOffsets();
    OpenHolderDb("kv_holderout", kOutlineDb);
    MachineDefHooks machine;
    machine.tgExists = [](int32_t) { return true; };
    machine.tgBackend = &Backend;
    SetMachineDefHooks(machine);
    alerts0_ = HolderDBAlertCount();
  }
  void TearDown() override {
    SetMachineDefHooks(MachineDefHooks{});
    SetToolDialogHost(nullptr);
    HolderDbTest::TearDown();
  }
  // A metric end mill at n on a database holder.
  FlatEndMill* Mill(int32_t n, int32_t tg, double holderId, qv_teToolUnits units = kToolMM) {
    FlatEndMill* t = Place<FlatEndMill>(n);
    t->SetUnits(units);
    t->SetTG(tg);
    t->SetHolderType(0);
    t->SetHolderID(holderId);
    return t;
  }
  tlHolder Record(int32_t id) {
    tlHolder h;
    EXPECT_EQ(GetDBMillHolder(id, &h, false), 0);
    return h;
  }
  int32_t alerts0_ = 0;
};

TEST_F(HolderOutlineTest, TheOutlineRunsUpTheHolderAndOnUpTheBackEnd) {
  ASSERT_TRUE(IsHolderDBReady());
  Mill(1, 1, 100);
  Mill(2, 2, 100);
  const tlHolder h = Record(100);
  struct Case {
    int32_t tool;
    bool holderOnly;
    const std::vector<P>* want;
    const char* what;
  };
  const Case cases[] = {
      {1, false, &kWithBackend, "back-end 8"},
      {1, true, &kHolderAlone, "holder only"},
      {2, false, &kHolderAlone, "no back-end (kind 25)"},
      {0, false, &kWithBackend, "no tool: the current one's group (none: kind 8)"},
  };
  for (const Case& c : cases) {
    CPath path;
    BuildMillHolderOutline(path, h, c.holderOnly, c.tool);
    ExpectCorners(path, *c.want, c.what);
    path.close();
  }
  // The back-end alone starts at its own foot, off the axis, and ends on it.
  CPath backend;
  BuildBackendOutline(8, backend, 1);
  ExpectCorners(backend, {{22.225, 0}, {22.225, 10}, {0, 10}}, "back-end alone");
  backend.close();
  // An inch tool reads its back-end in inches; the outline comes back in the part's units.
  Mill(3, 1, 100, kToolInch);
  CPath inch;
  BuildBackendOutline(8, inch, 3);
  ExpectCorners(inch, {{22.225, 0}, {22.225, 10}, {0, 10}}, "inch tool");
  inch.close();
  CPath none;
  BuildBackendOutline(25, none, 1);
  EXPECT_FALSE(none.is_open() && none.count() > 0);
  none.close();
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

TEST_F(HolderOutlineTest, ApplyingAHolderStoresItsOutlineAndTheOffsetOfTheToolsOwnBackEnd) {
  ASSERT_TRUE(IsHolderDBReady());
  FlatEndMill* metric = Mill(1, 1, 100);
  FlatEndMill* inch = Mill(2, 1, 100, kToolInch);
  // Group 2 has no back-end, while the group of the current tool (none: group 0) has kind 8.
  FlatEndMill* bare = Mill(3, 2, 100);
  struct Case {
    int32_t tool;
    FlatEndMill* t;
    const std::vector<P>* want;
    double offset;  // part units (mm)
  };
  const Case cases[] = {
      {1, metric, &kWithBackend, 80 + 0.752 * 25.4},
      {2, inch, &kWithBackend, 80 + 0.752 * 25.4},
      {3, bare, &kHolderAlone, 80},
  };
  for (const Case& c : cases) {
    Notices().clear();
    UpdateToolHolderOutline(c.tool);
    CPath stored;
    ASSERT_TRUE(LoadToolHolderPath(stored, c.tool)) << c.tool;
    ExpectCorners(stored, *c.want, "stored outline");
    stored.close();
    EXPECT_NEAR(c.t->GetCustomHolderOffset(false), c.offset, 1e-9) << c.tool;
    // The stored outline is announced last (the offset's change is announced before it).
    ASSERT_FALSE(Notices().empty());
    EXPECT_EQ(Notices().back(), Event7(c.tool)) << c.tool;
  }

  // Nothing for a holder that is no database holder, one the database lacks, or a record with
  // a negative id.
  FlatEndMill* other = Mill(4, 1, 100);
  other->SetHolderType(2);
  Mill(5, 1, 999);
  for (int32_t n : {4, 5, 6}) {
    UpdateToolHolderOutline(n);
    EXPECT_FALSE(HasLatheToolShapePath(n)) << n;
  }
  tlHolder none = Record(100);
  none.id = -1;
  Mill(7, 1, 100);
  ApplyMillHolderToTool(none, 7);
  EXPECT_FALSE(HasLatheToolShapePath(7));
  // No current tool: nothing to apply to.
  ApplyMillHolderToCurTool(Record(100));
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

TEST_F(HolderOutlineTest, TheFrontPathIsTheOutlineWithoutItsBackEndAndTrailingFlats) {
  ASSERT_TRUE(IsHolderDBReady());
  Mill(1, 1, 100);
  Mill(2, 2, 100);
  Mill(3, 2, 101);  // no height: every line of its outline is horizontal
  const std::vector<P> front = {{0, 0}, {20, 0}, {20, 50}, {31.5, 60}, {31.5, 80}};
  for (int32_t n : {1, 2}) {
    CPath out;
    ASSERT_TRUE(GetMTlHolderFrontPath(n, out)) << n;
    ExpectCorners(out, front, n == 1 ? "back-end 8" : "kind 25");
    out.close();
  }
  CPath flat;
  EXPECT_FALSE(GetMTlHolderFrontPath(3, flat));
  EXPECT_FALSE(flat.is_open() && flat.count() > 0);
  flat.close();

  // Refusals leave the output as it was: no mill tool, no database holder, no database.
  CPath kept;
  ASSERT_TRUE(kept.open(2, -1));
  kept.append(MakeLineFeature({0, 0, 0}, {1, 1, 0}));
  Place<Diamond80>(4);
  EXPECT_FALSE(GetMTlHolderFrontPath(4, kept));
  EXPECT_FALSE(GetMTlHolderFrontPath(9, kept));
  FlatEndMill* custom = Mill(5, 1, 100);
  custom->SetHolderType(2);
  EXPECT_FALSE(GetMTlHolderFrontPath(5, kept));
  EXPECT_FALSE(HasLatheToolShapePath(5));
  CloseHolderDatabase(GetHolderDatabase());
  EXPECT_FALSE(GetMTlHolderFrontPath(1, kept));
  EXPECT_EQ(kept.count(), 1);
  kept.close();
}

// The tool dialog's choice reaches the tool only while the dialog says it is open.
int32_t gIsOpenAsked = 0;
int32_t gRefreshes = 0;
intptr_t OpenDialog(int32_t message, intptr_t, void*) {
  if (message == kToolDlgIsOpen) ++gIsOpenAsked;
  if (message == kToolDlgNotice) ++gRefreshes;
  return message == kToolDlgIsOpen ? 1 : 0;
}

TEST_F(HolderOutlineTest, AChoiceIsHeardOnlyWhileTheToolDialogIsOpen) {
  ASSERT_TRUE(IsHolderDBReady());
  gIsOpenAsked = gRefreshes = 0;
  // Closed: the index is stored and nothing else happens.
  SetCurHolderIndex(0, false);
  EXPECT_EQ(GetCurHolderIndex(), 0);
  SetToolDialogHost(&OpenDialog);
  ASSERT_EQ(LoadDBMillHolders(0, 12, 12, false), 2);  // selects again: the dialog is asked
  EXPECT_EQ(gIsOpenAsked, 1);
  // No tool is current: neither a reload nor an outline, and no refresh.
  OnHolderSelected(0, true);
  OnHolderSelected(1, false);
  EXPECT_EQ(gIsOpenAsked, 3);
  EXPECT_EQ(gRefreshes, 0);
  EXPECT_EQ(GetRegisteredHolderCount(false), 2);
}

TEST_F(HolderOutlineTest, TheLatheListAndTheInsertRecordsAreReadThroughTheBridge) {
  ASSERT_TRUE(IsHolderDBReady());
  tLTHolder h;
  tLTHolderPoly poly;
  CTlHolder::instance().clear_lholders();
  EXPECT_EQ(RetrieveLatheHolder(0, &h, &poly), -1);
  ASSERT_EQ(LoadDBLatheHolders(0, 0, 11, 1.25, 0, 1e-6), 2);
  EXPECT_EQ(RetrieveLatheHolder(1, &h, nullptr), 0);
  EXPECT_EQ(h.id, 1003.0);
  EXPECT_EQ(RetrieveLatheHolder(2, &h, &poly), -1);
  EXPECT_EQ(FindLatheHolderMatch(1003, &h, &poly), 1);
  EXPECT_EQ(FindLatheHolderMatch(0, &h, &poly), -1);
  EXPECT_EQ(FindLatheHolderMatch(-2, &h, &poly), -1);
  EXPECT_EQ(FindLatheHolderMatch(77, &h, &poly), -1);

  ASSERT_EQ(LoadLatheInsertRecs(200), 2);
  EXPECT_EQ(CountInsertRecs(), 2);
  double first = 0, last = 0;
  GetInsertIdRange(&first, &last);
  EXPECT_EQ(first, 0.0);
  EXPECT_EQ(last, 4.0);
  QVTools::trInsertRecord r;
  EXPECT_EQ(GetNextInsertRec(&r), 0);
  EXPECT_EQ(GetNextInsertRec(&r), 4);
  EXPECT_EQ(GetNextInsertRec(&r), -1);
  EXPECT_EQ(GetInsertIdOfRec(&r), 4.0);
  ResetInsertRecs();
  EXPECT_EQ(GetNextInsertRec(&r), 0);
  ASSERT_EQ(RetrieveInsertRec(4, &r), 0);
  EXPECT_EQ(r.size, 0.375);
  EXPECT_EQ(RetrieveInsertRec(5, &r), -1);

  // No current tool: turret group 0's back-end.
  EXPECT_EQ(GetCurToolBackend(), 8);
}

TEST(DelayedBusyCursor, TheCursorIsTakenOnlyPastTheDeadlineAndPutBackOnlyThen) {
  InitCursor();
  SetCursor(*GetCursor(crossCursor));
  Cursor cross;
  ZMKXGetCurrentCursor(&cross);
  {
    DelayedBusyCursor busy;  // two seconds from now
    busy.Step();
    EXPECT_FALSE(busy.Started());
    SetCursor(*GetCursor(iBeamCursor));
    busy.Finish();
    Cursor now;
    ZMKXGetCurrentCursor(&now);
    EXPECT_NE(std::memcmp(&now, &cross, sizeof now), 0) << "put back without being taken";
  }
  SetCursor(*GetCursor(crossCursor));
  DelayedBusyCursor busy(0);
  busy.Step();
  ASSERT_TRUE(busy.Started());
  busy.Step();
  SetCursor(*GetCursor(watchCursor));
  busy.Finish();
  Cursor now;
  ZMKXGetCurrentCursor(&now);
  EXPECT_EQ(std::memcmp(&now, &cross, sizeof now), 0);
  EXPECT_FALSE(busy.Started());
  InitCursor();
}

}  // namespace
