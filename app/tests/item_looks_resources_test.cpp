// The program's own file as the build makes it holds the pictures of the classic item looks in
// the sizes the looks rely on.
#include <gtest/gtest.h>

#include <string>

#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/types.h"

namespace {

struct Size2 {
  int16_t width, height;
};

Size2 FrameOf(int16_t id) {
  Handle h = Get1Resource(FourCC("PICT"), id);
  EXPECT_NE(h, nullptr) << "'PICT' " << id;
  if (!h || !*h) return {0, 0};
  const Picture& p = **reinterpret_cast<PicHandle>(h);
  return {int16_t(p.picFrame.right - p.picFrame.left), int16_t(p.picFrame.bottom - p.picFrame.top)};
}

TEST(ItemLookPictures, TheProgramsFileHoldsThemInTheSizesTheLooksUse) {
  const std::string path = std::string(KV_PROGRAM_DIR) + "/kvmain.rsc";
  const int16_t ref = openresfile(path.c_str(), fsRdPerm);
  ASSERT_GT(ref, 0) << path;
  UseResFile(ref);
  // The tab strip: every piece as high as the body (the tab height); a click finds its tab by
  // a stride of the tab width plus the end piece, so the joints must be as wide as the ends.
  const Size2 body = FrameOf(162), end = FrameOf(161);
  for (int16_t id = 161; id <= 166; ++id) EXPECT_EQ(FrameOf(id).height, body.height) << id;
  EXPECT_EQ(FrameOf(163).width, end.width);
  for (int16_t id : {164, 165, 166}) EXPECT_EQ(FrameOf(id).width, end.width) << id;
  EXPECT_GT(end.width, 0);
  // The pop-up arrow fills the box it is drawn into: 15 x 8.
  EXPECT_EQ(FrameOf(1001).width, 15);
  EXPECT_EQ(FrameOf(1001).height, 8);
  // The slider: the thumb as high as the track pieces, which the item's height stretches.
  const Size2 thumb = FrameOf(538);
  EXPECT_GT(thumb.width, 0);
  for (int16_t id : {542, 543, 544}) EXPECT_EQ(FrameOf(id).height, thumb.height) << id;
  CloseResFile(ref);
}

}  // namespace
