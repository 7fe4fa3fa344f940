#pragma once
// A dialog of the self-drawn item kinds (pop-ups, a strip of tabs, frames, etched lines, a user
// text, a background picture, a throttle) opened beside the twelve-item dialog, with the
// program's own look pictures (resources/kvmain/looks/) in the test file, a face-grey
// background, and golden comparisons of parts of the dialog's pixels.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tests/support/golden_png.h"
#include "platform/png_codec.h"
#include "platform/quickdraw.h"
#include "platform/resource_records.h"
#include "platform/themed_controls.h"
#include "toolkit/draw/colors.h"
#include "toolkit/tests/items_fixture.h"

namespace looks_test {

constexpr int16_t kLooks = 141;  // the looks dialog's window number
constexpr int16_t kLooksDlog = 3001;

enum LooksItem : int16_t {
  kPopUp = 1,
  kPopUpSingle = 2,
  kTabs = 3,
  kEtchedBox = 4,
  kEtchedRule = 5,
  kSunken = 6,
  kRaised = 7,
  kUserText = 8,
  kBGPict = 9,
  kInsideText = 10,
  kThrottle = 11,
  kInsideFrame = 12,
};

inline DitlRecord LooksItems() {
  DitlRecord d;
  d.items.push_back({0, {10, 10, 30, 150}, userItem, ""});     // 1 pop-up of three entries
  d.items.push_back({0, {40, 10, 60, 150}, userItem, ""});     // 2 pop-up of one entry
  d.items.push_back({0, {70, 10, 130, 250}, userItem, ""});    // 3 tabs
  d.items.push_back({0, {145, 12, 175, 110}, userItem, ""});   // 4 etched box
  d.items.push_back({0, {145, 130, 175, 131}, userItem, ""});  // 5 etched rule
  d.items.push_back({0, {192, 14, 206, 96}, userItem, ""});    // 6 sunken frame
  d.items.push_back({0, {192, 124, 206, 206}, userItem, ""});  // 7 raised frame
  d.items.push_back({0, {215, 10, 235, 200}, userItem, ""});   // 8 user text
  d.items.push_back({0, {10, 260, 110, 380}, userItem, ""});   // 9 background picture
  d.items.push_back({0, {40, 280, 60, 340}, statText, "On"});  // 10 inside it
  d.items.push_back({0, {125, 260, 141, 380}, userItem, ""});  // 11 throttle
  d.items.push_back({0, {80, 350, 100, 370}, userItem, ""});   // 12 a static frame inside 9
  return d;
}

// The PNG's pixels as a picture of our format (32 bits).
inline std::vector<uint8_t> PngPicture(const std::string& path) {
  DecodedPNG png;
  std::string error;
  EXPECT_TRUE(ReadPNGFile(path.c_str(), &png, &error)) << path << ": " << error;
  std::vector<uint32_t> words(size_t(png.width) * size_t(png.height));
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = uint32_t(png.rgb[3 * i]) << 16 | uint32_t(png.rgb[3 * i + 1]) << 8 | png.rgb[3 * i + 2];
  const Rect frame{0, 0, int16_t(png.height), int16_t(png.width)};
  PicHandle pic = NewPictureFromPixels(&frame, 32, words.data(), png.width * 4, false);
  EXPECT_NE(pic, nullptr);
  if (!pic) return {};
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*pic),
                             reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(Handle(pic)));
  KillPicture(pic);
  return bytes;
}

// A solid picture of w x h pixels of one colour.
inline std::vector<uint8_t> SolidPicture(int16_t w, int16_t h, uint32_t rgb) {
  std::vector<uint32_t> words(size_t(w) * size_t(h), rgb);
  const Rect frame{0, 0, h, w};
  PicHandle pic = NewPictureFromPixels(&frame, 32, words.data(), w * 4, false);
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*pic),
                             reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(Handle(pic)));
  KillPicture(pic);
  return bytes;
}

inline std::string SourceRoot() { return std::string(KV_TEST_DATA) + "/../../../"; }

inline std::string TempDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kv_looks_XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

// The colour of a pixel of a port as 0xRRGGBB.
inline uint32_t PixelOf(GrafPtr port, int16_t h, int16_t v) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  RGBColor c;
  GetCPixel(h, v, &c);
  SetPort(saved);
  return uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
}

constexpr uint32_t kFace = 0xDCDCDC;
constexpr uint32_t kWhitePx = 0xFFFFFF;
constexpr uint32_t kDisabledPx = 0x737373;

class LooksTest : public items_test::ItemsTest {
 protected:
  void SetUp() override {
    ItemsTest::SetUp();
    const std::string looks = SourceRoot() + "resources/kvmain/looks/";
    const std::pair<int16_t, const char*> pictures[] = {
        {161, "tab_left_end"},    {162, "tab_body"},          {163, "tab_right_end"},
        {164, "tab_joint_right_selected"}, {165, "tab_joint"}, {166, "tab_joint_left_selected"},
        {538, "slider_thumb"},    {542, "slider_left"},       {543, "slider_middle"},
        {544, "slider_right"},    {1001, "popup_arrow"}};
    for (const auto& [id, name] : pictures) file_.Add("PICT", id, PngPicture(looks + name + ".png"));
    file_.Add("PICT", 900, SolidPicture(8, 8, 0xCC2020));
    MenuRecord one;
    one.menuID = 602;
    one.title = "One";
    one.items.push_back({"Coolant flood and mist through the spindle"});
    file_.Add("MENU", 602, EncodeMenu(one));
    file_.Add("STR#", 710, EncodeStrList({"Roughing", "Finishing", "Drilling", "Tapping"}));
    DlogRecord dlog;
    dlog.bounds = {60, 60, 310, 460};
    dlog.procID = 0;
    dlog.visible = true;
    dlog.itemsID = kLooksDlog;
    dlog.title = "Looks";
    file_.Add("DLOG", kLooksDlog, EncodeDlog(dlog));
    file_.Add("DITL", kLooksDlog, EncodeDitl(LooksItems()));
    refnums.lumStrRefNum = file_.Ref();
    DialogPtr d = GetNewDialog(kLooksDlog, nullptr, reinterpret_cast<WindowPtr>(-1));
    ASSERT_NE(d, nullptr);
    gWindowTable[kLooks].window = d;
    gWindowTable[kLooks].resourceId = kLooksDlog;
    TKInitItemRecords(kLooks);
    SetPort(d);
    RGBColor face;
    SetRGBFaceGrey(&face);
    RGBBackColor(&face);
    Clear();
  }
  void TearDown() override {
    ZMKXSetThemedDrawingLogForTests(nullptr);
    ZMKXSetHotItemForTests(nullptr);
    ItemsTest::TearDown();
  }
  static DialogPtr Looks() { return gWindowTable[kLooks].window; }
  // The whole dialog back to its face grey.
  static void Clear() {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(Looks());
    EraseRect(&Looks()->portRect);
    SetPort(saved);
  }
  static Rect LooksBox(int16_t item) { return Box(item, kLooks); }
  static uint32_t Px(int16_t h, int16_t v) { return PixelOf(Looks(), h, v); }

  // Empty when the dialog's pixels in r equal the golden "looks/<name>.png" (KV_UPDATE_GOLDENS=1
  // rewrites it); else where they first differ, the drawn part left in the temporary folder.
  static std::string CompareWithGolden(const Rect& r, const std::string& name) {
    const Rect frame{0, 0, int16_t(r.bottom - r.top), int16_t(r.right - r.left)};
    CGrafPtr crop = NewOffscreenPort(&frame, 32);
    if (!crop) return "no port";
    // Copied in the crop's own port: black on white, so every colour arrives as it is.
    GrafPtr savedPort;
    GetPort(&savedPort);
    SetPort(crop);
    CopyBits(GetPortBitMapForCopyBits(Looks()), GetPortBitMapForCopyBits(crop), &r, &frame, srcCopy, nullptr);
    SetPort(savedPort);
    const std::string path = TempDir() + "/" + name + ".png";
    const bool saved = SavePortAsPNG(crop, path.c_str());
    DisposeOffscreenPort(crop);
    DecodedPNG actual;
    if (!saved || !ReadPNGFile(path.c_str(), &actual)) return "cannot save " + path;
    return kvtest::CompareImageWithGolden(actual, std::string(KV_TEST_DATA) + "/looks/" + name + ".png", name,
                                          path);
  }
  // How many pixels of r have the colour.
  static int CountColour(const Rect& r, uint32_t rgb) {
    int n = 0;
    for (int16_t v = r.top; v < r.bottom; ++v)
      for (int16_t h = r.left; h < r.right; ++h)
        if (Px(h, v) == rgb) ++n;
    return n;
  }
  // The columns of r holding a pixel of the colour: first and one past the last (0, 0 none).
  static std::pair<int16_t, int16_t> ColumnsOf(const Rect& r, uint32_t rgb) {
    int16_t first = 0, last = 0;
    bool any = false;
    for (int16_t h = r.left; h < r.right; ++h)
      for (int16_t v = r.top; v < r.bottom; ++v)
        if (Px(h, v) == rgb) {
          if (!any) first = h;
          any = true;
          last = int16_t(h + 1);
          break;
        }
    return {first, last};
  }
};

}  // namespace looks_test
