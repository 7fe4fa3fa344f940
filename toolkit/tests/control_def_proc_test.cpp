// The program's control definition: every face drawn into an offscreen port against its golden
// PNG (classic look; KV_UPDATE_GOLDENS=1 rewrites them), the hit and region answers by table,
// and the native branches by the state bits and rectangles they hand to the themed drawing.
#include "toolkit/draw/control_def_proc.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/tests/support/golden_png.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/native_windows.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "platform/themed_controls.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/table/window_table.h"

namespace {

constexpr int16_t kWin = 141;  // a window number no dialog of the program uses
// Rect lists top, left, bottom, right: the port is 28 high and 96 wide. The button rectangle
// leaves 4 pixels of white above, below and at the left and 8 at the right, so drawing that strays
// outside the control shows up in the comparison.
const Rect kPortFrame{0, 0, 28, 96};
const Rect kButtonRect{4, 4, 24, 88};

std::string SourceRoot() { return std::string(KV_TEST_DATA) + "/../../../"; }
std::string GoldenPath(const std::string& name) { return std::string(KV_TEST_DATA) + "/cdef/" + name + ".png"; }

std::string TempDir() {
  // The static's initializer runs once, so every image of a test run lands in the same folder.
  // mkdtemp writes the final name into tmpl, which therefore has to be a writable array; if it
  // fails, /tmp itself is used.
  static std::string dir = [] {
    char tmpl[] = "/tmp/kv_cdef_XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

DecodedPNG PortImage(GrafPtr port, const std::string& name) {
  const std::string path = TempDir() + "/" + name + ".png";
  DecodedPNG img;
  // The port goes out to a PNG file and is read back, so the drawn image is compared in the same
  // decoded form as a golden and stays on disk for inspection. A failure here marks the test as
  // failed but still returns, then with whatever was decoded.
  EXPECT_TRUE(SavePortAsPNG(port, path.c_str()));
  EXPECT_TRUE(ReadPNGFile(path.c_str(), &img));
  return img;
}

// Empty when the port's pixels equal the golden; else where they first differ (the drawn image
// is left in the temporary folder for a look).
std::string CompareWithGolden(GrafPtr port, const std::string& name) {
  const DecodedPNG actual = PortImage(port, name);
  return kvtest::CompareImageWithGolden(actual, GoldenPath(name), name, TempDir() + "/" + name + ".png");
}

// A glyph port as start-up makes it: the PNG's picture drawn into an offscreen port of its size.
CGrafPtr GlyphPort(const std::string& file) {
  DecodedPNG png;
  std::string error;
  EXPECT_TRUE(ReadPNGFile((SourceRoot() + "resources/kvmain/glyphs/" + file).c_str(), &png, &error)) << error;
  // Each pixel becomes one 32-bit word 0x00RRGGBB from three bytes of the PNG, so red 255, green
  // 128, blue 0 gives 0xFF8000. A row of the picture is therefore width * 4 bytes.
  std::vector<uint32_t> words(size_t(png.width) * size_t(png.height));
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = uint32_t(png.rgb[3 * i]) << 16 | uint32_t(png.rgb[3 * i + 1]) << 8 | png.rgb[3 * i + 2];
  const Rect frame{0, 0, int16_t(png.height), int16_t(png.width)};
  PicHandle pic = NewPictureFromPixels(&frame, 32, words.data(), png.width * 4, false);
  EXPECT_NE(pic, nullptr);
  CGrafPtr port = NewOffscreenPort(&frame, 32);
  // The current port is put back after drawing, so making a glyph leaves the caller's port as it
  // was.
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  DrawPicture(pic, &frame);
  SetPort(saved);
  // Once drawn, the picture is no longer needed. The port belongs to the caller; the fixture
  // disposes it in TearDown.
  KillPicture(pic);
  return port;
}

// A button picture of the button's size: red with a near-black bar and a bar of toolbox colour 5.
std::vector<uint8_t> ButtonPicture(uint32_t fill) {
  const int16_t w = int16_t(kButtonRect.right - kButtonRect.left), h = int16_t(kButtonRect.bottom - kButtonRect.top);
  RGBColor five;
  Index2Color(5, &five);
  // Colour components have 16 bits, and only the high byte of each goes into the word: 0xFFFF,
  // 0x8000, 0 becomes 0xFF8000.
  const uint32_t fiveWord = uint32_t(five.red >> 8) << 16 | uint32_t(five.green >> 8) << 8 | (five.blue >> 8);
  std::vector<uint32_t> words(size_t(w) * size_t(h), fill);
  // The picture is 84 by 20. Its bars cover columns 10 to 29, the near-black one rows 6 to 8 and
  // the colour 5 one rows 12 to 14. Drawn at kButtonRect everything shifts by 4, so the second bar
  // lies at columns 14 to 33 and rows 16 to 18 of the port.
  for (int16_t x = 10; x < 30; ++x) {
    for (int16_t y = 6; y < 9; ++y) words[size_t(y) * size_t(w) + size_t(x)] = 0x050505;
    for (int16_t y = 12; y < 15; ++y) words[size_t(y) * size_t(w) + size_t(x)] = fiveWord;
  }
  const Rect frame{0, 0, h, w};
  PicHandle pic = NewPictureFromPixels(&frame, 32, words.data(), w * 4, false);
  EXPECT_NE(pic, nullptr);
  // The bytes are copied out before KillPicture frees the handle, so the result can be stored as a
  // resource later.
  std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(*pic),
                             reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(Handle(pic)));
  KillPicture(pic);
  return bytes;
}

// Gives each test a hidden window in slot kWin, a white-backed offscreen port to draw in, the four
// glyph ports and a globals block that points to them. The toolkit keeps the address of block_, so
// tests may change its fields after SetUp and TearDown detaches it before the glyph ports go.
class ControlDefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ZMKXSetNativeModeForTests(false);
    ClearWindowTable();
    TKClearButtonPicts();
    // With the definition registered, Control Manager calls such as FindControl reach
    // ControlDefProc0 too, not only the tests' direct calls.
    SetCdefProc(0, ControlDefProc0);
    // The order counts: off before on, check box before radio button, each at its fixed index in
    // the block's pictures.
    const char* glyphs[4] = {"check_off.png", "check_on.png", "radio_off.png", "radio_on.png"};
    for (int i = 0; i < 4; ++i) {
      glyphs_[i] = GlyphPort(glyphs[i]);
      block_.pictures[i] = uint64_t(reinterpret_cast<uintptr_t>(glyphs_[i]));
    }
    TKSetGlobalsBlock(&block_);
    const Rect bounds{100, 100, 160, 300};
    // The title is a Pascal string of length 4. The literal is split because C, d, e and f are hex
    // digits and would otherwise be read as part of the \x escape.
    window_ = NewCWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x04" "Cdef"), false, plainDBox,
                         reinterpret_cast<WindowPtr>(-1), false, 0);
    ASSERT_NE(window_, nullptr);
    // Ties the window to the number under which the tests register their button pictures.
    gWindowTable[kWin].window = window_;
    port_ = NewOffscreenPort(&kPortFrame, 32);
    ASSERT_NE(port_, nullptr);
  }
  void TearDown() override {
    // The log is a local vector of the test body and is already gone here, so the drawing code
    // must let go of its address first.
    ZMKXSetThemedDrawingLogForTests(nullptr);
    ZMKXSetNativeModeForTests(false);
    TKSetGlobalsBlock(nullptr);
    TKClearButtonPicts();
    SetCdefProc(0, nullptr);
    SetPort(window_);
    gWindowTable[kWin].window = nullptr;
    DisposeWindow(window_);
    DisposeOffscreenPort(port_);
    for (CGrafPtr g : glyphs_) DisposeOffscreenPort(g);
    // Only tests that called AddPictures have a file; for the others file_ is still -1 and
    // fileDir_ empty.
    if (file_ > 0) CloseResFile(file_);
    // With an error code remove_all reports a failure instead of throwing, so a leftover folder
    // does not upset the teardown.
    std::error_code ec;
    if (!fileDir_.empty()) std::filesystem::remove_all(fileDir_, ec);
  }

  ControlHandle Make(int16_t procID, const char* title, int16_t value, uint8_t hilite, uint8_t defaultMark = 0,
                     Rect r = kButtonRect) {
    Str255 t;
    // The length goes into the first byte of the Pascal string, so a title may have at most 255
    // characters.
    t[0] = uint8_t(std::strlen(title));
    std::memcpy(t + 1, title, t[0]);
    // Created invisible, so that NewControl draws nothing itself. The fields are then written
    // straight into the record, which also lets through a value above the maximum of 1, such as
    // the 3 of one native radio case.
    ControlHandle c = NewControl(window_, &r, t, false, 0, 0, 1, procID, 0);
    EXPECT_NE(c, nullptr);
    (**c).contrlValue = value;
    (**c).contrlHilite = hilite;
    (**c).defaultMark = defaultMark;
    (**c).contrlVis = 255;
    return c;
  }

  // Draws the control alone into the offscreen port, which starts white.
  void DrawAlone(ControlHandle c) {
    // port_ stays the current port after the call, and erasing it first keeps the face drawn
    // before out of the next comparison.
    SetPort(port_);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&kPortFrame);
    // The definition is called directly, without the Control Manager. The low four bits of a
    // procID are the variation code, which is what tells push button, check box and radio button
    // apart.
    EXPECT_EQ(ControlDefProc0(int16_t((**c).procID & 15), c, drawCntl, 0), 0);
  }

  // A resource file holding the pictures, named by the block as the images file.
  void AddPictures(const std::vector<std::pair<int16_t, std::vector<uint8_t>>>& pictures) {
    char tmpl[] = "/tmp/kv_cdef_res_XXXXXX";
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // is reported as failed.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    fileDir_ = tmpl;
    const std::string path = fileDir_ + "/images.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    for (const auto& [id, bytes] : pictures) {
      Handle h = NewHandle(Size(bytes.size()));
      std::memcpy(*h, bytes.data(), bytes.size());
      // From here the handle belongs to the open resource file, so it is not disposed here.
      addresource(h, FourCC("PICT"), id, "");
      ASSERT_EQ(ResError(), noErr);
    }
    // The toolkit already holds the address of block_, so setting the field is enough for picture
    // lookups to find the new file.
    block_.imagesRef = file_;
  }

  TKGlobalsBlock block_{-1, -1, -1, -1, 0, {0, 0, 0, 0}};
  CGrafPtr glyphs_[4] = {nullptr, nullptr, nullptr, nullptr};
  WindowPtr window_ = nullptr;
  CGrafPtr port_ = nullptr;
  // -1 as long as no resource file is open; TearDown closes positive numbers only.
  int16_t file_ = -1;
  std::string fileDir_;
};

struct FaceCase {
  // The file name without folder and extension; several cases may name the same golden when their
  // faces must be identical.
  const char* golden;
  int16_t procID;
  const char* title;
  int16_t value;
  uint8_t hilite;
  uint8_t defaultMark;
};

TEST_F(ControlDefTest, FacesMatchTheirGoldens) {
  const FaceCase cases[] = {
      {"push_normal", pushButProc, "Cancel", 0, 0, 0},
      {"push_normal", pushButProc, "Cancel", 0, 0, 1},  // the classic look shows no default ring
      {"push_pressed", pushButProc, "Cancel", 0, inButton, 0},
      {"push_inactive", pushButProc, "Cancel", 0, 255, 0},
      {"check_off", checkBoxProc, "Rapid", 0, 0, 0},
      {"check_on", checkBoxProc, "Rapid", 1, 0, 0},
      {"check_on_inactive", checkBoxProc, "Rapid", 1, 255, 0},
      {"radio_off", radioButProc, "Climb", 0, 0, 0},
      {"radio_on", radioButProc, "Climb", 1, 0, 0},
      {"radio_off_inactive", radioButProc, "Climb", 0, 255, 0},
  };
  for (const FaceCase& fc : cases) {
    SCOPED_TRACE(fc.golden);
    ControlHandle c = Make(fc.procID, fc.title, fc.value, fc.hilite, fc.defaultMark);
    DrawAlone(c);
    // An empty string means equal; otherwise the message of the comparison appears in the failure
    // text.
    EXPECT_EQ(CompareWithGolden(port_, fc.golden), "");
    DisposeControl(c);
  }
}

TEST_F(ControlDefTest, ButtonPicturesReplaceTheFace) {
  // Red is the normal picture and green the pressed one, so a mix-up of the two ids would show in
  // the goldens.
  AddPictures({{3001, ButtonPicture(0xFF0000)}, {3002, ButtonPicture(0x00A000)}});
  ASSERT_TRUE(TKRegisterButtonPict(kWin, 1, kButtonRect, 3001, 3002));
  // The block's counter follows the table of registered pictures: 1 after this registration, 0
  // again once the window's entries are removed.
  EXPECT_EQ(block_.counter, 1);
  struct Case {
    const char* golden;
    uint8_t hilite;
    uint8_t hiliteFlag;
  } cases[] = {{"push_picture", 0, 0},
               {"push_picture_pressed", inButton, 0},
               {"push_picture_inactive", 255, 0},
               {"push_picture_hilited", 0, 1}};
  for (const Case& pc : cases) {
    SCOPED_TRACE(pc.golden);
    // The flag and the colour are set on the registered entry before each drawing. Colour 5 is
    // also the colour of the picture's second bar, so the hilited case has pixels to change.
    TKButtonPictAt(0)->hiliteFlag = pc.hiliteFlag;
    TKButtonPictAt(0)->hiliteColor = 5;
    ControlHandle c = Make(pushButProc, "Cancel", 0, pc.hilite);
    DrawAlone(c);
    EXPECT_EQ(CompareWithGolden(port_, pc.golden), "");
    DisposeControl(c);
  }
  TKRemoveButtonPicts(kWin);
  EXPECT_EQ(block_.counter, 0);
}

TEST_F(ControlDefTest, ButtonPictureMissingFromEveryFileDrawsTheFace) {
  AddPictures({{3001, ButtonPicture(0xFF0000)}});
  // Neither id is in the file. The registration still succeeds, and only the drawing finds the
  // pictures missing, so the result must equal the goldens of a plain button.
  ASSERT_TRUE(TKRegisterButtonPict(kWin, 1, kButtonRect, 4444, 4445));
  // Both states are drawn because each one looks for a different id, 4444 normal and 4445 pressed.
  for (uint8_t hilite : {uint8_t(0), uint8_t(inButton)}) {
    ControlHandle c = Make(pushButProc, "Cancel", 0, hilite);
    DrawAlone(c);
    EXPECT_EQ(CompareWithGolden(port_, hilite ? "push_pressed" : "push_normal"), "");
    DisposeControl(c);
  }
}

TEST_F(ControlDefTest, PictureEntryIsTheFirstOfTheWindowWithTheSameRectangle) {
  AddPictures({{3001, ButtonPicture(0xFF0000)}});
  // Entry 0 has the right window but another rectangle, entry 1 matches, and entry 2 matches too
  // but comes later. The window's first entry is therefore 0, while the search for the control
  // must give 1.
  const Rect other{40, 4, 60, 88};
  ASSERT_TRUE(TKRegisterButtonPict(kWin, 1, other, 3001, 3001));
  ASSERT_TRUE(TKRegisterButtonPict(kWin, 2, kButtonRect, 3001, 3001));
  ASSERT_TRUE(TKRegisterButtonPict(kWin, 3, kButtonRect, 3002, 3002));
  ControlHandle c = Make(pushButProc, "Go", 0, 0);
  EXPECT_EQ(FirstButtonPictOfWindow(window_), 0);
  EXPECT_EQ(FindButtonPict(c), 1);
  (**c).contrlRect = Rect{0, 0, 5, 5};
  // The search compares the control's present rectangle, so after the change no entry fits and the
  // answer is -1, although all three are still registered.
  EXPECT_EQ(FindButtonPict(c), -1);
  EXPECT_EQ(block_.counter, 3);
  DisposeControl(c);
}

TEST_F(ControlDefTest, ButtonPictureFilesAreSearchedInTheirOrderAndTheCurrentFileKept) {
  AddPictures({{3001, ButtonPicture(0xFF0000)}});
  // Noted before one lookup that succeeds and one that fails; both have to leave the current
  // resource file as it was.
  const int16_t current = CurResFile();
  EXPECT_NE(GetButtonPict(3001), nullptr);
  EXPECT_EQ(GetButtonPict(3999), nullptr);
  EXPECT_EQ(CurResFile(), current);
  TKSetGlobalsBlock(nullptr);
  EXPECT_EQ(GetButtonPict(3001), nullptr);  // no block: no files to look in
}

TEST_F(ControlDefTest, HitAnswers) {
  struct Case {
    int16_t procID;
    uint8_t hilite;
    // A Point lists v before h: {23, 87} is row 23, column 87, the last pixel inside a rectangle
    // that ends at 24 and 88.
    Point pt;
    int32_t part;
  } cases[] = {
      {checkBoxProc, 0, {10, 10}, inCheckBox},
      {pushButProc, 0, {10, 10}, inButton},
      {radioButProc, 0, {10, 10}, inButton},
      {pushButProc, inButton, {10, 10}, inButton},  // pressed is still active
      {checkBoxProc, 255, {10, 10}, 0},
      {pushButProc, 255, {10, 10}, 0},
      {radioButProc, 255, {10, 10}, 0},
      {checkBoxProc, 0, {4, 4}, inCheckBox},  // the top-left pixel is inside
      {pushButProc, 0, {23, 87}, inButton},   // so is the bottom-right one
      {pushButProc, 0, {24, 50}, 0},          // the bottom edge is outside
      {radioButProc, 0, {10, 88}, 0},         // the right edge is outside
      {checkBoxProc, 0, {3, 10}, 0},
  };
  for (const Case& hc : cases) {
    ControlHandle c = Make(hc.procID, "x", 0, hc.hilite);
    // The point is packed with v in the high 16 bits and h in the low: v 10, h 88 gives
    // 0x000A0058. Casting h to uint16_t first keeps a negative h from spreading its sign bits into
    // v.
    const intptr_t param = intptr_t(uint32_t(uint16_t(hc.pt.v)) << 16 | uint16_t(hc.pt.h));
    EXPECT_EQ(ControlDefProc0(int16_t(hc.procID & 15), c, testCntl, param), hc.part)
        << "proc " << hc.procID << " hilite " << int(hc.hilite) << " at " << hc.pt.h << "," << hc.pt.v;
    DisposeControl(c);
  }
}

TEST_F(ControlDefTest, TheControlManagerAsksTheRegisteredDefinition) {
  // The two controls lie one above the other, rows 4 to 19 and 30 to 49, so v 10 can only hit the
  // check box and v 40 only the push button.
  ControlHandle box = Make(checkBoxProc, "Rapid", 0, 0, 0, Rect{4, 4, 20, 80});
  ControlHandle push = Make(pushButProc, "Go", 0, 0, 0, Rect{30, 4, 50, 80});
  ControlHandle found = nullptr;
  EXPECT_EQ(FindControl(Point{10, 10}, window_, &found), inCheckBox);
  EXPECT_EQ(found, box);
  EXPECT_EQ(FindControl(Point{40, 10}, window_, &found), inButton);
  EXPECT_EQ(found, push);
  HiliteControl(push, 255);
  // The same point that hit the button above now answers 0, because 255 makes the control
  // inactive.
  EXPECT_EQ(TestControl(push, Point{40, 10}), 0);
  DisposeControl(box);
  DisposeControl(push);
}

TEST_F(ControlDefTest, HiddenControlDrawsNothingButAnswersTheRegionMessages) {
  ControlHandle c = Make(pushButProc, "Cancel", 0, 0);
  (**c).contrlVis = 0;
  DrawAlone(c);
  const DecodedPNG img = PortImage(port_, "hidden");
  // The port was erased to white, so one byte other than 255 would mean that something was drawn.
  for (uint8_t b : img.rgb) ASSERT_EQ(b, 255);
  struct Case {
    int16_t message;
    int32_t result;
  } cases[] = {{calcCRgns, 0}, {calcCntlRgn, 1}, {calcThumbRgn, 1}};
  for (const Case& rc : cases) {
    // Each message gets a new, empty region, so a match of the bounding box proves that this very
    // message filled it.
    RgnHandle rgn = NewRgn();
    EXPECT_EQ(ControlDefProc0(0, c, rc.message, reinterpret_cast<intptr_t>(rgn)), rc.result);
    EXPECT_TRUE(EqualRect(&(**rgn).rgnBBox, &kButtonRect)) << rc.message;
    DisposeRgn(rgn);
  }
  // Messages for which the definition has no work, unknown numbers included, answer 0.
  for (int16_t other : std::initializer_list<int16_t>{initCntl, dispCntl, posCntl, thumbCntl, 7, 99})
    EXPECT_EQ(ControlDefProc0(0, c, other, 0), 0) << other;
  DisposeControl(c);
}

TEST_F(ControlDefTest, InactiveDefaultButtonLosesItsMark) {
  for (bool native : {false, true}) {
    ZMKXSetNativeModeForTests(native);
    // Both buttons start with the mark set and differ only in their hilite, so the change can only
    // come from being inactive.
    ControlHandle active = Make(pushButProc, "OK", 0, 0, 1);
    ControlHandle inactive = Make(pushButProc, "OK", 0, 255, 1);
    DrawAlone(active);
    DrawAlone(inactive);
    // The record itself is tested, not the picture: drawing an inactive push button clears the
    // field, in both looks.
    EXPECT_EQ((**active).defaultMark, 1) << native;
    EXPECT_EQ((**inactive).defaultMark, 0) << native;
    DisposeControl(active);
    DisposeControl(inactive);
  }
}

struct NativeCase {
  int16_t procID;
  int16_t value;
  uint8_t hilite;
  uint8_t defaultMark;
  Rect rect;
  // Depends on the kind of control alone: 1 for push buttons, 5 for check boxes, 6 for radio
  // buttons.
  int16_t part;
  // A sum of bits: 1 for a nonzero value, 2 for inactive, 4 for pressed, 8 for the default mark. A
  // checked, inactive check box with the mark gives 11, but an inactive push button gives 2, since
  // it has lost its mark by then.
  int32_t state;
  // For a check box in rows 10 to 30 the offset is (20 - 12) / 2 = 4, so the box covers 14 to 27.
  // A radio button in rows 10 to 31 has (21 - 14) / 2 = 3 after integer division and covers 13 to
  // 27.
  Rect background;  // what the themed background gets
  // For check boxes and radio buttons it starts at 20 + 18 = 38 and keeps the control's other
  // three edges.
  Rect text;        // and the themed text
};

TEST_F(ControlDefTest, NativeBranchesHandTheirStateAndRectangles) {
  const NativeCase cases[] = {
      // Check boxes: 13 x 13 at the left, at top + (height - 12) / 2; the text 18 to the right.
      {checkBoxProc, 0, 0, 0, {10, 20, 30, 120}, 5, 0, {14, 20, 27, 33}, {10, 38, 30, 120}},
      {checkBoxProc, 1, 0, 0, {10, 20, 30, 120}, 5, 1, {14, 20, 27, 33}, {10, 38, 30, 120}},
      {checkBoxProc, 1, 255, 1, {10, 20, 30, 120}, 5, 1 + 2 + 8, {14, 20, 27, 33}, {10, 38, 30, 120}},
      // Radio buttons: 14 x 14 at top + (height - 14) / 2.
      {radioButProc, 0, 0, 0, {10, 20, 31, 120}, 6, 0, {13, 20, 27, 34}, {10, 38, 31, 120}},
      {radioButProc, 3, 255, 0, {10, 20, 31, 120}, 6, 1 + 2, {13, 20, 27, 34}, {10, 38, 31, 120}},
      // Push buttons: the whole rectangle.
      {pushButProc, 0, 0, 0, {4, 4, 24, 88}, 1, 0, {4, 4, 24, 88}, {4, 4, 24, 88}},
      {pushButProc, 0, 0, 1, {4, 4, 24, 88}, 1, 8, {4, 4, 24, 88}, {4, 4, 24, 88}},
      {pushButProc, 0, inButton, 0, {4, 4, 24, 88}, 1, 4, {4, 4, 24, 88}, {4, 4, 24, 88}},
      {pushButProc, 0, inButton, 1, {4, 4, 24, 88}, 1, 4 + 8, {4, 4, 24, 88}, {4, 4, 24, 88}},
      {pushButProc, 0, 255, 1, {4, 4, 24, 88}, 1, 2, {4, 4, 24, 88}, {4, 4, 24, 88}},
  };
  ZMKXSetNativeModeForTests(true);
  std::vector<ZMKXThemedCall> log;
  // From here on each themed call is added to the vector, which is emptied before every case so
  // that the indexes below start at 0.
  ZMKXSetThemedDrawingLogForTests(&log);
  for (const NativeCase& nc : cases) {
    log.clear();
    ControlHandle c = Make(nc.procID, "Title", nc.value, nc.hilite, nc.defaultMark, nc.rect);
    DrawAlone(c);
    // An ASSERT, because the lines below index both entries. The order matters as well: the
    // background comes first, or it would cover the title.
    ASSERT_EQ(log.size(), 2u) << nc.procID;
    EXPECT_EQ(log[0].kind, ZMKXThemedCall::kBackground);
    EXPECT_EQ(log[0].part, nc.part);
    EXPECT_EQ(log[0].state, nc.state) << "proc " << nc.procID << " value " << nc.value << " hilite " << int(nc.hilite);
    EXPECT_TRUE(EqualRect(&log[0].rect, &nc.background)) << nc.procID;
    EXPECT_EQ(log[1].kind, ZMKXThemedCall::kText);
    EXPECT_EQ(log[1].part, nc.part);
    EXPECT_EQ(log[1].state, nc.state);
    EXPECT_TRUE(EqualRect(&log[1].rect, &nc.text)) << nc.procID;
    EXPECT_EQ(log[1].text, "Title");
    DisposeControl(c);
  }
}

TEST_F(ControlDefTest, NativePictureButtonsDrawTheirPictureOverTheBackground) {
  AddPictures({{3001, ButtonPicture(0xFF0000)}});
  ASSERT_TRUE(TKRegisterButtonPict(kWin, 1, kButtonRect, 3001, 3001));
  ZMKXSetNativeModeForTests(true);
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  struct Case {
    uint8_t hiliteFlag;
    uint8_t defaultMark;
    // The mark is added, not combined bit by bit: 0x1008 + 8 is 0x1010, whereas an OR would leave
    // 0x1008 unchanged.
    int32_t state;
  } cases[] = {{0, 0, 0}, {1, 0, 0x1008}, {1, 1, 0x1008 + 8}};
  for (const Case& pc : cases) {
    log.clear();
    TKButtonPictAt(0)->hiliteFlag = pc.hiliteFlag;
    TKButtonPictAt(0)->hiliteColor = 5;
    ControlHandle c = Make(pushButProc, "Title", 0, 0, pc.defaultMark);
    DrawAlone(c);
    ASSERT_EQ(log.size(), 1u);  // no themed title: the picture is the face
    EXPECT_EQ(log[0].kind, ZMKXThemedCall::kBackground);
    EXPECT_EQ(log[0].state, pc.state);
    // The picture is drawn; with the flag its bar of colour 5 takes the highlight colour.
    RGBColor face, bar, five;
    Index2Color(5, &five);
    SetPort(port_);
    // GetCPixel takes h before v. Less the button's offset of 4, (60, 8) is picture pixel (56, 4)
    // in the plain fill, and (20, 17) is (16, 13) in the bar of colour 5.
    GetCPixel(60, 8, &face);
    GetCPixel(20, 17, &bar);
    EXPECT_EQ(face.red >> 8, 0xFF);
    EXPECT_EQ(face.green >> 8, 0);
    // Only the high bytes are compared, as the picture's words carry 8 bits per component. With
    // the flag the bar must turn to red 0xE6 and blue 0; without it, it keeps colour 5.
    EXPECT_EQ(bar.red >> 8, pc.hiliteFlag ? 0xE6 : five.red >> 8);
    EXPECT_EQ(bar.blue >> 8, pc.hiliteFlag ? 0 : five.blue >> 8);
    DisposeControl(c);
  }
}

}  // namespace
