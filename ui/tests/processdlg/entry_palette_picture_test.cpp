// The helix entry palette (window 63) of a pocket process as drawn: choice 2 with the cursor in
// the slope item shows help picture 3205. The picture item is compared with picture 3205 drawn
// alone from the program's images file, and the whole palette with its golden image.
#include <gtest/gtest.h>

#include <string>

#include "display/tests/support/image_compare.h"
#include "document/op_info.h"
#include "platform/dialogs.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/tests/support/screen_pixels.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/pictures/pic_cache.h"
#include "toolkit/toolkit_hooks.h"
#include "ui/processdlg/entry_palettes.h"
#include "ui/tests/processdlg/palettes_fixture.h"

namespace {

// Points the toolkit's picture lookup at the images file for one test and puts the previous hooks
// back afterwards, so that the palette and the pictures drawn alone come from the same file.
class EntryPalettePicture : public procdlgtest::PalettesTest {
 protected:
  // Static because the lambda handed to the hooks captures nothing and can reach the file number
  // only this way.
  static inline int16_t images_ = -1;
  void SetUp() override {
    PalettesTest::SetUp();
    const std::string lang = KV_LANGUAGE_FILE;
    // The + 1 keeps the slash. Without a slash, npos + 1 wraps to 0 and the bare file name is
    // left.
    const std::string path = lang.substr(0, lang.rfind('/') + 1) + "images.rsc";
    images_ = openresfile(path.c_str(), fsRdPerm);
    ASSERT_GT(images_, 0) << path;
    saved_ = GetToolkitHooks();
    ToolkitHooks t = saved_;
    t.imagesFile = [] { return images_; };
    SetToolkitHooks(t);
    // Pictures cached under the previous hooks would otherwise be found before the new file is
    // asked.
    gPicCache.Clear();
    EndMill(1, 0.25, 0.0);
  }
  void TearDown() override {
    PalettesTest::TearDown();
    gPicCache.Clear();
    // The old hooks return before the file closes, so the lookup does not hand out the number of a
    // closed file.
    SetToolkitHooks(saved_);
    if (images_ > 0) CloseResFile(images_);
    images_ = -1;
  }
  ToolkitHooks saved_{};
};

DecodedPNG Crop(const DecodedPNG& img, const Rect& r) {
  DecodedPNG out;
  out.width = r.right - r.left;
  out.height = r.bottom - r.top;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      // The pixel comes as 0xRRGGBB: 0x123456 is stored as the bytes 0x12, 0x34, 0x56. The right
      // and bottom edges are exclusive.
      const uint32_t c = kvimage::PixelOrBlack(img, x, y);
      out.rgb.insert(out.rgb.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    }
  return out;
}

DecodedPNG Alone(int16_t id, int16_t w, int16_t h) {
  // A Rect lists top, left, bottom, right, which is why the height precedes the width.
  const Rect r{0, 0, h, w};
  CGrafPtr port = NewOffscreenPort(&r, 32);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(reinterpret_cast<GrafPtr>(port));
  RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
  RGBBackColor(&white);
  // White gives a definite value to pixels the picture leaves untouched; they take part in the
  // comparison too.
  EraseRect(&r);
  PicHandle pic = GetPictFromResFiles(id);
  EXPECT_NE(pic, nullptr) << "PICT " << id;
  if (pic) DrawPicture(pic, &r);
  DecodedPNG img = xtest::PortRGB(port, w, h);
  SetPort(saved);
  DisposeOffscreenPort(port);
  return img;
}

bool SamePixels(const DecodedPNG& a, const DecodedPNG& b) {
  // The sizes are needed as well as the bytes: images of 2 by 6 and 3 by 4 pixels have equally
  // long data.
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

TEST_F(EntryPalettePicture, ChoiceTwoWithTheCursorInTheSlopeShowsPicture3205) {
  trOpInfo r = Mill(2);
  r.set(OpInfoCut::kPocketType, int32_t(1));
  r.set(kPocketEntryFields.choice, int32_t(2));
  r.set(kPocketEntryFields.slope, 0.1);
  r.set(kPocketEntryFields.radiusFactor, 2.0);
  // The pitch agrees with the other fields: radius 2.0 * 0.25 = 0.5, divided by pi * 0.1, is about
  // 1.59.
  r.set(kPocketEntryFields.pitch, 0.5 / (3.14159265358979323846 * 0.1));
  MakeCurrent(1, r, 1);
  ASSERT_TRUE(NewDlogWindow(kEntryPaletteDialog63, kEntryPalette63));
  BuildEntryPalette63();
  WindowPtr w = GetWindowOfNumber(kEntryPalette63);
  ASSERT_NE(w, nullptr);
  SelectDialogItemText(w, 8, 0, 32767);
  UpdateEntryHelpPicture63();
  EXPECT_EQ(LastEntryHelpPicture63(), 3205);
  ShowWindow(w);
  DrawDialog(w);
  const Rect port = w->portRect;
  const DecodedPNG shot = xtest::PortRGB(reinterpret_cast<CGrafPtr>(w), port.right - port.left, port.bottom - port.top);
  const Rect box = TKGetItemRecRect(kEntryPalette63, kEntryHelpItem63);
  const int16_t bw = int16_t(box.right - box.left), bh = int16_t(box.bottom - box.top);
  const DecodedPNG seen = Crop(shot, box);
  EXPECT_TRUE(SamePixels(seen, Alone(3205, bw, bh))) << "item 38 does not show picture 3205";
  // The neighbouring pictures must differ from the item, or the match with 3205 would prove
  // little, for instance if they all came out blank.
  for (int16_t other : {3199, 3200, 3201, 3202, 3203, 3204})
    EXPECT_FALSE(SamePixels(seen, Alone(other, bw, bh))) << other;
  EXPECT_EQ(kvimage::CompareWithGolden(shot, "helix_entry_palette_slope.png", {}), "");
}

}  // namespace
