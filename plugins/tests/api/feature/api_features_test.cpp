// Feature sets through the exports: made and found by name without regard to case, listed and
// counted in table order, named, given faces of a solid, and their data block set, read, copied
// out and cleared; unknown ids and names are refused and change nothing. Oracle: the manager's own
// feature table and the geometry it lists for a feature set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "plugins/api/qv_plugin.h"
#include "plugins/attributes/feature_state.h"
#include "plugins/attributes/uatr.hpp"
#include "plugins/tests/internal/solid_part_fixture.h"

namespace {

using namespace solidpart;

// Each test makes its feature sets through the exports, keeps the ids they return, and compares
// later answers with those ids and with the shared feature table. That table outlives a single
// test, so it is reset both before and after, inside the lifetime of the base fixture. Nothing is
// reset or tested when the base fixture did not start, and such a test ends at once without
// failing.
class ApiFeatureSets : public OcctSolidPart {
 protected:
  void SetUp() override {
    OcctSolidPart::SetUp();
    if (started_) GetFeatureColorState().Reset();
  }
  void TearDown() override {
    if (started_) GetFeatureColorState().Reset();
    OcctSolidPart::TearDown();
  }
};

TEST_F(ApiFeatureSets, FeatureSetsAreMadeFoundListedAndNamed) {
  if (!started_) return;
  int32_t a = -1, b = -1, id = 7, n = -1;
  ASSERT_EQ(qv_CreateFeature("Pocket Floor", 0, nullptr, 0, &a), 0);
  const double red[3] = {1, 0, 0};
  // The second argument decides the kind: 1 makes a rule feature and 0 a plain one, as the table's
  // records confirm below.
  ASSERT_EQ(qv_CreateFeature("Datum", 1, red, 0, &b), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(qv_CreateFeature(nullptr, 0, nullptr, 0, &id), -1);
  EXPECT_EQ(qv_CreateFeature("x", 0, nullptr, 0, nullptr), -1);

  ASSERT_EQ(qv_GetFeatureID("pocket FLOOR", &id), 0) << "names are found without regard to case";
  EXPECT_EQ(id, a);
  // The whole name has to match, so the beginning of "Pocket Floor" finds nothing, and the 7 or
  // earlier id in the output is replaced by -1.
  EXPECT_EQ(qv_GetFeatureID("Pocket", &id), -1);
  EXPECT_EQ(id, -1);
  ASSERT_EQ(qv_GetNumFeatures(&n), 0);
  EXPECT_EQ(n, 2);
  std::vector<int32_t> ids(size_t(n), -9);
  ASSERT_EQ(qv_GetFeatureList(ids.data()), 0);
  EXPECT_EQ(ids, (std::vector<int32_t>{a, b}));
  EXPECT_EQ(GetFeatureColorState().GetFeatureRecord(b).kind, kFeatureKindRule);
  EXPECT_EQ(GetFeatureColorState().GetFeatureRecord(a).kind, kFeatureKindPlain);
  char name[256] = "x";
  ASSERT_EQ(qv_GetFeatureName(b, name), 0);
  EXPECT_STREQ(name, "Datum");
  std::strcpy(name, "kept");
  // Neither creation returned this id. The failed call leaves the caller's buffer alone.
  EXPECT_EQ(qv_GetFeatureName(a + b + 100, name), -1);
  EXPECT_STREQ(name, "kept");
}

TEST_F(ApiFeatureSets, FacesOfASolidJoinAFeatureSet) {
  if (!started_) return;
  const int32_t s = Add(BiPrimitiveBlock({0, 0, 0}, {0.01, 0.01, 0.01}), "block");
  const CBiFace face = CBiBody(GetSolidBiId(s)).first_topology().first_face();
  int32_t id = -1;
  ASSERT_EQ(qv_CreateFeature("Walls", 0, nullptr, 0, &id), 0);
  // Tried before the valid call, so the single geometry counted below also shows that the refusal
  // added nothing.
  EXPECT_EQ(qv_AddFaceToFeature(id + 50, s, int64_t(face.id())), -1) << "no such feature set";
  ASSERT_EQ(qv_AddFaceToFeature(id, s, int64_t(face.id())), 0);
  std::vector<UATR::Geos> geos;
  UATR::GetFeatureGeoList(id, geos);
  ASSERT_EQ(geos.size(), 1u);
  EXPECT_EQ(geos[0].kind, UATR::GEOS_FACE);
  EXPECT_EQ(geos[0].owner, s);
  EXPECT_EQ(uint64_t(geos[0].id), uint64_t(face.id()));
}

TEST_F(ApiFeatureSets, TheDataBlockIsSetCopiedOutAndCleared) {
  if (!started_) return;
  int32_t id = -1, size = -1, length = -1;
  ASSERT_EQ(qv_CreateFeature("Probe", 0, nullptr, 0, &id), 0);
  ASSERT_EQ(qv_GetFeatureExDataSize(id, &size), 0);
  EXPECT_EQ(size, 0);
  ASSERT_EQ(qv_SetFeatureExData(id, "abcdef", 6), 0);
  ASSERT_EQ(qv_GetFeatureExDataSize(id, &size), 0);
  EXPECT_EQ(size, 6);
  char buffer[8] = {};
  ASSERT_EQ(qv_GetFeatureExData(id, buffer), 0);
  EXPECT_EQ(std::memcmp(buffer, "abcdef", 6), 0);
  void* block = nullptr;
  // This form hands out a block of its own, which the caller must release with free; the form
  // above copies into the caller's buffer.
  ASSERT_EQ(qv_GetFeatureExData2(id, &length, &block), 0);
  ASSERT_EQ(length, 6);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::memcmp(block, "abcdef", 6), 0);
  std::free(block);
  EXPECT_EQ(qv_GetFeatureExData2(id, &length, nullptr), -1);

  // Length 0 clears the data even though the pointer is not null.
  ASSERT_EQ(qv_SetFeatureExData(id, "x", 0), 0);
  // A marker that is never dereferenced: it shows that the call itself writes the null.
  block = reinterpret_cast<void*>(1);
  ASSERT_EQ(qv_GetFeatureExData2(id, &length, &block), 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(block, nullptr) << "no block for no data";

  // An id that names no feature set: the lookup's negative status, nothing made.
  size = 5;
  // The size call reports an unknown id through its output and still returns 0, so a caller must
  // check the sign of the size. The other three return the negative status directly.
  EXPECT_EQ(qv_GetFeatureExDataSize(id + 40, &size), 0);
  EXPECT_LT(size, 0);
  EXPECT_LT(qv_GetFeatureExData(id + 40, buffer), 0);
  EXPECT_LT(qv_SetFeatureExData(id + 40, "abc", 3), 0);
  block = reinterpret_cast<void*>(1);
  EXPECT_LT(qv_GetFeatureExData2(id + 40, &length, &block), 0);
  EXPECT_EQ(block, nullptr);
}

}  // namespace
