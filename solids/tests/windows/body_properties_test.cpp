// Body properties of a solid: the accuracy of the mass slider, the result format, area and
// volume of cubes against their closed forms in both unit systems, the scale state text, the
// thumbnail tint, the role change, the facet tolerance and its refusal, and the window closed
// with the body it shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/part_io.h"
#include "geometry/plane_geom.h"
#include "pathdata/curves/modeller_units.h"
#include "services/alerts.h"
#include "services/progress.h"
#include "solids/build/solid_copies.h"
#include "solids/build/solid_history.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/screen_boxes.h"
#include "solids/tests/bi/bi_fixture.h"
#include "solids/tests/table/table_fixture.h"
#include "solids/windows/body_properties.h"

namespace solidtest {
namespace {

// The positions do not map along one straight line. From 0 to 0.5 the accuracy goes from 0.9 to
// 0.99, so 0.25 gives 0.9 + 0.045 = 0.945. Position 0.625 lies midway between 0.5 and 0.75 and
// gives (0.99 + 0.999) / 2 = 0.9945.
TEST(MassAccuracy, SliderPositionsGiveTheirAccuracies) {
  const double cases[][2] = {{0, 0.9},      {0.25, 0.945},   {0.5, 0.99},   {0.75, 0.999},
                             {0.875, 0.9999}, {1, 0.99999}, {0.625, 0.9945}};
  for (const auto& c : cases) EXPECT_NEAR(MassAccuracyOfPosition(c[0]), c[1], 1e-12) << c[0];
}

TEST(FormatMassValue, ShowsAtMostSevenCharactersWhereTheValueAllows) {
  struct Case {
    double value;
    const char* shown;
  };
  // The sign and the point count towards the seven characters: -1234.567 becomes -1234.6, and
  // 0.000123456789 keeps just two significant digits as 0.00012. Zeros left at the end by rounding
  // are dropped, so 6.0000000001 shows as 6.
  const Case cases[] = {
      {1234567.8, "1.23e+6"}, {0.000123456789, "0.00012"}, {123.456, "123.456"}, {0, "0"},
      {12345678, "1.23e+7"},  {-1234.567, "-1234.6"},      {1e-10, "1e-10"},     {1, "1"},
      {6.0000000001, "6"},    {3.14159265, "3.14159"},     {2.5e-7, "2.5e-07"},
  };
  char b[32];
  for (const Case& c : cases) EXPECT_STREQ(FormatMassValue(b, c.value), c.shown) << c.value;
}

class BodyProperties : public SolidTableTest {
 protected:
  // The program's texts, as the build compiles them.
  void SetUp() override {
    SolidTableTest::SetUp();
    savedLang_ = refnums.lumStrRefNum;
    lang_ = openresfile(KV_LANGUAGE_FILE, fsRdPerm);
    ASSERT_GT(lang_, 0) << KV_LANGUAGE_FILE;
    refnums.lumStrRefNum = lang_;
  }
  // The hooks, the shown solid and the units are program-wide state that outlives the fixture, so
  // they go back to empty hooks, no solid and inches before the base fixture ends.
  void TearDown() override {
    if (lang_ > 0) CloseResFile(lang_);
    refnums.lumStrRefNum = savedLang_;
    SetBodyPropertiesHooks(BodyPropertiesHooks{});
    SetSolidViewHooks(SolidViewHooks{});
    SetPropertiesSolid(-1);
    Units(true);
    SolidTableTest::TearDown();
  }
  int16_t lang_ = -1, savedLang_ = -1;
  // The open part's units answer the unit query while it is open.
  static void Units(bool inch) {
    // The three settings have to agree. The modeller's bodies are given in metres, and the
    // expected areas and volumes hold only when part and modeller use the same unit.
    rPart.info.units = inch ? 1 : 0;
    SetPartUnits(inch);
    SetModellerScale(inch);
  }
  // A cube of the edge in metres.
  static int32_t Cube(double edge) {
    SolidRec r;
    r.bodyId = uint64_t(BiPrimitiveBlock({0, 0, 0}, {edge, edge, edge}));
    r.cs = 1;
    return AddSolidToList(r, "cube");
  }
};

TEST_F(BodyProperties, CubesShowTheirAreaAndVolumeInPartUnits) {
  struct Case {
    bool inch;
    double edge;  // metres
    double area, volume;
  };
  // A 1-inch cube in an inch part; a 10 mm cube in a metric part, in square and cubic cm.
  for (const Case& c : {Case{true, 0.0254, 6, 1}, Case{false, 0.01, 6, 1}}) {
    Units(c.inch);
    const int32_t s = Cube(c.edge);
    // The slots hold the area, its error bound, the volume and its error bound. Starting at -1
    // makes a bound that was never written fail the checks for zero or more.
    double out[4] = {-1, -1, -1, -1};
    ASSERT_EQ(ComputeSolidMassValues(s, 0.51, out), 4) << c.inch;
    EXPECT_NEAR(out[0], c.area, 1e-9) << c.inch;
    EXPECT_NEAR(out[2], c.volume, 1e-9) << c.inch;
    EXPECT_GE(out[1], 0);
    EXPECT_GE(out[3], 0);
    char b[32];
    // The computed volume may differ from 1 in its last digits; the formatted text must not show
    // that.
    EXPECT_STREQ(FormatMassValue(b, out[2]), "1") << c.inch;
  }
  // A number with no solid behind it returns 0, and the caller's array keeps what it had.
  double untouched[4] = {7, 7, 7, 7};
  EXPECT_EQ(ComputeSolidMassValues(999, 0.5, untouched), 0);
  EXPECT_EQ(untouched[0], 7);
}

TEST_F(BodyProperties, ThePerAxisScaleStateListsEachAxis) {
  const int32_t s = AddBlock("b");
  char e[256], text[256];
  // The expected words come from the same language file as the shown ones, so a change of wording
  // there does not break the test.
  const auto entry = [&](int16_t n) {
    getlocalresstr(e, 5, n);
    return std::string(e);
  };
  struct Case {
    ScaleState state;
    std::string shown;
  };
  // Kind 1 reads the single percentage, 150 shown as 150.0%, and kind 2 reads the last three
  // fields, one for each axis. Kinds 0 and 3 show a fixed text without numbers.
  const Case cases[] = {
      {{0, 0, 0, 0, 0}, entry(30)},
      {{1, 150, 0, 0, 0}, entry(26) + "150.0%"},
      {{2, 0, 1, 2, 3}, entry(27) + "1.0%  " + entry(28) + "2.0%  " + entry(29) + "3.0%"},
      {{3, 0, 0, 0, 0}, entry(31)},
  };
  for (const Case& c : cases) {
    SetScaleState(*GetSolidRecPtr(s), c.state);
    // Kinds 0 and 3 consist of one entry alone; if it were missing, an empty result would count as
    // a match.
    ASSERT_FALSE(c.shown.empty()) << c.state.kind;
    EXPECT_EQ(SolidScaleStateText(s, text), c.shown) << c.state.kind;
  }
}

TEST_F(BodyProperties, TheTintFollowsTheRole) {
  const int32_t s = AddBlock("b");
  // Indexed by type: 1 and 3 share a tint, 2 and 4 share another, and 0 has its own.
  const int16_t tints[] = {0, 1, 2, 1, 2};
  for (int32_t type = 0; type < 5; ++type) {
    SetSolidType(s, type);
    EXPECT_EQ(PropertiesTint(s), tints[type]) << type;
  }
}

// Filled by hooks that capture nothing, hence at namespace scope; the test clears both before use.
std::vector<int32_t> gReset, gStale;

TEST_F(BodyProperties, ChoosingTheTypeTheSolidHasDoesNothing) {
  gReset.clear();
  gStale.clear();
  BodyPropertiesHooks hooks;
  hooks.resetWorkpiecePaths = [](int32_t wp) { gReset.push_back(wp); };
  SetBodyPropertiesHooks(hooks);
  // Starts from the hooks in force and replaces one, so the other view hooks keep working.
  SolidViewHooks view = GetSolidViewHooks();
  view.invalidateSolidDisplay = [](int32_t solid, UBiEntity) { gStale.push_back(solid); };
  SetSolidViewHooks(view);
  const int32_t s = AddBlock("b");
  // A new block has type 0, so this asks for what it already is: the answer is false and the
  // display is not marked stale.
  EXPECT_FALSE(ChangeSolidType(s, 0));
  EXPECT_TRUE(gStale.empty());
  EXPECT_TRUE(ChangeSolidType(s, 2));
  const int32_t type = GetSolidRecPtr(s)->type;
  EXPECT_EQ(type, 2);
  // A real change reports the solid to the display exactly once.
  EXPECT_EQ(gStale, std::vector<int32_t>{s});
  EXPECT_FALSE(ChangeSolidType(999, 1));
}

TEST_F(BodyProperties, AFacetToleranceOfZeroIsRefusedAndChangesNothing) {
  const int32_t s = AddBlock("b");
  const CBiId body = GetSolidBiId(s);
  // A known valid tolerance goes in first, so that a refused one can be seen to leave it in place.
  ASSERT_TRUE(ApplySolidFacetTolerance(s, 0.002));
  double tol = 0;
  GetBodyFacetTolerance(body, &tol);
  EXPECT_NEAR(tol, 0.002, 1e-12);
  char refusal[256];
  getlocalresstr(refusal, 56, 7);
  ASSERT_STRNE(refusal, "");
  // NaN is tried because it compares false with every number: a check written as "tol <= 0" would
  // let it through.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    // The headless message box writes its text to stderr, so the refusal is looked for there.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ApplySolidFacetTolerance(s, bad)) << bad;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(refusal), std::string::npos) << said;
    GetBodyFacetTolerance(body, &tol);
    EXPECT_NEAR(tol, 0.002, 1e-12) << bad;
  }
}

TEST_F(BodyProperties, AFacetToleranceIsAppliedUnderItsProgressTitle) {
  // A static can be used by a lambda without captures. It also survives a repeated run of the
  // test, hence the clear.
  static std::vector<std::string> titles;
  titles.clear();
  const UtProgressTitleProc saved = UtHookProgressTitle;
  UtHookProgressTitle = [](const char* t) { titles.emplace_back(t); };
  const int32_t s = AddBlock("b");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ApplySolidFacetTolerance(s, 0.0));
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(titles.empty());  // a refused tolerance does no work to show
  ASSERT_TRUE(ApplySolidFacetTolerance(s, 0.003));
  UtHookProgressTitle = saved;
  char title[256];
  getlocalresstr(title, 43, 1);  // the title item of progress key 16
  ASSERT_STRNE(title, "");
  ASSERT_FALSE(titles.empty());
  // Just the first title is compared; others may follow it.
  EXPECT_EQ(titles.front(), title);
}

TEST_F(BodyProperties, DeletingTheShownBodyLetsTheWindowGo) {
  // Connects the window to the solid hooks; the deletions below reach it through them.
  InstallBodyProperties();
  const int32_t a = AddBlock("a"), b = AddBlock("b");
  SetPropertiesSolid(a);
  SolidDelete(GetSolidBiId(b));
  EXPECT_EQ(GetPropertiesSolid(), a);
  SolidDelete(GetSolidBiId(a));
  EXPECT_EQ(GetPropertiesSolid(), -1);
  SetPropertiesSolid(b);
  // Calling the hook directly shows that releasing a body's ties is enough to let it go, without
  // any deletion.
  GetSolidHistoryHooks().releaseBodyTies(b);
  EXPECT_EQ(GetPropertiesSolid(), -1);
  // This fixture's TearDown does not reset these two sets of hooks, so the test does it.
  SetSolidCopyHooks(SolidCopyHooks{});
  SetSolidHistoryHooks(SolidHistoryHooks{});
}


// The same through the OpenCASCADE module, against the closed forms within the bounds shown.
class OcctBodyProperties : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    parttest::PartFlowTest::SetUp();
    // The check comes before any modeller call, so a build without the module skips the test
    // instead of failing it.
    if (!OcctImpl::Install()) KV_SKIP_MISSING("the OpenCASCADE module is not built");
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    InstallSolidTable();
    SetSolidTableHooks(SolidTableHooks{});
    ASSERT_TRUE(NewPart("solids.ekvx"));
  }
  void TearDown() override {
    rPart.info.units = 1;
    SetPartUnits(true);
    parttest::PartFlowTest::TearDown();
    // TearDown also runs after a skipped SetUp, when there may be no modeller whose database could
    // be closed.
    if (IsModellerLoaded()) BiDatabaseClose();
    ResetModellerScale();
  }
  static void Units(bool inch) {
    rPart.info.units = inch ? 1 : 0;
    SetPartUnits(inch);
    SetModellerScale(inch);
  }
  static int32_t Add(CBiId body) {
    SolidRec r;
    r.bodyId = uint64_t(body);
    r.cs = 1;
    return AddSolidToList(r, "body");
  }
};

TEST_F(OcctBodyProperties, CubesAndASphereMatchTheirClosedForms) {
  struct Case {
    const char* what;
    bool inch;
    // A function rather than a finished body, so that the body is made inside the loop, after the
    // units of its case are set.
    CBiId (*make)();
    double area, volume;
  };
  const Case cases[] = {
      {"1-inch cube", true, [] { return BiPrimitiveBlock({0, 0, 0}, {0.0254, 0.0254, 0.0254}); }, 6, 1},
      {"10 mm cube", false, [] { return BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}); }, 6, 1},
      {"1-inch sphere", true, [] { return BiPrimitiveSphere({0, 0, 0}, 0.0254); }, 4 * M_PI, 4.0 / 3 * M_PI},
  };
  for (const Case& c : cases) {
    Units(c.inch);
    const int32_t s = Add(c.make());
    double out[4] = {0, 0, 0, 0};
    ASSERT_EQ(ComputeSolidMassValues(s, 0.51, out), 4) << c.what;
    // Within the error bound the window shows, and a little for the rounding of the bound.
    EXPECT_NEAR(out[0], c.area, out[1] + 1e-6 * c.area) << c.what;
    EXPECT_NEAR(out[2], c.volume, out[3] + 1e-6 * c.volume) << c.what;
    // The comparison above allows an error as large as the reported bound, so the bound itself
    // must stay below one percent; a huge one would let a wrong value pass.
    EXPECT_LT(out[1], 0.01 * c.area) << c.what;
    EXPECT_LT(out[3], 0.01 * c.volume) << c.what;
  }
}

}  // namespace
}  // namespace solidtest
