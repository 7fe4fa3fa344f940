// The engraving defaults read by a plug-in: every field from the stored record, the dialog's
// choices counted from 1, stored choices out of range refused with the fields before them filled,
// new defaults by the part's units, and an open dialog's values given back first.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/part_io.h"
#include "document/partio/defaults_store.h"
#include "document/tests/partio/partio_fixture.h"
#include "exchange/text/engraving.h"
#include "geometry/plane_geom.h"
#include "plugins/api/api_geo_edit.h"
#include "plugins/api/qv_plugin.h"

namespace {

class ApiEngraveData : public parttest::PartFlowTest {
 protected:
  void SetUp() override {
    PartFlowTest::SetUp();
    ASSERT_TRUE(NewPart("engrave.ekvx"));
    savedHooks_ = GetGeoEditApiHooks();
  }
  void TearDown() override {
    SetGeoEditApiHooks(savedHooks_);
    PartFlowTest::TearDown();
  }
  // A record whose every value differs from the factory one and from every other field.
  static EngravingParams Distinct() {
    EngravingParams p = DefaultEngravingParams(PartUnitsInches());
    std::strcpy(p.text, "not for plug-ins");
    std::strcpy(p.fontName, "DejaVu Sans Bold");
    std::strcpy(p.fontFile, "truetype/dejavu/DejaVuSans-Bold.ttf");
    p.base[0] = 1.5, p.base[1] = -2.25, p.base[2] = 3.125;
    p.height = 0.75;
    p.justification = 2;
    p.anchor = 4;
    p.angle = 30;
    p.arcRadius = 12.5;
    p.charSpacing = 0.01;
    p.wordSpacing = 0.02;
    p.lineSpacing = 0.03;
    p.direction = 3;
    p.arcMode = 0;
    p.lineOrder = 0;
    return p;
  }
  static qv_EngraveData Filled(uint8_t b) {
    qv_EngraveData d;
    std::memset(&d, b, sizeof d);
    return d;
  }
  GeoEditApiHooks savedHooks_;
};

TEST_F(ApiEngraveData, EveryFieldComesFromTheStoredDefaults) {
  StoreEngravingRecord(Distinct());
  qv_EngraveData d = Filled(0xAB);
  ASSERT_EQ(qv_GetEngraveData(&d), 0);
  EXPECT_STREQ(d.fontName, "DejaVu Sans Bold");
  // The rest of the name field is cleared, not left as the caller had it.
  EXPECT_EQ(d.fontName[255], 0);
  EXPECT_EQ(d.height, 0.75);
  EXPECT_EQ(d.base[0], 1.5);
  EXPECT_EQ(d.base[1], -2.25);
  EXPECT_EQ(d.base[2], 3.125);
  EXPECT_EQ(d.justification, 3);
  EXPECT_EQ(d.anchor, 5);
  EXPECT_EQ(d.angle, 30);
  EXPECT_EQ(d.arcRadius, 12.5);
  EXPECT_EQ(d.charSpacing, 0.01);
  EXPECT_EQ(d.wordSpacing, 0.02);
  EXPECT_EQ(d.lineSpacing, 0.03);
  EXPECT_EQ(d.arcMode, 2);
  EXPECT_EQ(d.direction, 4);
  EXPECT_EQ(d.lineOrder, 1);

  // Read as a plug-in built by a C compiler sees the 348 bytes: little-endian at fixed offsets.
  const auto* raw = reinterpret_cast<const uint8_t*>(&d);
  const auto i32 = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, raw + at, 4);
    return v;
  };
  const auto f64 = [&](size_t at) {
    double v;
    std::memcpy(&v, raw + at, 8);
    return v;
  };
  EXPECT_EQ(f64(256), 0.75);
  EXPECT_EQ(f64(272), -2.25);
  EXPECT_EQ(f64(280), 3.125);
  EXPECT_EQ(i32(288), 3);
  EXPECT_EQ(i32(292), 5);
  EXPECT_EQ(f64(304), 12.5);
  EXPECT_EQ(f64(328), 0.03);
  EXPECT_EQ(i32(336), 2);
  EXPECT_EQ(i32(344), 1);
}

TEST_F(ApiEngraveData, StoredChoicesAreCountedFromOne) {
  struct Case {
    int32_t justification, anchor, arcMode, direction, lineOrder;  // as stored
    int32_t apiJustification, apiAnchor, apiArcMode, apiDirection, apiLineOrder;
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 1, 1, 1, 1, 1},
      {1, 8, 0, 1, 1, 2, 9, 2, 2, 2},
      {2, 3, 2, 2, 0, 3, 4, 3, 3, 1},
      {0, 6, 1, 3, 1, 1, 7, 1, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.justification << " " << c.anchor << " " << c.arcMode << " "
                                    << c.direction << " " << c.lineOrder);
    EngravingParams p = Distinct();
    p.justification = c.justification, p.anchor = c.anchor, p.arcMode = c.arcMode;
    p.direction = c.direction, p.lineOrder = c.lineOrder;
    StoreEngravingRecord(p);
    qv_EngraveData d = Filled(0);
    ASSERT_EQ(qv_GetEngraveData(&d), 0);
    EXPECT_EQ(d.justification, c.apiJustification);
    EXPECT_EQ(d.anchor, c.apiAnchor);
    EXPECT_EQ(d.arcMode, c.apiArcMode);
    EXPECT_EQ(d.direction, c.apiDirection);
    EXPECT_EQ(d.lineOrder, c.apiLineOrder);
  }
}

TEST_F(ApiEngraveData, AChoiceOutOfRangeStopsTheReadWithTheFieldsBeforeItFilled) {
  struct Case {
    const char* what;
    void (*spoil)(EngravingParams&);
    int32_t result;
  };
  const Case cases[] = {
      {"justification 3", [](EngravingParams& p) { p.justification = 3; }, -2},
      {"justification -1", [](EngravingParams& p) { p.justification = -1; }, -2},
      {"anchor 9", [](EngravingParams& p) { p.anchor = 9; }, -3},
      {"arc mode 3", [](EngravingParams& p) { p.arcMode = 3; }, -4},
      {"arc mode -1", [](EngravingParams& p) { p.arcMode = -1; }, -4},
      {"direction 4", [](EngravingParams& p) { p.direction = 4; }, -5},
      {"line order 2", [](EngravingParams& p) { p.lineOrder = 2; }, -6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngravingParams p = Distinct();
    c.spoil(p);
    StoreEngravingRecord(p);
    qv_EngraveData d = Filled(0);
    EXPECT_EQ(qv_GetEngraveData(&d), c.result);
    // What comes before the refused choice is there; the refused one and all after it are not.
    EXPECT_STREQ(d.fontName, "DejaVu Sans Bold");
    EXPECT_EQ(d.base[2], 3.125);
    EXPECT_EQ(d.justification, c.result < -2 ? 3 : 0);
    EXPECT_EQ(d.anchor, c.result < -3 ? 5 : 0);
    EXPECT_EQ(d.lineSpacing, c.result < -3 ? 0.03 : 0.0);
    EXPECT_EQ(d.arcMode, c.result < -4 ? 2 : 0);
    EXPECT_EQ(d.direction, c.result < -5 ? 4 : 0);
    EXPECT_EQ(d.lineOrder, 0);
  }
}

TEST_F(ApiEngraveData, MissingDefaultsStartWithTheHeightOfThePartsUnits) {
  // The open part's own units answer.
  const uint8_t was = rPart.info.units;
  for (const bool inch : {true, false}) {
    SCOPED_TRACE(inch ? "inch" : "metric");
    rPart.info.units = inch ? 1 : 0;
    ASSERT_EQ(PartUnitsInches(), inch);
    ResetDefaultsFile();
    qv_EngraveData d = Filled(0x55);
    ASSERT_EQ(qv_GetEngraveData(&d), 0);
    EXPECT_EQ(d.height, inch ? 0.5 : 10.0);
    EXPECT_STREQ(d.fontName, "");
    EXPECT_EQ(d.base[0], 0.0);
    EXPECT_EQ(d.justification, 1);
    EXPECT_EQ(d.anchor, 7);
    EXPECT_EQ(d.arcMode, 1);
    EXPECT_EQ(d.direction, 1);
    EXPECT_EQ(d.lineOrder, 2);
  }
  rPart.info.units = was;
}

// What the dialog stores as it closes is what the plug-in reads.
EngravingParams gDialogValues;
int gCloses = 0;

TEST_F(ApiEngraveData, AnOpenDialogGivesItsValuesBackBeforeTheRead) {
  EngravingParams stored = Distinct();
  StoreEngravingRecord(stored);
  gDialogValues = stored;
  gDialogValues.height = 4.5;
  gDialogValues.anchor = 0;
  gCloses = 0;
  GeoEditApiHooks h = savedHooks_;
  h.closeEngravingDialog = [] {
    ++gCloses;
    StoreEngravingRecord(gDialogValues);
  };
  SetGeoEditApiHooks(h);
  qv_EngraveData d = Filled(0);
  ASSERT_EQ(qv_GetEngraveData(&d), 0);
  EXPECT_EQ(gCloses, 1);
  EXPECT_EQ(d.height, 4.5);
  EXPECT_EQ(d.anchor, 1);

  EXPECT_EQ(qv_GetEngraveData(nullptr), -1);
  EXPECT_EQ(gCloses, 1);
}

}  // namespace
