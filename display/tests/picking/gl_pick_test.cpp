// The OpenGL renderer's pick inside the pick rectangle, over a block drawn in the window.
#include "display/picking/hit_tests.h"
#include "display/picking/solid_picks.h"
#include "display/tests/support/solid_gl_fixture.h"

#include <gtest/gtest.h>

namespace geowin {
namespace {

// Draws a solid block, finds its top face from the model's own face boxes, and checks that a pick
// over the drawn picture reports that same face. The pick reads what was rendered, so drawing
// comes before picking.
class GLPickTest : public SolidGLTest {};

TEST_F(GLPickTest, TheRendererFindsTheFaceThatShowsInThePickRectangle) {
  const CBiId id = BiPrimitiveBlock({-4, -3, -2}, {5, 3, 2});
  Add(id, 1);
  const CBiBody box(id);
  UBiEntity top = 0;
  for (CBiFace f = box.first_topology().first_face(); f.is(); f = f.next()) {
    const CBiBBox b = f.precise_bbox();
    // Both ends must lie at z = 2: a side face also reaches 2 but starts at -2, so testing the
    // maximum alone would accept it.
    if (std::fabs(b.minpnt.z - 2) < 1e-9 && std::fabs(b.maxpnt.z - 2) < 1e-9) top = f.entity();
  }
  ASSERT_NE(top, 0u);
  Render();
  std::vector<SolidHit> hits;
  SetPickAperture(Point{int16_t(V(0.5)), int16_t(H(0.5))}, -1);
  EXPECT_TRUE(PickRegionGL(ViewWorldCS(), &hits));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].solid, 1);
  EXPECT_EQ(hits[0].face, int32_t(top));
  // The vector still holds the first pick's hit, so finding it empty afterwards proves that a miss
  // clears old results.
  SetPickAperture(Point{int16_t(V(0)), int16_t(H(9))}, -1);  // beside the block
  EXPECT_FALSE(PickRegionGL(ViewWorldCS(), &hits));
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace geowin
