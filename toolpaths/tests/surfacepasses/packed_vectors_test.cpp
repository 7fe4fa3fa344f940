/*
 * Packs vectors in a ratio form and a cosine form, checks the stored bytes and unpacks them again,
 * then checks the progress titles read from a freshly compiled language file. Both packing tests
 * look into the buffer through Read, which splits it into a header and two doubles. The header's
 * low three bits carry an axis and a sign, and its other bits must survive packing. The titles
 * test points a global resource reference at its own file and has to put it back before closing
 * that file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "document/opcreate/debug_switches.h"
#include "pathdata/elements/feature.h"
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/res_access.h"
#include "services/res_compiler.h"
#include "toolpaths/solidsupport/surface_services.h"

namespace {

struct Packed {
  uint16_t header;
  double a, b;
};
// Copies field by field because the second and third values sit at offsets 2 and 10 without
// padding, unlike the members of Packed.
Packed Read(const uint8_t* p) {
  Packed r;
  std::memcpy(&r.header, p, 2);
  std::memcpy(&r.a, p + 2, 8);
  std::memcpy(&r.b, p + 10, 8);
  return r;
}

TEST(PackedVectors, TheRatioForm) {
  struct Case {
    TPt3d v;
    // The axis (0 X, 1 Y, 2 Z), plus 4 when that component is negative.
    uint16_t axisAndSign;
    double a, b;
    TPt3d back;
  };
  const double h = std::sqrt(0.5);
  // The largest component is the divisor, and the ratios follow in cyclic order after it. For {0,
  // -3, 1} that is Y: z/y = -1/3, then x/y = 0. Ratios alone can't tell a vector from its
  // opposite, hence the sign bit.
  const Case cases[] = {
      {{0, 0, -1}, 2 | 4, 0, 0, {0, 0, -1}},
      {{1, 1, 0}, 0, 1, 0, {h, h, 0}},           // X wins the tie
      {{0, 0, 0}, 0, 0, 0, {1, 0, 0}},           // zero: the header's axis
      {{0, -3, 1}, 1 | 4, -1.0 / 3, 0, {0, -3 / std::sqrt(10.0), 1 / std::sqrt(10.0)}},
      {{2, 1, 3}, 2, 2.0 / 3, 1.0 / 3, {2 / std::sqrt(14.0), 1 / std::sqrt(14.0), 3 / std::sqrt(14.0)}},
  };
  for (const Case& c : cases) {
    uint8_t buf[kPackedUnitVecSize];
    const uint16_t others = 0xABC8;  // bits 3-15 belong to the record
    std::memcpy(buf, &others, 2);
    PackUnitRatio(buf, c.v);
    const Packed p = Read(buf);
    EXPECT_EQ(p.header & 7, c.axisAndSign);
    EXPECT_EQ(p.header & ~7, others & ~7);
    EXPECT_NEAR(p.a, c.a, 1e-15);
    EXPECT_NEAR(p.b, c.b, 1e-15);
    const TPt3d u = UnpackUnitRatio(buf);
    EXPECT_NEAR(u.x, c.back.x, 1e-15);
    EXPECT_NEAR(u.y, c.back.y, 1e-15);
    EXPECT_NEAR(u.z, c.back.z, 1e-15);
    // The element record's names are the same packing.
    uint8_t twin[kPackedUnitVecSize];
    // Starts from the same header, or the bits that packing preserves would differ in the byte
    // comparison.
    std::memcpy(twin, &others, 2);
    PackUnitVec(twin, c.v);
    EXPECT_EQ(std::memcmp(buf, twin, sizeof buf), 0);
  }
}

TEST(PackedVectors, TheCosineForm) {
  struct Case {
    TPt3d v;
    uint16_t axisAndSign;
    double a, b;
  };
  // Here the header names the smallest component, which is left out; the other two are stored at
  // unit length in cyclic order. For {3, -0.5, 4} that drops Y, with 4 for its sign, and stores z
  // and then x.
  const Case cases[] = {
      {{0, 0, 1}, 0, 0, 1},   // the smallest component is X: exact back
      {{0, 0, -2}, 0, 0, -1},
      {{3, -0.5, 4}, 1 | 4, 0.8, 0.6},  // after normalising (|v| = sqrt(25.25))
      {{1, 1, 1}, 0, 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)},
  };
  for (const Case& c : cases) {
    uint8_t buf[kPackedUnitVecSize] = {0xF8, 0x12};
    PackUnitCosine(buf, c.v);
    const Packed p = Read(buf);
    EXPECT_EQ(p.header & 7, c.axisAndSign);
    EXPECT_EQ(p.header & ~7, 0x12F8 & ~7);
    const double len = std::sqrt(Dot(c.v, c.v));
    // This vector's length is not exactly 5, so its expected values are worked out from len rather
    // than taken from the table.
    if (c.v.x == 3) {
      EXPECT_NEAR(p.a, 4 / len, 1e-15);
      EXPECT_NEAR(p.b, 3 / len, 1e-15);
    } else {
      EXPECT_NEAR(p.a, c.a, 1e-15);
      EXPECT_NEAR(p.b, c.b, 1e-15);
    }
    const TPt3d u = UnpackUnitCosine(buf);
    EXPECT_NEAR(u.x, c.v.x / len, 1e-15);
    EXPECT_NEAR(u.y, c.v.y / len, 1e-15);
    EXPECT_NEAR(u.z, c.v.z / len, 1e-15);
  }
  uint8_t z[kPackedUnitVecSize] = {};
  PackUnitCosine(z, TPt3d{0, 0, 1});
  const TPt3d back = UnpackUnitCosine(z);
  EXPECT_EQ(back.x, 0);
  EXPECT_EQ(back.y, 0);
  EXPECT_EQ(back.z, 1);
}

TEST(SurfaceProgressTitles, PhasesAndTheElapsedTime) {
  // The shipped language file, compiled as the build does.
  const std::string file = testing::TempDir() + "kv_surface_titles_" + std::to_string(::getpid()) + ".LOC";
  // The process id in the name keeps test runs going on at the same time from writing to one file.
  ASSERT_EQ(RezCompileFolder(KV_RESOURCES_DIR, file.c_str(), false), 0);
  const int16_t ref = openresfile(file.c_str(), fsRdPerm);
  ASSERT_GE(ref, 0);
  const int16_t saved = refnums.lumStrRefNum;
  refnums.lumStrRefNum = ref;
  const char* want[6] = {"Making toolpaths", "Cutting passes", "Slicing the part", "Linking passes",
                         "Assembling contour passes", "Preparing the solid faces"};
  for (int32_t phase = 0; phase < 6; ++phase) EXPECT_EQ(GetSurfaceProgressTitle(phase), want[phase]) << phase;
  // At 60 ticks a second 223500 ticks are 3725 seconds: 3600 + 2 * 60 + 5, hence 01:02:05.
  SetOpCreationStartTick(TickCount() - 223500);  // 3,725 seconds ago
  EXPECT_EQ(GetSurfaceProgressTitle(6), "Creation time 01:02:05");
  // Phases on either side of the range 0 to 6 give an empty title.
  EXPECT_EQ(GetSurfaceProgressTitle(7), "");
  EXPECT_EQ(GetSurfaceProgressTitle(-1), "");
  // Restored before the close, so the global does not keep a closed reference for later tests.
  refnums.lumStrRefNum = saved;
  CloseResFile(ref);
  std::remove(file.c_str());
}

}  // namespace
