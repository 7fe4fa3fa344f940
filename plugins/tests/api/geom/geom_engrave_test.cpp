// The engraving defaults a plug-in sets: every field into the stored defaults and back out
// through the reading export, the choices' ranges refused before anything is stored.
#include <gtest/gtest.h>

#include <cstring>

#include "document/part_io.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/text/engraving.h"
#include "plugins/api/api_geo_edit.h"
#include "plugins/api/geom/geom_api.h"

namespace {

// A namespace-scope counter, so that the captureless lambda installed in SetUp can reach it; SetUp
// zeroes it for each test.
int gPrimed = 0;

class ApiSetEngrave : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("engrave-set.ekvx"));
    // The hooks outlive a single test, so both sets are kept before being replaced and TearDown
    // puts them back.
    saved_ = GetApiGeomHooks();
    savedEdit_ = GetGeoEditApiHooks();
    SetGeoEditApiHooks({});
    gPrimed = 0;
    ApiGeomHooks h;
    h.primeEngravingWindow = [] { ++gPrimed; };
    SetApiGeomHooks(h);
  }
  void TearDown() override {
    SetApiGeomHooks(saved_);
    SetGeoEditApiHooks(savedEdit_);
    PartFlowTest::TearDown();
  }
  // Choices count from 1 here, and each is in range. Clearing the whole record first also fixes
  // padding and the bytes behind the font name's terminator, which the memcmp of the round trip
  // compares.
  static qv_EngraveData Record() {
    qv_EngraveData d;
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.fontName, "DejaVu Serif");
    d.height = 0.4;
    d.base[0] = 1, d.base[1] = 2, d.base[2] = -3;
    d.justification = 3;
    d.anchor = 9;
    d.angle = 15;
    d.arcRadius = 7;
    d.charSpacing = 0.1;
    d.wordSpacing = 0.2;
    d.lineSpacing = 0.3;
    d.arcMode = 2;
    d.direction = 4;
    d.lineOrder = 1;
    return d;
  }
  ApiGeomHooks saved_;
  GeoEditApiHooks savedEdit_;
};

TEST_F(ApiSetEngrave, TheRecordBecomesTheDefaults) {
  const qv_EngraveData in = Record();
  ASSERT_EQ(qv_SetEngraveData(&in), 0);
  EXPECT_EQ(gPrimed, 1);
  EngravingParams p;
  GetEngravingDefaults(&p);
  EXPECT_STREQ(p.fontName, "DejaVu Serif");
  // Choices are stored one lower than the interface gives them: justification 3 becomes 2, anchor
  // 9 becomes 8, direction 4 becomes 3.
  EXPECT_EQ(double(p.justification), 2);
  EXPECT_EQ(double(p.anchor), 8);
  EXPECT_EQ(double(p.arcMode), 0);  // the second choice at the interface is stored as 0
  EXPECT_EQ(double(p.direction), 3);
  EXPECT_EQ(double(p.lineOrder), 0);
  EXPECT_EQ(double(p.base[2]), -3);
  // Left uninitialised, so the comparison holds only if the export writes every byte.
  qv_EngraveData out;
  ASSERT_EQ(qv_GetEngraveData(&out), 0);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
}

TEST_F(ApiSetEngrave, AChoiceOutOfRangeStoresNothing) {
  const qv_EngraveData good = Record();
  ASSERT_EQ(qv_SetEngraveData(&good), 0);
  EngravingParams before;
  GetEngravingDefaults(&before);
  // Each row gives the code of the field it spoils. The last spoils two, anchor and line order,
  // and expects -3 rather than -6, which pins the order of the checks.
  struct Case {
    const char* what;
    void (*spoil)(qv_EngraveData&);
    int32_t code;
  } cases[] = {
      {"justification 0", [](qv_EngraveData& d) { d.justification = 0; }, -2},
      {"justification 4", [](qv_EngraveData& d) { d.justification = 4; }, -2},
      {"anchor 10", [](qv_EngraveData& d) { d.anchor = 10; }, -3},
      {"anchor 0", [](qv_EngraveData& d) { d.anchor = 0; }, -3},
      {"arc mode 4", [](qv_EngraveData& d) { d.arcMode = 4; }, -4},
      {"direction 5", [](qv_EngraveData& d) { d.direction = 5; }, -5},
      {"line order 3", [](qv_EngraveData& d) { d.lineOrder = 3; }, -6},
      {"the first bad field wins", [](qv_EngraveData& d) { d.anchor = 10, d.lineOrder = 0; }, -3},
  };
  for (const Case& k : cases) {
    qv_EngraveData d = good;
    // A height unlike the stored 0.4: a setter that stored fields before checking the choices
    // would show up in the comparison below.
    d.height = 9.5;
    k.spoil(d);
    EXPECT_EQ(qv_SetEngraveData(&d), k.code) << k.what;
    EngravingParams now;
    GetEngravingDefaults(&now);
    EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0) << k.what;
  }
  EXPECT_EQ(qv_SetEngraveData(nullptr), -1);
}

}  // namespace
