// Operation parameters of the link path and the control elements written at an operation's start.
#include "machine/interop/link_params.h"
#include "machine/interop/flow_positions.h"

#include <cstring>

#include "geometry/plane_geom.h"

#include "machine/tests/interop/interop_test_support.h"

using namespace interoptest;

namespace {

// Offsets count from the start of the trFeature base, hence the cast to it before the byte
// pointer. The copy through memcpy is needed because fields are read at offsets such as 46, which
// are not aligned for an int32_t.
int32_t I32At(const CFeature& f, int32_t offset) {
  int32_t v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f)) + offset, 4);
  return v;
}
double F64At(const CFeature& f, int32_t offset) {
  double v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f)) + offset, 8);
  return v;
}

// A lathe utility type "Util" with its parameters: booleans CSOrients, RecreateOp (4 bytes)
// and doubles OrientA..C; a second type "UtilD" whose RecreateOp is a double.
class LinkParamsTest : public LinkTest {
 protected:
  // The arrays run in parallel, and the offsets must match Block. As a double, RecreateOp covers
  // bytes 4 to 11 and still ends before OrientA at 16. A failed ASSERT_TRUE leaves only this
  // helper, not the test that called it.
  void Describe(const char* type, bool recreateIsDouble) {
    const char* names[] = {"CSOrients", "RecreateOp", "OrientA", "OrientB", "OrientC", "UseCSS"};
    const int32_t types[] = {4, recreateIsDouble ? 8 : 4, 8, 8, 8, 4};
    const int32_t offsets[] = {0, 4, 16, 24, 32, 40};
    const int32_t lengths[] = {4, recreateIsDouble ? 8 : 4, 8, 8, 8, 4};
    ASSERT_TRUE(CustomDataDescriptors::Set(type, 6, names, types, offsets, lengths));
  }
  // The layout must follow the offsets given in Describe: pad fills bytes 8 to 15, which puts a at
  // 16, b at 24, c at 32 and use_css at 40.
  struct Block {
    int32_t cs_orients = 0;
    int32_t recreate = 0;
    double pad = 0;
    double a = 0, b = 0, c = 0;
    int32_t use_css = 0;
  };
  void MakeUtility(int16_t op, const char* type, const Block& b) {
    MakeOpWithPath(op, ZeroInfo(1, 4, type));
    SetOpCustomData(op, int32_t(sizeof b), &b);
  }
};

}  // namespace

TEST_F(LinkParamsTest, OrientationMaskOfLatheUtilityAndMillOperations) {
  Describe("Util", false);
  // A utility type without CSOrients or any OrientA..C: mask 0.
  const char* none[] = {"MovesTool"};
  const int32_t t4[] = {4}, off[] = {0}, len[] = {4};
  ASSERT_TRUE(CustomDataDescriptors::Set("Bare", 1, none, t4, off, len));
  MakeOpWithPath(1, ZeroInfo(1, 4, "Bare"));
  Block onlyB;
  onlyB.b = 12.5;
  MakeUtility(2, "Util", onlyB);
  Block cs;
  cs.cs_orients = 1;
  MakeUtility(3, "Util", cs);
  MakeOpWithPath(4, ZeroInfo(0, 1));

  // Bits 8, 16 and 32 stand for OrientA, OrientB and OrientC, together 56. Operation 3 has
  // CSOrients set and still gives 56, so this mask does not depend on that flag.
  struct Case {
    int16_t op;
    int32_t mask;
    bool sets_spindle;
  } cases[] = {{1, 0, false}, {2, 8 | 16 | 32, false}, {3, 56, false}, {4, 56, true}};
  for (const Case& c : cases) {
    double v[3] = {-1, -1, -1};
    int32_t mask = -1;
    EXPECT_EQ(GetOpOrientMask(&mask, c.op, v), c.mask) << c.op;
    EXPECT_EQ(mask, c.mask) << c.op;
    EXPECT_EQ(OpSetsSpindle(c.op), c.sets_spindle) << c.op;
  }
  // Operation 2 stores 0 for A and C, 12.5 for B: all three exist as doubles in its type.
  double v[3] = {-1, -1, -1};
  int32_t mask = 0;
  GetOpOrientMask(&mask, 2, v);
  EXPECT_DOUBLE_EQ(v[1], 12.5);
  // CSOrients set: no explicit orientation.
  EXPECT_EQ(GetOpExplicitOrients(&mask, 3, v), 0);
  // Operations 2 and 3 share a type and differ here by the stored flag; milling operation 4
  // answers true without any custom data.
  EXPECT_TRUE(OpUsesCSOrients(3));
  EXPECT_FALSE(OpUsesCSOrients(2));
  EXPECT_TRUE(OpUsesCSOrients(4));
}

TEST_F(LinkParamsTest, OnlyOrientBGivesMask16) {
  const char* names[] = {"OrientB"};
  const int32_t types[] = {8}, offsets[] = {0}, lengths[] = {8};
  ASSERT_TRUE(CustomDataDescriptors::Set("OnlyB", 1, names, types, offsets, lengths));
  MakeOpWithPath(1, ZeroInfo(1, 4, "OnlyB"));
  const double b = -30.0;
  SetOpCustomData(1, 8, &b);
  double v[3] = {0, 0, 0};
  int32_t mask = 0;
  // The slot in v goes by the letter, not by the place in the type: OrientB is the only parameter,
  // at offset 0, yet its value arrives in v[1].
  EXPECT_EQ(GetOpOrientMask(&mask, 1, v), 16);
  EXPECT_DOUBLE_EQ(v[1], -30.0);
  EXPECT_DOUBLE_EQ(v[0], 0.0);
}

TEST_F(LinkParamsTest, RecreateOpIsReadOnlyAsABoolean) {
  Describe("Util", false);
  Describe("UtilD", true);
  Block on;
  on.recreate = 1;
  MakeUtility(1, "Util", on);
  // Read as a double, the bytes of recreate and the zero half of pad are tiny but not zero, so the
  // false below comes from the parameter's type and not from an empty value.
  MakeUtility(2, "UtilD", on);
  MakeOpWithPath(3, ZeroInfo(0, 1));
  bool value = false;
  EXPECT_TRUE(GetOpRecreateOp(1, &value));
  EXPECT_TRUE(value);
  // Set to true first, so that the false found afterwards must have been written by the failing
  // call.
  value = true;
  EXPECT_FALSE(GetOpRecreateOp(2, &value));
  EXPECT_FALSE(value);
  EXPECT_FALSE(GetOpRecreateOp(3, &value));
  EXPECT_FALSE(GetOpRecreateOp(0, &value));
}

TEST_F(LinkParamsTest, ControlElementsCarryTheirFields) {
  trOpInfo mill = ZeroInfo(0, 1);
  mill.set(OpInfoCommon::kSpindleSpeed, 4200.0);
  MakeOpWithPath(1, mill);
  CFeature f;
  // A LatheRPM element of a milling operation: 1 and speed 0.
  MakeLatheRPMFeature(1, f);
  EXPECT_EQ(int32_t(f.type), int32_t(kFeatCTool));
  EXPECT_EQ(I32At(f, 8), LatheRPMCT);
  EXPECT_EQ(I32At(f, 46), 1);
  EXPECT_EQ(F64At(f, 50), 0.0);
  // The mill tool's speed is the record's only when asked for.
  MakeToolRPMFeature(1, true, f);
  EXPECT_EQ(I32At(f, 8), ToolRPMCT);
  EXPECT_DOUBLE_EQ(F64At(f, 50), 4200.0);
  // The same element held 4200 just before, so the 0 shows that the speed field is written even
  // when no speed is asked for.
  MakeToolRPMFeature(1, false, f);
  EXPECT_EQ(F64At(f, 50), 0.0);
  MakeSpindleModeFeature(1, f);
  EXPECT_EQ(I32At(f, 8), SpindleModeCT);
  EXPECT_EQ(I32At(f, 46), 0);

  CPath path;
  ASSERT_TRUE(path.open(2, -1));
  {
    // The inner scope destroys the buffer before path is counted, so no element can still be
    // waiting in it.
    PathBuffer buf(&path, PathBufParams());
    WriteTCPModeFeature(true, buf);
    WriteSpindleFeatures(1, buf);
  }
  // One TCP mode element and one spindle element: a milling operation gets ToolRPMCT alone.
  ASSERT_EQ(path.count(), 2);
  path.get(0, f);
  EXPECT_EQ(I32At(f, 8), TCPModeCT);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(static_cast<const trFeature*>(&f))[42], 1);
  path.get(1, f);
  EXPECT_EQ(I32At(f, 8), ToolRPMCT);
}

TEST(CSSToRPMTest, SpeedAtRadiusIsCappedByTheMaximum) {
  SetPartUnits(false);
  // 100 m/min at radius 10 mm: 100000 / (2 pi 10) = 1591.5 rpm.
  EXPECT_NEAR(CSSToRPM(100, 10, 0), 1591.549, 1e-3);
  // A maximum of 0 above meant no cap; here 1591.5 exceeds 1000 and is cut to it. At radius 0 the
  // formula has no finite speed, and the maximum is returned.
  EXPECT_DOUBLE_EQ(CSSToRPM(100, 10, 1000), 1000.0);
  EXPECT_DOUBLE_EQ(CSSToRPM(100, 0, 1200), 1200.0);
  SetPartUnits(true);
  // In inches the surface speed counts as feet per minute: 100 ft is 1200 in, which at radius 1
  // gives about 191 rpm.
  EXPECT_NEAR(CSSToRPM(100, 1, 0), 1200.0 / (2 * M_PI), 1e-9);
}

TEST_F(LinkParamsTest, OffPartOrientationWithoutAnyGivenKeepsTheAngles) {
  const char* names[] = {"CSOrients", "OrientB"};
  const int32_t types[] = {4, 8}, offsets[] = {0, 8}, lengths[] = {4, 8};
  ASSERT_TRUE(CustomDataDescriptors::Set("Orients", 2, names, types, offsets, lengths));
  const char* bare[] = {"CSOrients"};
  const int32_t t4[] = {4}, o0[] = {0}, l4[] = {4};
  ASSERT_TRUE(CustomDataDescriptors::Set("NoOrients", 1, bare, t4, o0, l4));
  MakeOpWithPath(1, ZeroInfo(1, 4, "NoOrients"));
  MakeOpWithPath(2, ZeroInfo(1, 4, "Orients"));
  struct {
    int32_t cs_orients;
    // Keeps b at offset 8, where the type "Orients" declares OrientB.
    int32_t pad;
    double b;
  } block{0, 0, 45.0};
  SetOpCustomData(2, int32_t(sizeof block), &block);

  MachRot rot;
  rot.angles[0] = {1, 2, 3};
  EXPECT_EQ(SetOffPartOrientation(rot, 1), 0);
  EXPECT_EQ(rot.GetAngles(), (TPt3d{1, 2, 3}));
  // The result is the mask of angles given: 16 for B, so only the second angle changes, from 2 to
  // 45.
  EXPECT_EQ(SetOffPartOrientation(rot, 2), 16);
  EXPECT_EQ(rot.GetAngles(), (TPt3d{1, 45, 3}));
}
