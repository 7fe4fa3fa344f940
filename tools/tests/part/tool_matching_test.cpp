// The shank grade and the exact-placement step of tool matching, over tables of tool pairs.
#include "tools/part/tool_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "geometry/plane_geom.h"
#include "tools/classes/mill_shank.h"
#include "tools/kinds/hole_tools.h"
#include "tools/kinds/lathe_kinds.h"
#include "tools/part/tool_marks.h"
#include "tools/part/tool_table.h"
#include "tools/tests/tool_test_support.h"

namespace {

using namespace tooltest;

// Adds nothing to the base fixture, so a test that needs a machine calls InstallTestMachine
// itself.
class ToolMatching : public ToolTest {};

// The using-declaration makes SetShankObject public here, so that MillWith can fit a shank from
// outside the class.
class ShankMill : public FlatEndMill {
 public:
  using FlatEndMill::SetShankObject;
};

// A flat end mill whose shank is of the given type with the given dimensions.
std::unique_ptr<ShankMill> MillWith(int32_t type, double a, double b = 0, double c = 0) {
  auto t = std::make_unique<ShankMill>();
  auto shank = CreateMillShank(type);
  // What a, b and c mean depends on the type: for a straight shank a is the radius and the rest is
  // ignored; a tapered one reads a as its angle and b as its neck radius; only a stepped one uses
  // all three.
  if (type == 0) shank->SetRad(a);
  // A tapered shank of radius 0.25: its angle and neck radius (which give its taper length).
  if (auto* tp = dynamic_cast<QV_TaperedShank*>(shank.get())) {
    tp->SetRad(0.25);
    tp->SetNeckRad(b);
    tp->SetTaperAngle(a);
  }
  if (auto* st = dynamic_cast<QV_SteppedShank*>(shank.get())) {
    st->SetShankRad(a);
    st->SetNeckRad(b);
    st->SetNeckLen(c);
  }
  // The shank is handed over to the mill, so its dimensions have to be set before this point.
  t->SetShankObject(std::move(shank));
  return t;
}

// The grade is 2 for equal shanks, 1 for a usable one and 0 for none. It is not symmetric: a part
// radius of 0.2 against an incoming 0.25 gives 1, while 0.3 against 0.25 gives 0, so the part's
// tool must stay the first argument.
TEST_F(ToolMatching, ShanksGradeByTypeAndDimensions) {
  const double tol = xAccuracy;
  struct Case {
    const char* what;
    int32_t pType;
    // Values a row leaves out are zero, and MillWith ignores the ones its shank type has no use
    // for.
    double p[3];
    int32_t iType;
    double i[3];
    int32_t want;
  } cases[] = {
      {"straight, equal radii", 0, {0.25}, 0, {0.25 + tol / 2}, 2},
      {"straight, part thinner", 0, {0.2}, 0, {0.25}, 1},
      {"straight, part thicker", 0, {0.3}, 0, {0.25}, 0},
      {"types differ", 0, {0.25}, 2, {0.25, 0.1, 1}, 0},
      {"tapered, equal", 1, {5, 0.1}, 1, {5, 0.1}, 2},
      {"tapered, angle differs", 1, {5, 0.1}, 1, {6, 0.1}, 0},
      {"tapered, length differs", 1, {5, 0.1}, 1, {5, 0.15}, 0},
      {"stepped, equal", 2, {0.25, 0.1, 1}, 2, {0.25, 0.1, 1}, 2},
      {"stepped, shank differs", 2, {0.25, 0.1, 1}, 2, {0.3, 0.1, 1}, 0},
      {"stepped, neck radius differs", 2, {0.25, 0.1, 1}, 2, {0.25, 0.12, 1}, 0},
      {"stepped, neck length differs", 2, {0.25, 0.1, 1}, 2, {0.25, 0.1, 1.1}, 0},
  };
  {
    // The taper length follows the neck radius at one angle.
    auto a = MillWith(1, 5, 0.1);
    auto b = MillWith(1, 5, 0.15);
    // The row "tapered, length differs" uses these same two neck radii. Without a real difference
    // in taper length here, that row would not test what it says.
    ASSERT_GT(std::fabs(dynamic_cast<const QV_TaperedShank*>(a->GetShank())->GetTaperLen(false) -
                        dynamic_cast<const QV_TaperedShank*>(b->GetShank())->GetTaperLen(false)),
              0.1);
  }
  for (const Case& c : cases) {
    auto p = MillWith(c.pType, c.p[0], c.p[1], c.p[2]);
    auto i = MillWith(c.iType, c.i[0], c.i[1], c.i[2]);
    EXPECT_EQ(MatchShank(p.get(), i.get()), c.want) << c.what;
  }
  // A tool without a shank and a null incoming tool both have to grade 0.
  auto bare = std::make_unique<TestMillForm>();  // no shank
  auto straight = MillWith(0, 0.25);
  EXPECT_EQ(MatchShank(bare.get(), straight.get()), 0);
  EXPECT_EQ(MatchShank(straight.get(), nullptr), 0);
}

TEST_F(ToolMatching, OnlyASameGeometryPairWithAgreeingPlacementBecomesExact) {
  using Change = std::function<void(QV_MarskTool&)>;
  struct Case {
    const char* what;
    Change change;  // applied to the incoming tool
    // The level expected after starting from 2: 3 when the placement agrees, 2 when it does not.
    int32_t want;
  } cases[] = {
      {"all equal", [](QV_MarskTool&) {}, 3},
      {"turret position", [](QV_MarskTool& t) { t.SetTGPos(3); }, 2},
      {"use-id flag", [](QV_MarskTool& t) { t.SetUseID(true); }, 2},
      {"an id not used", [](QV_MarskTool& t) { t.SetID(9); }, 3},
      {"length offset", [](QV_MarskTool& t) { t.SetLenOffset(7); }, 2},
      {"sub-position flag", [](QV_MarskTool& t) { t.SetUseSubPos(true); }, 2},
      {"a sub-position not used", [](QV_MarskTool& t) { t.SetSubPos(4.5); }, 3},
      {"compensation number",
       [](QV_MarskTool& t) { dynamic_cast<QV_MillTool&>(t).SetCRCOffset(12); }, 2},
  };
  for (const Case& c : cases) {
    // Both mills are new for each row, so the one change to the incoming tool is the only
    // difference between them.
    FlatEndMill p;
    FlatEndMill i;
    c.change(i);
    EXPECT_EQ(RaiseToExactMatch(&p, &i, 2), c.want) << c.what;
  }
  // The id and the sub-position count once they are used.
  FlatEndMill p, i;
  // With the flag on in both tools the numbers themselves are compared: ids one apart hold the
  // level at 2. The ids are then made equal, so that the sub-position alone decides the next
  // check.
  p.SetUseID(true);
  i.SetUseID(true);
  i.SetID(p.GetID() + 1);
  EXPECT_EQ(RaiseToExactMatch(&p, &i, 2), 2) << "ids differ";
  i.SetID(p.GetID());
  p.SetUseSubPos(true);
  i.SetUseSubPos(true);
  i.SetSubPos(p.GetSubPos() + 1);
  EXPECT_EQ(RaiseToExactMatch(&p, &i, 2), 2) << "sub-positions differ";
  i.SetSubPos(p.GetSubPos());
  EXPECT_EQ(RaiseToExactMatch(&p, &i, 2), 3);
  // Other levels are answered as they are.
  for (int32_t level : {0, 1, 3}) {
    // The turret positions differ on purpose: 0 and 1 are not raised, and a 3 passed in is not
    // lowered either.
    FlatEndMill a, b;
    b.SetTGPos(3);
    EXPECT_EQ(RaiseToExactMatch(&a, &b, level), level) << level;
  }
}

TEST_F(ToolMatching, AGroovingToolAlsoNeedsItsDeflectionCompensation) {
  struct Case {
    const char* what;
    bool pOn, iOn;
    int32_t pValue, iValue;
    int32_t want;
  } cases[] = {
      {"both off, values differ", false, false, 1, 2, 3},
      {"flags differ", true, false, 1, 1, 2},
      {"both on, equal", true, true, 3, 3, 3},
      {"both on, values differ", true, true, 3, 4, 2},
  };
  for (const Case& c : cases) {
    // Values are set while the compensation is on, then the flags as the case has them.
    QV_GrooveLT p, i;
    p.SetUseDeflectionComp(true);
    i.SetUseDeflectionComp(true);
    p.SetDeflectionComp(c.pValue);
    i.SetDeflectionComp(c.iValue);
    // Makes sure the setter took the value. Had it been dropped, the rows with differing values
    // would compare equal tools.
    ASSERT_EQ(i.GetDeflectionComp(), c.iValue) << c.what;
    // In the row "flags differ" both values are 1, so only the flag can hold the level at 2.
    p.SetUseDeflectionComp(c.pOn);
    i.SetUseDeflectionComp(c.iOn);
    EXPECT_EQ(RaiseToExactMatch(&p, &i, 2), c.want) << c.what;
  }
  // Another lathe tool passes on its placement alone.
  Diamond80 a, b;
  EXPECT_EQ(RaiseToExactMatch(&a, &b, 2), 3);
  b.SetTGPos(2);
  EXPECT_EQ(RaiseToExactMatch(&a, &b, 2), 2);
}

// A drill of 118 degrees, radius 0.25 and length 2 in turret group 1, position 1, unless the
// case changes it.
struct DrillShape {
  // Rows fill these by position, and what they leave out keeps its default: {118, 0.25, 2, 2, 1,
  // 13} changes only the holder id, from 12 to 13.
  double tip = 118, rad = 0.25, len = 2;
  int32_t flutes = 2, pos = 1;
  double holderId = 12;
};
std::unique_ptr<QV_Drill> MakeDrill(const DrillShape& d) {
  auto t = std::make_unique<QV_Drill>(d.tip, d.rad, d.len);
  t->SetNumFlutes(d.flutes);
  t->SetTG(1);
  t->SetTGPos(d.pos);
  t->SetHolderID(d.holderId);
  return t;
}

TEST_F(ToolMatching, AnIncomingDrillMatchesByItsGeometryAndAShorterOneCanUseTheLonger) {
  InstallTestMachine();
  const double tol = xAccuracy;
  struct Case {
    const char* what;
    DrillShape incoming;
    // 3 is the same geometry in the same place, 2 the same geometry elsewhere, 1 a part's drill
    // that is longer than needed, and 0 no match.
    int32_t want;
  } cases[] = {
      {"the same drill", {}, 3},
      {"within the tolerance", {118, 0.25 + tol / 2, 2 - tol / 2}, 3},
      {"at another position", {118, 0.25, 2, 2, 2}, 2},
      {"shorter: the part's drill reaches", {118, 0.25, 1.5}, 1},
      {"longer", {118, 0.25, 2.5}, 0},
      {"another tip angle", {135, 0.25, 2}, 0},
      {"another diameter", {118, 0.3, 2}, 0},
      {"another flute count", {118, 0.25, 2, 3}, 0},
  };
  const auto part = MakeDrill({});
  for (const Case& c : cases) {
    const auto incoming = MakeDrill(c.incoming);
    EXPECT_EQ(MatchMillTool(1, part.get(), 1, incoming.get(), -1), c.want) << c.what;
  }
  // An end mill of the drill's size is no drill.
  FlatEndMill mill;
  // Radius, turret place and flute count are made equal to the drill's, so that none of them can
  // be the reason for the 0.
  mill.SetRad(0.25);
  mill.SetTG(1);
  mill.SetTGPos(1);
  mill.SetNumFlutes(2);
  // The temporary drill lives until the whole statement ends, so the raw pointer is valid during
  // the call.
  EXPECT_EQ(MatchMillTool(1, &mill, 1, MakeDrill({}).get(), -1), 0);
}

TEST_F(ToolMatching, TheChosenPartToolDependsOnTheHolderCheckAndTheRunsMarks) {
  InstallTestMachine();
  // The kind has to be registered before place creates tools of it. The template may be null, and
  // the result is then a default drill.
  RegisterToolKind(ToolType(6), "", [](const QV_MarskTool* tmpl) -> QV_MarskTool* {
    auto* t = new QV_Drill();
    if (tmpl) t->PreserveData(tmpl);
    return t;
  });
  auto place = [](int32_t n, const DrillShape& d) {
    // A failed ASSERT leaves only this lambda, not the test that calls it.
    ASSERT_EQ(CreateMarskTool(n, ToolType(6), "", MakeDrill(d).get()), 0);
    SetToolStatus(n, 2);
  };
  // The longer drill has the lower number, so the first row also shows that an exact match at 5
  // wins over an earlier tool that merely reaches.
  place(3, {118, 0.25, 3, 2, 3});  // a longer drill at position 3
  place(5, {});
  struct Case {
    const char* what;
    DrillShape incoming;
    bool skipHolderCheck;
    // Tool 0 with level 0 means that nothing was found.
    int32_t tool, level;
  } cases[] = {
      {"exact, holders agree", {}, false, 5, 3},
      {"exact, another database holder", {118, 0.25, 2, 2, 1, 13}, false, 0, 0},
      {"exact, holders not compared", {118, 0.25, 2, 2, 1, 13}, true, 5, 3},
      {"shorter, holders not compared: the first that reaches", {118, 0.25, 1.5}, true, 3, 1},
      {"shorter, holders compared: only exact matches count", {118, 0.25, 1.5}, false, 0, 0},
      {"longer than every drill", {118, 0.25, 4}, true, 0, 0},
  };
  for (const Case& c : cases) {
    const auto incoming = MakeDrill(c.incoming);
    // Starts at a value no row expects, so a level that was never written fails the check.
    int32_t level = -1;
    EXPECT_EQ(FindMatchingTool(1, -1, incoming.get(), &level, c.skipHolderCheck), c.tool) << c.what;
    EXPECT_EQ(level, c.level) << c.what;
  }
  // A tool this run placed already is not taken again as an exact match: the second of two
  // identical incoming drills gets the longer drill, which can do its job.
  SetToolMark(5, 4);
  int32_t level = -1;
  // Tool 3 is 3 long and the incoming drill 2, so it reaches, but only at level 1.
  EXPECT_EQ(FindMatchingTool(1, -1, MakeDrill({}).get(), &level, true), 3);
  EXPECT_EQ(level, 1);
  ClearToolMarks();
}

// Depth and cutting direction can lower a match to 1, while another width or a face-up tool rules
// it out.
TEST_F(ToolMatching, AGroovingToolOfAnotherReachUsesADeeperOne) {
  InstallTestMachine();
  Machine().multiTask = true;  // the cutting direction is a tool's own only there
  auto groove = [](double tipLen, double tipWidth, bool xPlus, bool faceUp) {
    auto t = std::make_unique<QV_GrooveLT>();
    t->SetTipLen(tipLen);
    t->SetTipWidth(tipWidth);
    t->SetCutXPlus(xPlus);
    t->SetFaceUp(faceUp);
    // Group and position are the same for every groover, so placement plays no part in the
    // differences below.
    t->SetTG(1);
    t->SetTGPos(1);
    return t;
  };
  const auto part = groove(0.5, 0.125, false, false);
  struct Case {
    const char* what;
    double tipLen, tipWidth;
    bool xPlus, faceUp;
    int32_t want;
  } cases[] = {
      {"the same groover", 0.5, 0.125, false, false, 3},
      {"a shallower one: the part's reaches", 0.3, 0.125, false, false, 1},
      {"a deeper one", 0.7, 0.125, false, false, 0},
      {"cutting the other way, as deep", 0.5, 0.125, true, false, 1},
      {"another width", 0.5, 0.25, false, false, 0},
      {"face up", 0.5, 0.125, false, true, 0},
  };
  for (const Case& c : cases) {
    const auto incoming = groove(c.tipLen, c.tipWidth, c.xPlus, c.faceUp);
    EXPECT_EQ(MatchLatheTool(1, part.get(), 1, incoming.get(), -1), c.want) << c.what;
  }
}

}  // namespace
