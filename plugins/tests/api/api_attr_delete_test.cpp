// Plug-ins removing attributes and attribute lists: an owner's list goes (emptied, the owner
// refers to none), an owner without one changes nothing.
#include <gtest/gtest.h>

#include "geometry/attr_lists.h"
#include "pathdata/tests/shape_test_support.h"
#include "plugins/api/api_codes.h"
#include "plugins/api/qv_plugin.h"

namespace {

class ApiAttrDelete : public shapetest::ShapeGeoTest {
 protected:
  void SetUp() override {
    ShapeGeoTest::SetUp();
    SetPartUnits(true);
  }
  void TearDown() override {
    FreeAttStore();
    ShapeGeoTest::TearDown();
  }
  static int32_t Id(const GeoRef& g) { return PackGeoId(g); }
};

TEST_F(ApiAttrDelete, NothingGoesBeforeThePartsAttributesAreLoaded) {
  ClearAttStore();
  EXPECT_EQ(qv_DeleteCSAttList(cs_), -1);
  EXPECT_EQ(qv_DeleteWGAttList(wg_), -1);
  EXPECT_EQ(qv_DeleteGeoAttList(Id(Point({0, 0, 0}))), -1);
}

TEST_F(ApiAttrDelete, OwnersLoseTheirListsOnce) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(DefineAttr("Depth", kAttrReal));
  const int32_t def = FindAttrDefKey("Depth");
  struct Owner {
    const char* what;
    int32_t (*add)(int32_t, void**);
    int32_t (*del)(int32_t);
    int32_t id;
  } owners[] = {
      {"CS", qv_AddCSAttList, qv_DeleteCSAttList, cs_},
      {"workgroup", qv_AddWGAttList, qv_DeleteWGAttList, wg_},
      {"entity", qv_AddGeoAttList, qv_DeleteGeoAttList, Id(Point({0, 0, 0}))},
  };
  for (const Owner& o : owners) {
    SCOPED_TRACE(o.what);
    void* list = nullptr;
    ASSERT_EQ(o.add(o.id, &list), 0);
    ASSERT_NE(list, nullptr);
    void* att = nullptr;
    ASSERT_EQ(qv_AddAttribute(list, def, &att), 0);
    ASSERT_EQ(GetAttListCount(static_cast<AttList*>(list)), 1);
    EXPECT_EQ(o.del(o.id), 0);
    EXPECT_EQ(GetAttListCount(static_cast<AttList*>(list)), 0);  // the old list is emptied
    EXPECT_EQ(o.del(o.id), -1);                                  // and the owner has none now
    void* fresh = nullptr;
    ASSERT_EQ(o.add(o.id, &fresh), 0);
    EXPECT_EQ(GetAttListCount(static_cast<AttList*>(fresh)), 0);
  }
}

TEST_F(ApiAttrDelete, AnEntityWithoutAListChangesNothing) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(DefineAttr("Depth", kAttrReal));
  const GeoRef with = Point({0, 0, 0}), without = Point({1, 0, 0});
  void* list = nullptr;
  ASSERT_EQ(qv_AddGeoAttList(Id(with), &list), 0);
  void* att = nullptr;
  ASSERT_EQ(qv_AddAttribute(list, FindAttrDefKey("Depth"), &att), 0);
  EXPECT_EQ(qv_DeleteGeoAttList(Id(without)), -1);
  EXPECT_EQ(qv_DeleteGeoAttList(Id(MakeGeoRef(90, kGeoPoint))), -1);  // no such entity
  EXPECT_EQ(GetGeoAttrSet(with), list);
  EXPECT_EQ(GetAttListCount(static_cast<AttList*>(list)), 1);
}

TEST_F(ApiAttrDelete, SingleAttributes) {
  ASSERT_TRUE(LoadAttributes(nullptr, 0, nullptr, 0));
  ASSERT_TRUE(DefineAttr("Depth", kAttrReal));
  ASSERT_TRUE(DefineAttr("Name", kAttrText));
  const int32_t depth = FindAttrDefKey("Depth"), name = FindAttrDefKey("Name");
  void* list = nullptr;
  ASSERT_EQ(qv_AddCSAttList(cs_, &list), 0);
  void* att = nullptr;
  ASSERT_EQ(qv_AddAttribute(list, depth, &att), 0);
  EXPECT_EQ(qv_DeleteAttribute(nullptr, depth), -1);
  EXPECT_EQ(qv_DeleteAttribute(list, -1), -2);
  EXPECT_EQ(qv_DeleteAttribute(list, GetPartAttDefCount()), -2);
  EXPECT_EQ(qv_DeleteAttribute(list, name), -2);  // the list holds none of it
  EXPECT_EQ(GetAttListCount(static_cast<AttList*>(list)), 1);
  EXPECT_EQ(qv_DeleteAttribute(list, depth), 0);
  EXPECT_EQ(GetAttListCount(static_cast<AttList*>(list)), 0);
  EXPECT_EQ(qv_DeleteAttribute(list, depth), -2);
}

}  // namespace
