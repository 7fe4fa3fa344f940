// Whether the solid selection holds a faceted body, as the process tests ask it: which body
// entries are looked at depends on the flag, and the answer is false without a selection.
#include <gtest/gtest.h>

#include <vector>

#include "document/opcreate/solid_bodies.h"

namespace {

std::vector<SolidSelectionBody> gBodies;

class FacetBody : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = GetSolidBodyHooks(); }
  void TearDown() override { SetSolidBodyHooks(saved_); }
  static void Install() {
    SolidBodyHooks h;
    h.selectionBodies = [](std::vector<SolidSelectionBody>& out) { out = gBodies; };
    h.isFacetBody = [](int32_t solid) { return solid >= 100; };  // solids 100 and up are faceted
    SetSolidBodyHooks(h);
  }

 private:
  SolidBodyHooks saved_;
};

TEST_F(FacetBody, TheFlagChoosesWhichBodiesAreLookedAt) {
  Install();
  struct C {
    const char* name;
    std::vector<SolidSelectionBody> bodies;
    bool withFlag, withoutFlag;
  };
  const C cases[] = {
      {"no selection", {}, false, false},
      {"a plain body with kind-0 entries", {{3, true, false}}, false, false},
      {"a faceted body with kind-0 entries", {{100, true, false}}, true, false},
      {"a faceted body with kind-2 entries only", {{100, false, true}}, false, true},
      {"a faceted body with both kinds", {{100, true, true}}, true, false},
      {"a faceted body with neither kind", {{100, false, false}}, false, false},
      {"a faceted body after plain ones", {{3, true, true}, {4, false, true}, {101, false, true}}, false, true},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    gBodies = c.bodies;
    EXPECT_EQ(AnySelectedFacetBody(true), c.withFlag);
    EXPECT_EQ(AnySelectedFacetBody(false), c.withoutFlag);
  }
}

TEST_F(FacetBody, WithoutTheSolidsNoBodyIsFaceted) {
  SetSolidBodyHooks(SolidBodyHooks{});
  EXPECT_FALSE(AnySelectedFacetBody(true));
  EXPECT_FALSE(AnySelectedFacetBody(false));
}

}  // namespace
