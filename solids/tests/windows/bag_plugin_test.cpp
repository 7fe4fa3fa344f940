// The body bag plug-in through a fake module that records what it is sent and answers as told:
// the path rule that finds it, the messages in both directions, the blocks and their checks,
// and the 3 x 3 filter of the halo.
#include "solids/windows/bag_plugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "solids/tests/table/table_fixture.h"
#include "platform/oswin/oswin_gdi.h"
#include "platform/toolbox_util.h"
#include "solids/windows/bag_thumbnails.h"
#include "solids/windows/solid_thumbnails.h"
#include "solids/selection/solid_list.h"
#include "solids/windows/bag_selection.h"
#include "solids/windows/body_bag.h"
#include "document/partio/part_document.h"
#include "services/plugin_lookup.h"

namespace {

struct Sent {
  int32_t message;
  intptr_t a, b;
};
struct FakeModules {
  std::vector<std::string> paths;
  std::vector<Sent> sent;  // to the bag plug-in
  std::vector<int32_t> to;  // the index each message went to
  intptr_t host = 0;
  int32_t open = 1;       // answer to 4103
  uint8_t shown = 1;      // answer byte of 4097
  int32_t placeOnSave = 0;  // a solid the module places through the host when told of a save
};
FakeModules* gFake = nullptr;

intptr_t FakeGetInfo(int32_t index, int32_t message, intptr_t a, intptr_t b) {
  gFake->sent.push_back({message, a, b});
  gFake->to.push_back(index);
  switch (message) {
    case 4096: gFake->host = a; return 0;
    case 4103: return gFake->open;
    case 4097:
      if (b) reinterpret_cast<uint8_t*>(b)[8] = gFake->shown;
      return 0;
    case 4109:
      if (gFake->placeOnSave && gFake->host) {
        // left 5, top 6, width 50, height 60
        uint8_t p[24] = {};
        const int32_t f[4] = {5, 6, 50, 60};
        std::memcpy(p, &gFake->placeOnSave, 4);
        p[4] = 1;
        std::memcpy(p + 8, f, 16);
        reinterpret_cast<intptr_t (*)(intptr_t, intptr_t, intptr_t)>(gFake->host)(4098, 1, reinterpret_cast<intptr_t>(p));
      }
      return 0;
    case 4124:
      if (!b) return 0;
      *reinterpret_cast<int32_t*>(b) = 9;
      return 1;
    default: return 0;
  }
}

class BagPluginTest : public solidtest::SolidTableTest {
 protected:
  void SetUp() override {
    SolidTableTest::SetUp();
    gFake = &fake_;
    ClearBagRows();
    InstallBodyBag();
    InstallBagPlugin();
    ResetBagPluginSlot();
    BagPluginTable t;
    t.count = [] { return int32_t(gFake->paths.size()); };
    t.path = [](int32_t i) { return gFake->paths[size_t(i)].c_str(); };
    t.getInfo = FakeGetInfo;
    SetBagPluginTable(t);
    a_ = AddBlock("a");
    b_ = AddBlock("b");
  }
  void TearDown() override {
    SetBagPluginTable(BagPluginTable{});
    ResetBagPluginSlot();
    SetBodyBagViewHooks(BodyBagViewHooks{});
    ClearBagRows();
    gFake = nullptr;
    SolidTableTest::TearDown();
  }
  std::vector<int32_t> Messages() const {
    std::vector<int32_t> m;
    for (const Sent& s : fake_.sent) m.push_back(s.message);
    return m;
  }
  void Load(std::vector<std::string> paths) {
    fake_.paths = std::move(paths);
    FindBagPlugin();
  }
  static void SetThumb(int32_t s, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    const int16_t t[4] = {top, left, bottom, right};
    std::memcpy(GetSolidRecPtr(s)->thumbRect, t, sizeof t);
  }
  static std::vector<int16_t> Thumb(int32_t s) {
    int16_t t[4];
    std::memcpy(t, GetSolidRecPtr(s)->thumbRect, sizeof t);
    return {t[0], t[1], t[2], t[3]};
  }

  FakeModules fake_;
  int32_t a_ = 0, b_ = 0;
};

TEST(BagPluginPath, TheModuleCountsOnlyAtTheStartOrAfterASeparator) {
  struct Case {
    const char* path;
    bool taken;
  } cases[] = {
      {"solidstash.so", true},
      {"/opt/kv/plugins/SolidStash.so", true},
      {"C:\\plug-ins\\solidstash.so", true},
      {"/opt/kv/plugins/mysolidstash.so", false},
      {"mysolidstash.so", false},
      {"/opt/other.so", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsBagPluginPath(c.path), c.taken) << c.path;
  EXPECT_FALSE(IsBagPluginPath(nullptr));
}

TEST_F(BagPluginTest, DiscoveryTakesTheFirstMatchOnceAndRegistersTheHost) {
  Load({"/p/mysolidstash.so", "/p/other.so", "/p/solidstash.so", "/q/solidstash.so"});
  EXPECT_EQ(GetBagPluginSlot(), 2);
  ASSERT_EQ(Messages(), std::vector<int32_t>{4096});
  EXPECT_EQ(fake_.to[0], 2);
  EXPECT_NE(fake_.host, 0);
  fake_.paths = {"/p/solidstash.so"};
  FindBagPlugin();  // looked already: a module loaded later is not seen
  EXPECT_EQ(GetBagPluginSlot(), 2);
  // Without a match the slot is -1 and every message is dropped with 0.
  ResetBagPluginSlot();
  fake_.sent.clear();
  Load({"/p/mysolidstash.so"});
  EXPECT_EQ(GetBagPluginSlot(), -1);
  EXPECT_EQ(SendBagMessage(GetBagPluginSlot(), 4103, 0, 0), 0);
  EXPECT_EQ(ZizaRovSendMessage(13, 0, 0), 0);
  EXPECT_TRUE(fake_.sent.empty());
}

TEST_F(BagPluginTest, TheBagTellsThePluginAndAsksWhatItShows) {
  Load({"solidstash.so"});
  fake_.sent.clear();
  BagSolid(a_, false);
  ASSERT_FALSE(fake_.sent.empty());
  EXPECT_EQ(fake_.sent[0].message, 4100);
  EXPECT_EQ(fake_.sent[0].a, a_);
  EXPECT_EQ(fake_.sent[0].b, 0);
  // Not bagged: shown, without asking.
  fake_.sent.clear();
  EXPECT_TRUE(IsSolidShownInBag(b_));
  EXPECT_TRUE(fake_.sent.empty());
  // Bagged: the plug-in's answer to 4097 (block in b, the solid at 0), while its window is open.
  EXPECT_TRUE(IsSolidShownInBag(a_));
  fake_.shown = 0;
  EXPECT_FALSE(IsSolidShownInBag(a_));
  bool asked = false;
  for (const Sent& s : fake_.sent)
    if (s.message == 4097) asked = s.a == 3;
  EXPECT_TRUE(asked);
  fake_.open = 0;  // its window closed: not shown, whatever it would answer
  fake_.shown = 1;
  EXPECT_FALSE(IsSolidShownInBag(a_));
}

TEST_F(BagPluginTest, PassThroughKindsMapToTheirMessages) {
  Load({"solidstash.so"});
  struct Case {
    int32_t kind, message;
  } cases[] = {{0, 4111}, {13, 4124}, {14, 4125}, {15, 4127}, {16, 4129}, {-1, 4129}};
  for (const Case& c : cases) {
    fake_.sent.clear();
    ZizaRovSendMessage(c.kind, 1, 0);
    ASSERT_EQ(fake_.sent.size(), 1u);
    EXPECT_EQ(fake_.sent[0].message, c.message) << c.kind;
  }
  int32_t value = -1;
  EXPECT_EQ(ZizaRovSendMessage(13, a_, reinterpret_cast<intptr_t>(&value)), 1);
  EXPECT_EQ(value, 9);
}

TEST_F(BagPluginTest, TheHostAnswersRectanglesOnlyForLiveBaggedSolids) {
  Load({"solidstash.so"});
  using Host = intptr_t (*)(intptr_t, intptr_t, intptr_t);
  const Host host = reinterpret_cast<Host>(fake_.host);
  ASSERT_NE(host, nullptr);
  BagSolid(a_, false);
  SetThumb(a_, 10, 20, 80, 100);
  // 4097 kind 1: right, bottom, width, height of a bagged solid.
  uint8_t q[24];
  std::memset(q, 0xEE, sizeof q);
  std::memcpy(q, &a_, 4);
  EXPECT_EQ(host(4097, 1, reinterpret_cast<intptr_t>(q)), 0);
  int32_t v[4];
  std::memcpy(v, q + 8, 16);
  EXPECT_EQ(q[4], 1);
  EXPECT_EQ(v[0], 100);
  EXPECT_EQ(v[1], 80);
  EXPECT_EQ(v[2], 80);
  EXPECT_EQ(v[3], 70);
  // Not bagged, out of range, none: shown 0 and the fields untouched.
  for (int32_t s : {b_, 0, 99, -3}) {
    std::memset(q, 0xEE, sizeof q);
    std::memcpy(q, &s, 4);
    EXPECT_EQ(host(4097, 1, reinterpret_cast<intptr_t>(q)), 0);
    EXPECT_EQ(q[4], 0) << s;
    for (int i = 8; i < 24; ++i) EXPECT_EQ(q[i], 0xEE) << s;
  }
  EXPECT_EQ(host(4097, 1, 0), 0);  // a null block
  // 4098 kind 1: the rectangle from left, top, width, height, only with the valid flag.
  auto place = [&](int32_t s, uint8_t valid) {
    uint8_t p[24] = {};
    const int32_t f[4] = {5, 6, 50, 60};  // left, top, width, height
    std::memcpy(p, &s, 4);
    p[4] = valid;
    std::memcpy(p + 8, f, 16);
    return host(4098, 1, reinterpret_cast<intptr_t>(p));
  };
  EXPECT_EQ(place(a_, 0), 0);
  EXPECT_EQ(Thumb(a_), (std::vector<int16_t>{10, 20, 80, 100}));
  SetThumb(b_, 1, 2, 3, 4);
  EXPECT_EQ(place(b_, 1), 0);  // not bagged
  EXPECT_EQ(Thumb(b_), (std::vector<int16_t>{1, 2, 3, 4}));
  EXPECT_EQ(place(99, 1), 0);
  EXPECT_EQ(host(4098, 1, 0), 0);
  EXPECT_EQ(place(a_, 1), 0);
  EXPECT_EQ(Thumb(a_), (std::vector<int16_t>{6, 5, 66, 55}));
  // An unknown message is ignored.
  EXPECT_EQ(host(4300, 1, reinterpret_cast<intptr_t>(q)), 0);
}

namespace hostmsg {
bool gCam = false;
int gRefreshed = 0;
int gButtonSwitched = 0;
bool gButtonOn = false;
std::vector<bool> gHilite;
}  // namespace hostmsg

class BagHostTest : public BagPluginTest {
 protected:
  using Host = intptr_t (*)(intptr_t, intptr_t, intptr_t);
  void SetUp() override {
    BagPluginTest::SetUp();
    Load({"solidstash.so"});
    host_ = reinterpret_cast<Host>(fake_.host);
    ASSERT_NE(host_, nullptr);
    hostmsg::gCam = false;
    hostmsg::gRefreshed = 0;
    BagSelectionHooks h;
    h.camPaletteOpen = [] { return hostmsg::gCam; };
    h.selectionColour = [](int32_t number, float rgb[3]) {
      if (number != 1) return false;
      rgb[0] = 1.0f;  // pure red
      rgb[1] = rgb[2] = 0.0f;
      return true;
    };
    h.refreshPaletteButtons = [] { ++hostmsg::gRefreshed; };
    SetBagSelectionHooks(h);
    BodyBagViewHooks v = GetBodyBagViewHooks();
    v.bagButtonOn = [] { return hostmsg::gButtonOn; };
    v.switchBagButtonOn = [] { ++hostmsg::gButtonSwitched; };
    v.displayBarSolidsOn = [] { return true; };
    SetBodyBagViewHooks(v);
    GetSolidSelectList().Clear(false);
    BagSolid(a_, false);
  }
  void TearDown() override {
    GetSolidSelectList().Clear(false);
    SetBagSelectionHooks(BagSelectionHooks{});
    BagPluginTest::TearDown();
  }
  intptr_t Send(int32_t message, intptr_t kind, intptr_t data) { return host_(message, kind, data); }
  static bool Selected(int32_t s) { return GetSolidSelectList().HasBody(s); }
  Host host_ = nullptr;
};

TEST_F(BagHostTest, SelectionMessagesSelectDeselectAndReplaceOnlyBaggedSolids) {
  Send(4101, a_, 1);
  EXPECT_TRUE(Selected(a_));
  EXPECT_EQ(hostmsg::gRefreshed, 1);
  Send(4101, a_, 1);  // already in: nothing
  EXPECT_EQ(hostmsg::gRefreshed, 1);
  Send(4101, a_, 0);
  EXPECT_FALSE(Selected(a_));
  // A solid that is not bagged, one out of range: ignored.
  for (int32_t s : {b_, 0, 99}) {
    Send(4101, s, 1);
    EXPECT_FALSE(Selected(s)) << s;
  }
  // 2: the selection becomes the solid alone; -1 clears it.
  GetSolidSelectList().AddBody(b_, false);
  Send(4101, a_, 2);
  EXPECT_TRUE(Selected(a_));
  EXPECT_FALSE(Selected(b_));
  Send(4101, -1, 2);
  EXPECT_EQ(GetSolidSelectList().Count(0), 0);
}

TEST_F(BagHostTest, SelectionColourAndSelectableFollowTheCamModes) {
  uint32_t colour = 0;
  EXPECT_EQ(Send(4110, a_, reinterpret_cast<intptr_t>(&colour)), 0);  // CAM palette closed
  hostmsg::gCam = true;
  CSolidList& list = GetSolidSelectList();
  list.AddWithValue(a_, 1001, 1, 1, false);
  EXPECT_EQ(Send(4110, a_, reinterpret_cast<intptr_t>(&colour)), 1);
  EXPECT_EQ(colour, 0xFF0000u);
  list.AddWithValue(a_, 1002, 1, 2, false);  // two numbers: grey
  EXPECT_EQ(Send(4110, a_, reinterpret_cast<intptr_t>(&colour)), 1);
  EXPECT_EQ(colour, 0x646464u);
  EXPECT_EQ(Send(4110, a_, 0), 0);   // no block
  EXPECT_EQ(Send(4110, b_, reinterpret_cast<intptr_t>(&colour)), 0);  // not bagged
  // Only mode 0 and 3 items: no halo colour.
  list.Clear(false);
  list.AddWithValue(a_, 1001, 1, 3, false);
  EXPECT_EQ(Send(4110, a_, reinterpret_cast<intptr_t>(&colour)), 0);
  // Selectable: with the CAM palette open, an entry without an item of the current mode is not.
  int32_t answer = -1;
  Send(4126, a_, reinterpret_cast<intptr_t>(&answer));
  EXPECT_EQ(answer, GetSolidSelMode() == 3 ? 1 : 0);
  list.Clear(false);
  Send(4126, a_, reinterpret_cast<intptr_t>(&answer));
  EXPECT_EQ(answer, 1);
}

TEST_F(BagHostTest, ButtonBagAndDropMessages) {
  hostmsg::gButtonOn = false;
  hostmsg::gButtonSwitched = 0;
  Send(4102, 0, 0);  // already off
  EXPECT_EQ(hostmsg::gButtonSwitched, 0);
  Send(4102, 1, 0);
  EXPECT_EQ(hostmsg::gButtonSwitched, 1);
  // 4106 command 0 bags the selected solids; unknown commands do nothing.
  GetSolidRecPtr(b_)->selected = 1;
  Send(4106, 7, 0);
  EXPECT_EQ(GetSolidRecPtr(b_)->stashed, 0);
  Send(4106, 0, 0);
  EXPECT_EQ(GetSolidRecPtr(b_)->stashed, 1);
  // A drop with no geometry window and no delete button under the mouse: a beep, nothing else.
  const int32_t beeps = GetSysBeepCount();
  Send(4105, 0, 0);
  EXPECT_EQ(GetSysBeepCount(), beeps + 1);
  EXPECT_EQ(GetSolidRecPtr(b_)->stashed, 1);
}

TEST_F(BagPluginTest, WithoutThePluginTheOwnWindowShowsEveryBaggedSolid) {
  Load({});
  BagSolid(a_, false);
  EXPECT_FALSE(IsSolidShownInBag(a_));  // the bag's window is not open
  static bool open = false;
  BodyBagViewHooks v = GetBodyBagViewHooks();
  v.windowOpen = [](bool collapsedCounts) { return open && !collapsedCounts ? true : open; };
  SetBodyBagViewHooks(v);
  open = true;
  EXPECT_TRUE(IsSolidShownInBag(a_));
  EXPECT_TRUE(IsSolidShownInBag(b_));
  open = false;
  EXPECT_FALSE(IsSolidShownInBag(a_));
  EXPECT_TRUE(IsSolidShownInBag(b_));  // not bagged
}

uint32_t PaletteRGB(int32_t index) {
  RGBColor c{};
  Index2Color(index, &c);
  return (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

TEST_F(BagHostTest, ThumbnailBitmapsArePalettePixelsOfThePictureWithTheIconTints) {
  OpenSolidPicturePort();
  // A 6 x 4 picture in the base ramp: index 16 + column.
  const Rect r{0, 0, 4, 6};
  CGrafPtr small = NewOffscreenPort(&r, 8);
  ASSERT_NE(small, nullptr);
  PixMap* pm = *small->portPixMap;
  for (int v = 0; v < 4; ++v)
    for (int h = 0; h < 6; ++h)
      reinterpret_cast<uint8_t*>(pm->baseAddr)[v * (pm->rowBytes & 0x3FFF) + h] = uint8_t(16 + h);
  ASSERT_TRUE(StoreSolidPicture(a_, small, 0));
  DisposeOffscreenPort(small);
  struct Case {
    bool selected;
    int32_t first;  // the ramp the picture is drawn in
  };
  for (const Case c : {Case{false, TintRampFirst(0)}, Case{true, TintRampFirst(3)}}) {
    HBITMAP bm = MakeSolidThumbnailBitmap(a_, c.selected);
    ASSERT_NE(bm, nullptr);
    BITMAP info{};
    ASSERT_GT(GetObjectA(bm, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmHeight, 4);
    EXPECT_EQ(info.bmBitsPixel, 32);
    for (int h = 0; h < 6; ++h) EXPECT_EQ(OSWinBitmapPixel(bm, h, 3), PaletteRGB(c.first + h)) << h;
    DeleteObject(bm);
  }
  EXPECT_EQ(MakeSolidThumbnailBitmap(b_, false), nullptr);  // no picture, none rendered
  EXPECT_EQ(MakeSolidThumbnailBitmap(99, false), nullptr);
  // The plug-in's 4097 kind 0: the bitmap at 8 for a bagged solid, null for one that is not.
  uint8_t block[16] = {};
  std::memcpy(block, &a_, 4);
  EXPECT_EQ(Send(4097, 0, reinterpret_cast<intptr_t>(block)), 0);
  HBITMAP got = nullptr;
  std::memcpy(&got, block + 8, sizeof got);
  ASSERT_NE(got, nullptr);
  DeleteObject(got);
  std::memcpy(block, &b_, 4);
  std::memset(block + 8, 0xEE, 8);
  Send(4097, 0, reinterpret_cast<intptr_t>(block));
  std::memcpy(&got, block + 8, sizeof got);
  EXPECT_EQ(got, nullptr);
  CloseSolidPicturePort();
}

TEST(HaloPixels, TheHaloColourStandsInTheThirdByteAfterTheBlur) {
  const int32_t w = 24, h = 24;
  struct Case {
    uint32_t colour;
  } cases[] = {{0xFF0000}, {0x646464}, {0x0000FF}};
  for (const Case c : cases) {
    std::vector<uint32_t> picture(size_t(w * h), 0);
    picture[size_t(12 * w + 12)] = 0x123456;  // one drawn pixel
    const std::vector<uint32_t> halo = MakeHaloPixels(picture, w, h, c.colour);
    // Inside the 16 x 16 square (4..19): the filter runs in place, so the neighbours above and
    // to the left, already exchanged back, mix in; the halo's red still lands in byte 2 of the
    // little-endian word and its blue in byte 0, green untouched.
    uint8_t bytes[4];
    std::memcpy(bytes, &halo[size_t(6 * w + 6)], 4);
    const uint8_t r = uint8_t(c.colour >> 16), g = uint8_t(c.colour >> 8), b = uint8_t(c.colour);
    // Each division by 16 truncates, and the filtered neighbours carry it on: a little less.
    EXPECT_NEAR(bytes[1], g, 8) << std::hex << c.colour;
    if (r == b) {
      EXPECT_EQ(bytes[2], bytes[0]);
      EXPECT_NEAR(bytes[2], r, 8);
    } else {
      EXPECT_EQ(bytes[2] > bytes[0], r > b) << std::hex << c.colour << " " << int(bytes[2]) << " " << int(bytes[0]);
    }
    EXPECT_EQ(halo[size_t(1 * w + 1)], 0u);  // outside the square, beyond the blur's reach
    EXPECT_EQ(halo[0], 0u);                  // the border stays
  }
}

TEST(Convolve3x3, InnerPixelsAreFilteredInPlaceWithRedAndBlueExchanged) {
  // 3 x 4 pixels of 4 bytes; only the two inner pixels (1,1) and (2,1) change.
  const int32_t w = 4, h = 3, bpp = 4;
  std::vector<uint8_t> px(size_t(w * h * bpp), 0);
  auto at = [&](int x, int y) { return &px[size_t((y * w + x) * bpp)]; };
  at(1, 1)[0] = 160;  // byte 0 of pixel (1,1)
  at(1, 1)[3] = 77;   // a fourth byte stays
  at(3, 1)[2] = 64;   // a border pixel, byte 2
  const int32_t blur[9] = {1, 2, 1, 2, 4, 2, 1, 2, 1};
  Convolve3x3(w, h, bpp, px.data(), blur, 16, 0);
  // (1,1): byte 0 sums 160 * 4 / 16 = 40, stored in byte 2; byte 2 sums 0, stored in byte 0.
  EXPECT_EQ(at(1, 1)[0], 0);
  EXPECT_EQ(at(1, 1)[2], 40);
  EXPECT_EQ(at(1, 1)[3], 77);
  // (2,1) sees its left neighbour already filtered: byte 0 of (1,1) is now 0, byte 2 is 40;
  // its byte 2 sums 40 * 2 + 64 * 2 = 208 / 16 = 13, stored in byte 0.
  EXPECT_EQ(at(2, 1)[0], 13);
  EXPECT_EQ(at(2, 1)[2], 0);
  EXPECT_EQ(at(3, 1)[2], 64);  // the border stays
  // Offset and clamping.
  std::vector<uint8_t> one(size_t(3 * 3 * 3), 200);
  const int32_t id[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  Convolve3x3(3, 3, 3, one.data(), id, 1, 100);
  EXPECT_EQ(one[4 * 3 + 0], 255);
  std::vector<uint8_t> low(size_t(3 * 3 * 3), 10);
  Convolve3x3(3, 3, 3, low.data(), id, 1, -50);
  EXPECT_EQ(low[4 * 3 + 1], 0);
}

}  // namespace

namespace {

// A save tells the plug-in (4109, no arguments) before the solids are written: the place it gives
// an icon in its answer is the one the reopened part holds. Without the plug-in nothing is sent.
TEST_F(BagPluginTest, ASaveTellsThePluginFirstAndKeepsThePlacesItGivesBack) {
  Load({"/p/solidstash.so"});
  BagSolid(a_, false);
  SetThumb(a_, 10, 20, 80, 100);
  fake_.placeOnSave = a_;
  fake_.sent.clear();
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  int told = 0;
  for (const Sent& m : fake_.sent)
    if (m.message == 4109) {
      ++told;
      EXPECT_EQ(m.a, 0);
      EXPECT_EQ(m.b, 0);
    }
  EXPECT_EQ(told, 1);
  EXPECT_EQ(Thumb(a_), (std::vector<int16_t>{6, 5, 66, 55}));
  fake_.placeOnSave = 0;
  ASSERT_TRUE(ClosePart(true, false));
  ASSERT_TRUE(Open("solids.ekvx"));
  EXPECT_EQ(Thumb(a_), (std::vector<int16_t>{6, 5, 66, 55}));

  ResetBagPluginSlot();
  fake_.sent.clear();
  Load({"/p/mysolidstash.so"});
  SetPartChanged(true);
  ASSERT_TRUE(SaveCurrentPart(1, true, 0));
  EXPECT_TRUE(fake_.sent.empty());
}

}  // namespace

namespace {

// The loaded plug-ins of the program as the bag sees them: the module is found by its path among
// them and told the host callback through its info entry, the message's a as the entry's argument.
struct Loaded {
  std::vector<std::string> paths{"/opt/kv/mysolidstash.so", "/opt/kv/solidstash.so"};
  std::vector<int32_t> index, message;
  std::vector<int64_t> argument;
  std::vector<void*> pointer;
} gLoaded;

TEST(BagPluginLoaded, TheModuleIsFoundAmongTheLoadedPlugInsAndToldTheHost) {
  gLoaded = Loaded{};
  PlugInLookup lookup;
  lookup.count = [] { return int32_t(gLoaded.paths.size()); };
  lookup.entry = [](int32_t i, PlugInEntryInfo* info) {
    info->path = gLoaded.paths[size_t(i)];
    info->name = info->path.substr(info->path.rfind('/') + 1);
    return true;
  };
  lookup.call = [](int32_t i, int32_t message, int64_t argument, void* pointer) -> int64_t {
    gLoaded.index.push_back(i);
    gLoaded.message.push_back(message);
    gLoaded.argument.push_back(argument);
    gLoaded.pointer.push_back(pointer);
    return message == 4103 ? 1 : 0;
  };
  SetPlugInLookup(&lookup);
  SetBagPluginTable(LoadedPluginsBagTable());
  ResetBagPluginSlot();
  FindBagPlugin();
  EXPECT_EQ(GetBagPluginSlot(), 1);
  ASSERT_EQ(gLoaded.message, std::vector<int32_t>{4096});
  EXPECT_EQ(gLoaded.index[0], 1);
  EXPECT_NE(gLoaded.argument[0], 0);
  EXPECT_EQ(gLoaded.pointer[0], nullptr);
  // A block rides as the entry's pointer; the entry's answer comes back.
  int32_t block[3] = {7, 0, 0};
  EXPECT_EQ(SendBagMessage(1, 4097, 3, reinterpret_cast<intptr_t>(block)), 0);
  EXPECT_EQ(gLoaded.argument.back(), 3);
  EXPECT_EQ(gLoaded.pointer.back(), static_cast<void*>(block));
  EXPECT_EQ(SendBagMessage(1, 4103, 0, 0), 1);
  // Only other modules loaded: no slot, nothing sent.
  gLoaded = Loaded{};
  gLoaded.paths = {"/opt/kv/mysolidstash.so"};
  ResetBagPluginSlot();
  FindBagPlugin();
  EXPECT_EQ(GetBagPluginSlot(), -1);
  EXPECT_TRUE(gLoaded.message.empty());
  SetPlugInLookup(nullptr);
  SetBagPluginTable(BagPluginTable{});
  ResetBagPluginSlot();
}

}  // namespace
