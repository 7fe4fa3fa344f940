#pragma once
// A sphere made through the body interface, on the test kit or on OpenCASCADE (the test's
// parameter), in inch units. The solid sits in a CS of its own; the operation CS is turned 30
// degrees about Z and moved. The oracle of the tests, the sphere's centre in the operation CS,
// comes from the two CSs' matrices multiplied out here.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "geometry/tests/cs_fixture.h"
#include "solids/bi/face_tessel.h"
#include "solids/bi/testkit/testkit.h"
#include "platform/tests/support/test_skip.h"

inline constexpr double kInch = 0.0254;
inline constexpr double kCentreM[3] = {0.01, 0.02, 0.005};  // metres, in the solid's CS
inline constexpr double kRadiusM = 0.0127;                   // half an inch

struct BodySphere {
  CBiId body{};
  UBiEntity face = 0;
  int16_t solidCS = 0, opCS = 0;
  cstest::M4 solidToOp{};           // the solid's CS into the operation CS
  std::array<double, 3> centre{};   // in the operation CS, inches
  double radius = kRadiusM / kInch;
};

class BodySphereTest : public cstest::CSTest, public ::testing::WithParamInterface<bool> {
 protected:
  // ready_ is set only when the modeller, its database and the units are in place.
  void SetUp() override {
    CSTest::SetUp();
    occt_ = GetParam();
    if (occt_) {
#ifdef KV_BI_MODULE
      BiFreeLibrary();
      ASSERT_EQ(BiLoadLibrary(KV_BI_MODULE), 0);
#else
      KV_SKIP_MISSING("the OpenCASCADE module is not built");
#endif
    } else {
      bi::InstallTestKit();
    }
    ASSERT_EQ(BiLibraryInit(), 0);
    ASSERT_EQ(BiDatabaseNew(), 0);
    BiErrorSilent(1);
    inches_ = PartUnitsInches();
    SetPartUnits(true);
    ready_ = true;
  }
  void TearDown() override {
    if (ready_) {
      SetPartUnits(inches_);
      BiDatabaseClose();
      if (occt_) BiFreeLibrary();
      SetCurOpCS(0);
      SetCurPathCS(0);
    }
    CSTest::TearDown();
  }
  // The sphere, its solid CS and the operation CS, which becomes current.
  void MakeSphere(BodySphere& s) {
    s.body = BiPrimitiveSphere(CBiPoint{kCentreM[0], kCentreM[1], kCentreM[2]}, kRadiusM);
    ASSERT_NE(uint64_t(s.body), 0u);
    s.face = CBiBody(s.body).face_n(0).entity();
    ASSERT_NE(s.face, 0u);
    s.solidCS = NewCSFromMatrix(cstest::Rot({1, 0, 0}, 10, {0.5, -0.25, 0.125}), 1, "Solid");
    s.opCS = NewCSFromMatrix(cstest::Rot({0, 0, 1}, 30, {1, 2, 3}), 1, "Operation");
    ASSERT_GT(s.solidCS, 0);
    ASSERT_GT(s.opCS, 0);
    SetCurOpCS(uint16_t(s.opCS));
    const cstest::M4 toPart = cstest::ToM4(*GetCSMatrix(s.solidCS));
    const cstest::M4 fromPart = cstest::Inverse(cstest::ToM4(*GetCSMatrix(s.opCS)));
    s.solidToOp = cstest::Mul(fromPart, toPart);
    s.centre = cstest::Apply(s.solidToOp, {kCentreM[0] / kInch, kCentreM[1] / kInch, kCentreM[2] / kInch});
  }
  bool occt_ = false, inches_ = false, ready_ = false;
};
