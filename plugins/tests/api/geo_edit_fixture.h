#pragma once
// A part open in inches with the geometry-editing exports on their own (no shell hooks) and the
// selection list dead and empty: the state the geometry exports' tests start from.
#include "document/part_io.h"
#include "geometry/select_list.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/api_geo_edit.h"

namespace geoedittest {

class GeoEditTest : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    SetPartUnits(true);
    rPart.open = 1;
    saved_ = GetGeoEditApiHooks();
    SetGeoEditApiHooks({});
    GetGeoSelectList().SetLive(0);
    GetGeoSelectList().Clear(false);
  }
  void TearDown() override {
    GetGeoSelectList().Clear(false);
    GetGeoSelectList().SetLive(1);
    SetGeoEditApiHooks(saved_);
    rPart.open = 0;
    ShapeGeoTest::TearDown();
  }

 private:
  GeoEditApiHooks saved_;
};

}  // namespace geoedittest
