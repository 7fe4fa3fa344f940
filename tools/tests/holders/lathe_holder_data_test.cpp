// A lathe tool's database holder through our module over a small database the test writes: the
// kept records, the data in the part's units, the reference offset, the outline cut to the
// rendered length, the description and the list look-ups.
#include "tools/holders/lathe_holder_data.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pathdata/store/path_reader.h"
#include "tools/holders/holder_database.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/tests/tool_test_support.h"

using namespace tooltest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Holder 1001: gauge tip radius 0.03, F 1.25, insert angle 3, length 6, first and second lengths
// 5 and 1, reference angle 10, shank 1, a rectangle 6 by 1. 1004: a triangle (no edge along
// either axis). 1005: a stepped bar, its step at x 1.25.
const char* kLatheDb =
    "KVHOLDERDB 1\n"
    "lathe 1001 0 0 7,11 1 0 0.03 1.25 3 6 5 1 10 -1 0.75 1 55 1 0 11 4 "
    "0 0 0 6 0 0 6 1 0 0 1 0 LH-1\n"
    "lathe 1002 0 0 7,11 1 0 0 0 0 8 0 0 0 1 0.5 0 0 0 1 12 0 LH-2\n"
    "lathe 1004 1 0 7 1 0 0 0 0 6 0 0 0 1 0.5 0 0 0 0 0 3 0 0 0 6 0.5 0 0 1 0 TRI\n"
    "lathe 1005 1 0 7 1 0 0 0 0 6 0 0 0 1 0.5 0 0 0 0 0 6 "
    "0 0 0 6 0 0 6 1 0 1.25 1 0 1.25 1.5 0 0 1.5 0 STEP\n";

class LatheHolderDataTest : public HolderDbTest {
 protected:
  void SetUp() override {
    HolderDbTest::SetUp();
    OpenHolderDb("kv_latheholder", kLatheDb);
    MachineDefHooks machine;
    machine.tg1ShankSize = [] { return 0.0254; };
    SetMachineDefHooks(machine);
    alerts0_ = HolderDBAlertCount();
  }
  void TearDown() override {
    SetMachineDefHooks(MachineDefHooks{});
    HolderDbTest::TearDown();
  }
  template <typename T>
  T* OnHolder(int32_t n, int32_t holderType, double id) {
    T* t = Place<T>(n);
    t->SetHolderType(holderType);
    t->SetHolderID(id);
    return t;
  }
  int32_t alerts0_ = 0;
};

TEST_F(LatheHolderDataTest, AHolderIsAskedForOnceAndItsDataComeInThePartsUnits) {
  ASSERT_TRUE(IsHolderDBReady());
  LatheHolderData d;
  LatheHolderOutline outline;
  ASSERT_EQ(LookupLatheHolder(1001, &d, &outline), 1);
  EXPECT_EQ(LookupLatheHolder(1001, &d, nullptr), 1);
  EXPECT_EQ(LatheHolderLookupCount(), 1);
  EXPECT_EQ(d.code, 1001);
  EXPECT_EQ(d.flagA, 1);
  EXPECT_EQ(d.flagB, 0);
  EXPECT_EQ(d.firstLength, 5.0);
  EXPECT_EQ(d.secondLength, 1.0);
  EXPECT_EQ(d.refAngle, 10.0);
  EXPECT_EQ(d.thirdLength, 6.0);
  EXPECT_EQ(d.name, "LH-1");
  ASSERT_EQ(outline.count, 4);
  EXPECT_EQ(outline.points[2][0], 6.0);
  EXPECT_EQ(outline.points[2][1], 1.0);
  // A holder the database lacks is not kept: asked again.
  EXPECT_EQ(LookupLatheHolder(77, &d, nullptr), 0);
  EXPECT_EQ(LookupLatheHolder(77, &d, nullptr), 0);
  EXPECT_EQ(LatheHolderLookupCount(), 3);

  Diamond80* tool = OnHolder<Diamond80>(1, 1, 1001);
  Diamond80* own = OnHolder<Diamond80>(2, 2, 1001);  // its own holder data: none from here
  OnHolder<tooltest::Groove>(3, 2, 0);
  OnHolder<Diamond80>(4, 0, 1002);
  struct Case {
    bool inches;
    double k;
  };
  for (const Case c : {Case{true, 1}, Case{false, 25.4}}) {
    SetPart(true, c.inches);
    EXPECT_DOUBLE_EQ(GetToolHolderShankSize(1), 1 * c.k);
    EXPECT_DOUBLE_EQ(GetToolHolderFDim(1), 1.25 * c.k);
    EXPECT_DOUBLE_EQ(GetToolHolderFirstLength(1), 5 * c.k);
    EXPECT_DOUBLE_EQ(GetToolHolderSecondLength(1), 1 * c.k);
    EXPECT_DOUBLE_EQ(GetToolHolderThirdLength(1), 6 * c.k);
    EXPECT_DOUBLE_EQ(GetToolHolderGageTipRad(1), 0.03 * c.k);
    EXPECT_EQ(GetToolHolderShankSize(2), 0.0);
    EXPECT_EQ(GetToolHolderThirdLength(9), 0.0);
  }
  EXPECT_EQ(GetToolHolderRefAngle(1), 10.0);
  own->SetInsertAngle(33);
  EXPECT_EQ(GetToolHolderRefAngle(2), 33.0);
  // The neutral flag: a database holder's flag B, else grooving and cut-off tools.
  EXPECT_FALSE(ToolHasHolderFlag(1));
  EXPECT_TRUE(ToolHasHolderFlag(4));
  EXPECT_FALSE(ToolHasHolderFlag(2));
  EXPECT_TRUE(ToolHasHolderFlag(3));
  (void)tool;
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

// The reference offset by kind. The sharp corner of a tip with half-angle a and radius r lies
// r / sin(a) from its arc's centre, so without a gauge radius the offset is that distance back
// along the insert angle (less 90 when the end angle is negative).
TEST_F(LatheHolderDataTest, TheReferenceOffsetOfEachKindOfTool) {
  auto* round = OnHolder<QVTools::QV_ProfileVNLT>(1, 2, 0);  // kind 14, a round insert
  round->SetTipRad(0.1);
  round->SetSize(0.2);
  auto* thread = OnHolder<QVTools::QV_ThreadNLT>(2, 2, 0);  // kind 12
  thread->SetWidth(0.25);
  thread->SetTipOffset(0.05);
  auto* groove = OnHolder<QVTools::QV_GrooveLT>(3, 2, 0);  // kind 10
  groove->SetTipRad(0.02);
  OnHolder<LatheForm>(4, 2, 0);  // kind 15
  const double r = 0.0156, s = std::sin(40 * kPi / 180);
  struct Case {
    double insertAngle;  // a diamond of half-angle 40 and tip radius r
    double along;        // degrees
  };
  const Case diamonds[] = {{45, 45}, {30, 30}, {120, 30}};
  int32_t n = 5;
  for (const Case& c : diamonds) {
    Diamond80* d = OnHolder<Diamond80>(n++, 2, 0);
    d->SetTipRad(r);
    d->SetInsertAngle(c.insertAngle);
  }
  struct Want {
    int32_t tool;
    double x, y;
  };
  const double u = r / s;
  const Want wants[] = {
      {1, -0.1, -0.1},
      {2, 0, -(0.25 - 0.05)},
      {3, -0.02, -0.02},
      {4, 0, 0},
      {5, -u * std::cos(45 * kPi / 180), -u * std::sin(45 * kPi / 180)},
      {6, -u * std::cos(30 * kPi / 180), -u * std::sin(30 * kPi / 180)},
      {7, -u * std::cos(30 * kPi / 180), -u * std::sin(30 * kPi / 180)},
  };
  for (const Want& w : wants) {
    const TPt3d off = GetToolRefOffset(w.tool);
    EXPECT_NEAR(off.x, w.x, 1e-12) << w.tool;
    EXPECT_NEAR(off.y, w.y, 1e-12) << w.tool;
    EXPECT_EQ(off.z, 0.0);
  }
  // A profile insert that is not round is laid off like the diamonds.
  round->SetSize(0.5);
  EXPECT_GT(std::fabs(GetToolRefOffset(1).x + 0.1), 1e-6);

  // A tip without a half-angle on a holder with a gauge radius: no infinite offset, the start
  // point (t, t) itself.
  ASSERT_TRUE(IsHolderDBReady());
  Diamond80* sharp = OnHolder<Diamond80>(9, 0, 1001);
  sharp->tipHalf = 0;
  sharp->SetTipRad(r);
  const TPt3d off = GetToolRefOffset(9);
  ASSERT_TRUE(std::isfinite(off.x) && std::isfinite(off.y));
  EXPECT_NEAR(off.x, -0.03, 1e-12);
  EXPECT_NEAR(off.y, -0.03, 1e-12);
  // The holder matrix: inches to the part's units, then the offset.
  SetPart(true, false);
  trMatrix m;
  GetHolderMatrix(9, m);
  TPt3d p{1, 0, 0};
  TransformPos(p, m);
  EXPECT_NEAR(p.x, 25.4 - 0.03 * 25.4, 1e-9);
  EXPECT_NEAR(p.y, -0.03 * 25.4, 1e-9);
}

TEST_F(LatheHolderDataTest, TheOutlineIsCutAtTheRenderedLengthOrJustPastItsLastStep) {
  ASSERT_TRUE(IsHolderDBReady());
  struct Case {
    double id;
    double rendered;  // inches
    bool inches;
    std::vector<std::pair<double, double>> want;  // part units
  };
  const double past = 1.25 + 10 * 5e-05;
  const std::vector<Case> cases = {
      {1001, 4, true, {{0, 0}, {4, 0}, {4, 1}, {0, 1}}},
      {1004, 4, true, {{0, 0}, {4, 0.5}, {0, 1}}},  // no edge along an axis: the length alone
      {1005, 1, true, {{0, 0}, {past, 0}, {past, 1}, {1.25, 1}, {1.25, 1.5}, {0, 1.5}}},
      {1005, 3, true, {{0, 0}, {3, 0}, {3, 1}, {1.25, 1}, {1.25, 1.5}, {0, 1.5}}},
      {1001, 4, false, {{0, 0}, {101.6, 0}, {101.6, 25.4}, {0, 25.4}}},
  };
  int32_t n = 1;
  for (const Case& c : cases) {
    SetPart(true, c.inches);
    tooltest::Groove* g = OnHolder<tooltest::Groove>(n, 0, c.id);  // reference offset 0: no tip radius
    g->SetRenderedHolderLen(c.rendered);
    const std::vector<TPt3d> got = GetHolderOutline(n);
    ASSERT_EQ(got.size(), c.want.size()) << c.id;
    double maxX = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.want[i].first, 1e-9) << c.id << " point " << i;
      EXPECT_NEAR(got[i].y, c.want[i].second, 1e-9) << c.id << " point " << i;
      maxX = std::max(maxX, c.want[i].first);
    }
    EXPECT_NEAR(GetHolderOutlineMaxX(n), maxX, 1e-9);
    // As a closed chain of lines for plug-ins.
    CPath path;
    ASSERT_TRUE(GetHolderOutlinePath(n, nullptr, path));
    EXPECT_EQ(path.count(), int32_t(got.size()));
    TPt3d first, last;
    ASSERT_TRUE(path.first_point(&first, nullptr) && path.last_point(&last, nullptr));
    EXPECT_NEAR(first.x, last.x, 1e-12);
    EXPECT_NEAR(first.y, last.y, 1e-12);
    path.close();
    ++n;
  }
  // No database holder, or one without an outline: nothing.
  OnHolder<tooltest::Groove>(20, 2, 1001);
  OnHolder<tooltest::Groove>(21, 0, 1002);
  for (int32_t t : {20, 21, 22}) {
    EXPECT_TRUE(GetHolderOutline(t).empty()) << t;
    EXPECT_EQ(GetHolderOutlineMaxX(t), 0.0);
    CPath none;
    EXPECT_FALSE(GetHolderOutlinePath(t, nullptr, none));
    none.close();
  }
}

// The values of the description's lines (each a value and its label), in order.
std::vector<std::string> Values(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\r', at);
    EXPECT_NE(end, std::string::npos) << "a line without its carriage return";
    if (end == std::string::npos) break;
    const std::string line = text.substr(at, end - at);
    out.push_back(line.substr(0, line.find_first_not_of("-0123456789. ")));
    at = end + 1;
  }
  return out;
}

TEST_F(LatheHolderDataTest, TheDescriptionGivesLengthsInThePartsUnitsAndPrecision) {
  ASSERT_TRUE(IsHolderDBReady());
  OnHolder<Diamond80>(1, 1, 1001);
  char text[256];
  SetPart(true, true);
  DescribeLatheTool(1, text);
  std::vector<std::string> v = Values(text);
  ASSERT_GE(v.size(), 6u) << text;
  EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 4),
            (std::vector<std::string>{"1.000", "1.250", "5.000", "1.000"}));
  SetPart(true, false);
  DescribeLatheTool(1, text);
  v = Values(text);
  ASSERT_GE(v.size(), 6u) << text;
  EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 4),
            (std::vector<std::string>{"25.4", "31.8", "127.0", "25.4"}));
  // A holder of choice 0 has no lengths to describe; a tool holding its own data without a
  // tool block only its angles.
  OnHolder<Diamond80>(2, 0, 1002);
  DescribeLatheTool(2, text);
  EXPECT_EQ(Values(text).size(), 4u) << text;
  OnHolder<Diamond80>(3, 2, 0);
  DescribeLatheTool(3, text);
  EXPECT_EQ(Values(text).size(), 2u) << text;
  std::strcpy(text, "x");
  DescribeLatheTool(9, text);
  EXPECT_STREQ(text, "");
}

TEST_F(LatheHolderDataTest, TheToolsHoldersAreListedAndFoundInTheList) {
  ASSERT_TRUE(IsHolderDBReady());
  // Kind 0, size code of a 0.5 in insert, shank 1 in (turret group 1's 0.0254 m), hand +1.
  OnHolder<Diamond80>(1, 0, 1002);
  ASSERT_EQ(LoadMatchingLatheHolders(1), 2);
  EXPECT_EQ(GetCurHolderIndex(), 0);
  EXPECT_EQ(GetLatheHolderId(1), 1002.0);
  EXPECT_TRUE(FindToolHolderIndex(1));
  EXPECT_EQ(GetCurHolderIndex(), 1);
  tLTHolder h;
  ASSERT_TRUE(GetCurrentHolderData(1, &h));
  EXPECT_EQ(h.id, 1002.0);
  EXPECT_EQ(FindLatheHolderIndex(1, 1001), 0);
  EXPECT_EQ(FindLatheHolderIndex(1, 1004), -1);
  // A holder id the list lacks: not found, and no current record.
  GetTool(1)->SetHolderID(1005);
  EXPECT_FALSE(FindToolHolderIndex(1));
  EXPECT_FALSE(GetCurrentHolderData(1, &h));
  // A tool holding its own data asks nothing and finds nothing.
  Diamond80* own = OnHolder<Diamond80>(2, 2, 1001);
  EXPECT_EQ(LoadMatchingLatheHolders(2), 0);
  EXPECT_EQ(GetRegisteredHolderCount(true), 2);  // the list is as it was
  EXPECT_FALSE(FindToolHolderIndex(2));
  EXPECT_EQ(FindLatheHolderIndex(2, 1001), -1);
  (void)own;
}

// The two look-ups the tool dialog asks a lathe tool's holders by: database holders of a holder
// type (1001 and 1002 of type 0, 1004 and 1005 of type 1, all for kind 0 on a 1 in shank, either
// hand) for the tool's size code.
TEST_F(LatheHolderDataTest, TheLookUpsAskByTheHolderTypeTheSizeCodeAndTheShankInInches) {
  Diamond80* tool = Place<Diamond80>(1);
  struct Case {
    const char* name;
    double size, shankMetres;
    int32_t mode, flag;
    int16_t code;
    bool found;
  };
  const Case cases[] = {
      {"type 0, code 7", 0.25, 0.0254, 0, 1, 7, true},
      {"type 1, code 7", 0.25, 0.0254, 1, 0, 7, true},
      {"type 0, code 11", 0.5, 0.0254, 0, 1, 11, true},
      {"type 1, code 11: its holders fit code 7 only", 0.5, 0.0254, 1, 0, 11, false},
      {"a code no holder fits", 0.375, 0.0254, 0, 1, 9, false},
      {"a 2 in shank", 0.25, 0.0508, 0, 1, 7, false},
      {"a holder type the database lacks", 0.25, 0.0254, 3, 0, 7, false},
  };
  static double shank = 0.0254;
  MachineDefHooks machine;
  machine.tg1ShankSize = [] { return shank; };
  SetMachineDefHooks(machine);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool->SetSize(c.size);
    ASSERT_EQ(tool->GetSizeEnum(), c.code);
    shank = c.shankMetres;
    EXPECT_EQ(LookUpLatheHolder(c.mode, 1, c.flag), c.found);
  }
  EXPECT_FALSE(LookUpLatheHolder(0, 9, 1)) << "no lathe tool";
  EXPECT_EQ(HolderDBAlertCount(), alerts0_);
}

}  // namespace
