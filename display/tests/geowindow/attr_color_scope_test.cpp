// The pen colour chooser asks the attribute colour of the entity in the drawing scope: a colour
// found replaces the entity's normal colour; none, or no scope, leaves the colour table's.
#include <gtest/gtest.h>

#include "display/geowindow/attr_color_scope.h"
#include "display/geowindow/geo_primitives.h"
#include "display/opengl/opengl_render.h"
#include "display/tests/support/geo_window_fixture.h"

namespace {

using geowin::GeoWindowTest;
using geowin::Rgb24;

// A colour source of our own: entity (slot 4, type 1) of workgroup 2 is orange.
int32_t gKey = -1, gWG = -1;
std::vector<std::string> gCalls;
void Begin(int32_t index, int32_t type, int32_t wg) {
  gKey = index * 20 + type;
  if (wg != -1) gWG = wg;
  gCalls.push_back("begin " + std::to_string(gKey));
}
void End() {
  gKey = -1;
  gCalls.push_back("end");
}
bool Scoped(uint16_t* r, uint16_t* g, uint16_t* b) {
  if (gKey != 4 * 20 + 1 || gWG != 2) return false;
  *r = 0xFFFF, *g = 0x8080, *b = 0;
  return true;
}

class AttrColorScopeTest : public GeoWindowTest {
 protected:
  void SetUp() override {
    GeoWindowTest::SetUp();
    gKey = gWG = -1;
    gCalls.clear();
    SetAttrColorScopeHooks({Begin, End, Scoped});
  }
  void TearDown() override {
    SetAttrColorScopeHooks({});
    GeoWindowTest::TearDown();
  }
  static uint32_t Chosen(int32_t kind, bool selected) {
    EXPECT_EQ(ChooseEntityColor(kind, 0, selected, 0x80, 0, -1), kColorApplied);
    RGBColor c;
    GetForeColor(&c);
    return Rgb24(c);
  }
};

}  // namespace

TEST_F(AttrColorScopeTest, TheScopedEntitysColourReplacesTheNormalOne) {
  const uint32_t normal = Chosen(0, false);
  {
    const AttrColorScope scope(4, 1, 2);
    EXPECT_EQ(Chosen(0, false), 0xFF8000u) << "the entity's attribute colour";
    EXPECT_EQ(Chosen(0, true), 0xFF8000u) << "selected as well";
    EXPECT_NE(Chosen(6, false), 0xFF8000u) << "the fixed kinds keep their table colour";
  }
  EXPECT_EQ(Chosen(0, false), normal) << "after the scope";
  {
    const AttrColorScope other(5, 1, -1);  // the workgroup stays 2
    EXPECT_EQ(Chosen(0, false), normal) << "an entity without a colour";
  }
  EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 81", "end", "begin 101", "end"}));
  SetAttrColorScopeHooks({});
  const AttrColorScope none(4, 1, 2);
  EXPECT_EQ(Chosen(0, false), normal) << "without the user attributes nothing changes";
}
