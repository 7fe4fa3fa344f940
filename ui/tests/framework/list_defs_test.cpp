// The program's list definitions drawn through real lists of the list manager into a window's
// port: against golden PNGs (KV_UPDATE_GOLDENS=1 rewrites them) and against the same texts drawn
// by plain port calls; the rows, colours, icons, highlights and the bounds of what they read.
#include "ui/framework/list_defs.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "geometry/coord_systems.h"
#include "geometry/machine_def_seam.h"
#include "geometry/workgroups.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/workpieces/tg_table.h"
#include "machine/workpieces/wp_table.h"
#include "platform/tests/support/golden_png.h"
#include "platform/lists.h"
#include "platform/native_windows.h"
#include "platform/memory.h"
#include "platform/png_codec.h"
#include "platform/resources.h"
#include "platform/themed_controls.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "toolkit/handle_array.h"
#include "tools/material/material_records.h"

namespace {

constexpr int16_t kPortW = 200, kPortH = 120;

std::string GoldenPath(const std::string& name) { return std::string(KV_TEST_DATA) + "/listdefs/" + name + ".png"; }

std::string TempDir() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/kv_listdefs_XXXXXX";
    return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
  }();
  return dir;
}

// Empty when the port's pixels equal the golden; else where they first differ.
std::string CompareWithGolden(GrafPtr port, const std::string& name) {
  const std::string path = TempDir() + "/" + name + ".png";
  DecodedPNG actual;
  if (!SavePortAsPNG(port, path.c_str()) || !ReadPNGFile(path.c_str(), &actual)) return "cannot save " + path;
  return kvtest::CompareImageWithGolden(actual, GoldenPath(name), name, path);
}

RGBColor PixelAt(GrafPtr port, int16_t h, int16_t v) {
  GrafPtr saved;
  GetPort(&saved);
  SetPort(port);
  RGBColor c;
  GetCPixel(h, v, &c);
  SetPort(saved);
  return c;
}

bool Same(const RGBColor& a, const RGBColor& b) {
  return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

// Whether every pixel of r has the colour.
bool AllOf(GrafPtr port, const Rect& r, const RGBColor& c) {
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h)
      if (!Same(PixelAt(port, h, v), c)) return false;
  return true;
}

// Pixels of r in the port that are dark (every channel below half).
int Dark(GrafPtr port, const Rect& r) {
  int n = 0;
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h) {
      const RGBColor c = PixelAt(port, h, v);
      if (c.red < 0x8000 && c.green < 0x8000 && c.blue < 0x8000) ++n;
    }
  return n;
}

// Whether two ports hold the same pixels inside r.
bool SamePixels(GrafPtr a, GrafPtr b, const Rect& r) {
  for (int16_t v = r.top; v < r.bottom; ++v)
    for (int16_t h = r.left; h < r.right; ++h)
      if (!Same(PixelAt(a, h, v), PixelAt(b, h, v))) return false;
  return true;
}

Handle HandleOf(const void* bytes, size_t size) {
  Handle h = NewHandle(Size(size));
  std::memcpy(*h, bytes, size);
  return h;
}

// A counted-string list resource ('STR#'): a 16-bit count, then the strings.
std::vector<uint8_t> StringList(const std::vector<std::string>& items) {
  std::vector<uint8_t> b{uint8_t(items.size() & 0xFF), uint8_t(items.size() >> 8)};
  for (const std::string& s : items) {
    b.push_back(uint8_t(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  return b;
}

struct Column {
  int16_t width;
  uint8_t shown;
};

// 'SUMF' column records: the width at byte 102, the shown flag at byte 112.
std::vector<uint8_t> Columns(const std::vector<Column>& columns) {
  std::vector<uint8_t> b(columns.size() * kSummaryColumnSize, 0);
  for (size_t i = 0; i < columns.size(); ++i) {
    uint8_t* r = b.data() + i * kSummaryColumnSize;
    r[0] = uint8_t(i);
    r[102] = uint8_t(columns[i].width & 0xFF);
    r[103] = uint8_t(columns[i].width >> 8);
    r[112] = columns[i].shown;
  }
  return b;
}

// A solid picture of the given size and colour (0x00RRGGBB).
PicHandle SolidPicture(int16_t w, int16_t h, uint32_t colour) {
  std::vector<uint32_t> words(size_t(w) * size_t(h), colour);
  const Rect frame{0, 0, h, w};
  return NewPictureFromPixels(&frame, 32, words.data(), w * 4, false);
}

class ListDefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitGraf();
    InitWindows();
    ZMKXSetNativeModeForTests(false);
    SetLdefProc(2, ListDefProc2);
    SetLdefProc(3, ListDefProc3);
    SetLdefProc(4, ListDefProc4);
    SetLdefProc(5, ListDefProc5);
    SetLdefProc(6, ListDefProc6);
    window_ = NewTestWindow(60);
    ASSERT_NE(window_, nullptr);
    SetPort(window_);
    TextFont(0);
    TextSize(12);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&window_->portRect);

    char tmpl[] = "/tmp/kv_listdefs_res_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string path = dir_ + "/texts.rsc";
    createresfile(path.c_str());
    file_ = openresfile(path.c_str(), fsRdWrPerm);
    ASSERT_GT(file_, 0);
    std::vector<std::string> cs(31);
    cs[12] = "New CS";
    cs[30] = " - Work piece ";
    AddResource(FourCC("STR#"), 14, StringList(cs));
    AddResource(FourCC("STR#"), 15, StringList({"Workgroup", "", "New WG"}));
    icons_.icons[0] = SolidPicture(16, 16, 0x00A000);  // shown: green
    icons_.icons[1] = SolidPicture(16, 16, 0xDCDCDC);  // hidden: face grey, which a mark turns orange
  }
  void TearDown() override {
    ZMKXSetThemedDrawingLogForTests(nullptr);
    ZMKXSetNativeModeForTests(false);
    for (ListHandle l : lists_) {
      if ((**l).userHandle) DisposeHandle((**l).userHandle);
      LDispose(l);
    }
    for (Handle h : handles_) DisposeHandle(h);
    for (PicHandle p : icons_.icons) KillPicture(p);
    for (WindowPtr w : windows_) DisposeWindow(w);
    for (int16_t id = 2; id <= 6; ++id) SetLdefProc(id, nullptr);
    gWPListRows = nullptr;
    gWPListRowCount = 0;
    if (file_ > 0) CloseResFile(file_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  WindowPtr NewTestWindow(int16_t top) {
    const Rect bounds{top, 40, int16_t(top + kPortH), int16_t(40 + kPortW)};
    WindowPtr w = NewCWindow(nullptr, &bounds, nullptr, true, plainDBox, reinterpret_cast<WindowPtr>(-1), false, 0);
    if (w) windows_.push_back(w);
    return w;
  }

  void AddResource(ResType type, int16_t id, const std::vector<uint8_t>& bytes) {
    const int16_t saved = CurResFile();
    UseResFile(file_);
    addresource(HandleOf(bytes.data(), bytes.size()), type, id, "");
    ASSERT_EQ(ResError(), noErr);
    UseResFile(saved);
  }
  void AddPicture(int16_t id, PicHandle pic) {
    AddResource(FourCC("PICT"), id,
                std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*pic),
                                     reinterpret_cast<uint8_t*>(*pic) + GetHandleSize(Handle(pic))));
    KillPicture(pic);
  }

  // A list of the definition at the window's top-left corner, without scroll bars, with rows of
  // rowHeight over the given columns, drawing off while it is filled.
  ListHandle MakeList(int16_t proc, int16_t rows, int16_t columns, int16_t rowHeight, int16_t width = kPortW,
                      int16_t height = kPortH) {
    const Rect view{0, 0, height, width};
    const Rect data{0, 0, 0, columns};
    ListHandle l = LNew(&view, &data, Point{rowHeight, 0}, proc, window_, false, false, false, false);
    EXPECT_NE(l, nullptr);
    if (!l) return nullptr;
    if (rows > 0) LAddRow(rows, 0, l);
    lists_.push_back(l);
    return l;
  }
  void Show(ListHandle l) {
    LSetDrawingMode(true, l);
    Rect all = window_->portRect;
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &all);
    LUpdate(rgn, l);
    DisposeRgn(rgn);
  }
  template <typename T>
  static Handle UserData(const T& record) {
    return HandleOf(&record, sizeof record);
  }
  Handle Keep(Handle h) {
    handles_.push_back(h);
    return h;
  }
  static Handle RowIndex(const std::vector<ListRowIndexEntry>& rows) {
    return rows.empty() ? NewHandle(0) : HandleOf(rows.data(), rows.size() * sizeof(ListRowIndexEntry));
  }
  // What text drawn by plain port calls at the rows' place looks like: a window of the same
  // size, white, the text at (4, row top + ascent) in the face.
  WindowPtr Reference(int16_t rowTop, const std::string& text, int16_t face) {
    WindowPtr w = NewTestWindow(300);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(w);
    TextFont(0);
    TextSize(12);
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBBackColor(&white);
    EraseRect(&w->portRect);
    TextFace(face);
    FontInfo fi;
    GetFontInfo(&fi);
    MoveTo(4, int16_t(rowTop + fi.ascent));
    DrawText(text.data(), 0, int16_t(text.size()));
    SetPort(saved);
    return w;
  }

  WindowPtr window_ = nullptr;
  std::vector<WindowPtr> windows_;
  std::vector<ListHandle> lists_;
  std::vector<Handle> handles_;
  ListIconPair icons_{{nullptr, nullptr}};
  int16_t file_ = -1;
  std::string dir_;
};

const RGBColor kOrange{0xFF00, 0xF800, 0x1000};
const RGBColor kFaceGrey{0xDC28, 0xDC28, 0xDC28};
const RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// ---- definition 2 ----------------------------------------------------------------------------

TEST_F(ListDefsTest, CuttingDataFieldsGoToTheShownColumnsAndAHiddenOneTakesNoRoom) {
  // Columns 40 shown, 100 hidden, 30 shown, 20 shown: fields at 4, 54 and 94; the hidden column
  // neither takes a field nor moves the next one.
  AddResource(FourCC("SUMF"), kCuttingDataColumnsID, Columns({{40, 1}, {100, 0}, {30, 1}, {20, 1}}));
  const Rect cell{10, 0, 30, kPortW};
  DrawCuttingDataFields("  AA \tBB\tCC  \tDD", &cell);
  EXPECT_GT(Dark(window_, Rect{10, 4, 30, 30}), 0);
  EXPECT_EQ(Dark(window_, Rect{10, 30, 30, 54}), 0);
  EXPECT_GT(Dark(window_, Rect{10, 54, 30, 80}), 0);
  EXPECT_EQ(Dark(window_, Rect{10, 80, 30, 94}), 0);
  EXPECT_GT(Dark(window_, Rect{10, 94, 30, 120}), 0);
  EXPECT_EQ(Dark(window_, Rect{10, 120, 30, kPortW}), 0);  // "DD" has no column left
  EXPECT_EQ(CompareWithGolden(window_, "material_fields"), "");

  // The same texts drawn by hand at those places.
  WindowPtr ref = NewTestWindow(300);
  SetPort(ref);
  TextFont(0);
  TextSize(12);
  RGBBackColor(&kWhite);
  EraseRect(&ref->portRect);
  FontInfo fi;
  GetFontInfo(&fi);
  const std::pair<int16_t, const char*> placed[] = {{4, "AA"}, {54, "BB"}, {94, "CC"}};
  for (const auto& [x, s] : placed) {
    MoveTo(x, int16_t(10 + fi.ascent));
    DrawText(s, 0, int16_t(std::strlen(s)));
  }
  EXPECT_TRUE(SamePixels(window_, ref, window_->portRect));
}

TEST_F(ListDefsTest, CuttingDataColumnsAreReadOnlyAsFarAsTheResourceHoldsWholeRecords) {
  struct Case {
    std::vector<uint8_t> columns;
    size_t keep;   // bytes of the resource kept
    int fieldsDrawn;
  };
  const std::vector<uint8_t> two = Columns({{30, 1}, {30, 1}});
  const Case cases[] = {
      {two, two.size(), 2},
      {two, two.size() - 1, 1},          // the second record is cut short: not read
      {two, size_t(kSummaryColumnSize) - 2, 0},  // not even one whole record
  };
  for (const Case& c : cases) {
    SetPort(window_);
    EraseRect(&window_->portRect);
    const int16_t saved = CurResFile();
    UseResFile(file_);
    if (Handle old = Get1Resource(FourCC("SUMF"), kCuttingDataColumnsID)) {
      RemoveResource(old);
      DisposeHandle(old);
    }
    UseResFile(saved);
    AddResource(FourCC("SUMF"), kCuttingDataColumnsID, std::vector<uint8_t>(c.columns.begin(), c.columns.begin() + long(c.keep)));
    const Rect cell{0, 0, 20, kPortW};
    DrawCuttingDataFields("XX\tYY", &cell);
    const int drawn = (Dark(window_, Rect{0, 4, 20, 40}) > 0) + (Dark(window_, Rect{0, 44, 20, 80}) > 0);
    EXPECT_EQ(drawn, c.fieldsDrawn) << c.keep << " bytes";
  }
}

TEST_F(ListDefsTest, MaterialRowsTakeTheSelectionColoursAndTheirHighlightFollowsTheCellFlag) {
  AddResource(FourCC("SUMF"), kCuttingDataColumnsID, Columns({{60, 1}}));
  Handle rows = NewHandleArray(4, int16_t(sizeof(CuttingDataRow)));
  CuttingDataRow row{};
  SetFieldText(row.hardness, sizeof row.hardness, "200");
  ASSERT_EQ(HandleArrayAppend(rows, &row), 0);
  ASSERT_EQ(HandleArrayAppend(rows, &row), 1);
  ListHandle l = MakeList(2, 3, 1, 20);
  (**l).userHandle = rows;
  LSetSelect(true, Cell{1, 0}, l);
  Show(l);
  const RGBColor selectedBack = ZmkColor(6), plainBack = ZmkColor(17);
  EXPECT_TRUE(Same(PixelAt(window_, 150, 10), plainBack));
  EXPECT_TRUE(Same(PixelAt(window_, 150, 30), selectedBack));
  EXPECT_TRUE(Same(PixelAt(window_, 150, 50), plainBack));  // a row past the records: no text, plain
  EXPECT_EQ(CompareWithGolden(window_, "material_rows"), "");

  // Highlighting draws again in the colours of the flag as it now is.
  LSetSelect(false, Cell{1, 0}, l);
  LSetSelect(true, Cell{0, 0}, l);
  EXPECT_TRUE(Same(PixelAt(window_, 150, 10), selectedBack));
  EXPECT_TRUE(Same(PixelAt(window_, 150, 30), plainBack));
  // The test's column records give no field width, so the formatted rows are empty here: this
  // test is about the colours (where the fields go is the placement tests' part).
  EXPECT_EQ(Dark(window_, Rect{0, 0, 60, kPortW}), 0);
  (**l).userHandle = nullptr;  // the list does not own the rows
  DisposeHandleArray(rows);
}

// ---- definitions 4, 5 and 6 ------------------------------------------------------------------

// A workgroup table of three records: 1 shown ("    1: Part"), 2 hidden ("    2: Stock").
Handle WorkgroupTable(std::vector<Handle>* names) {
  std::vector<uint8_t> table(3 * kWGRecSize, 0);
  const char* texts[3] = {"", "    1: Part", "    2: Stock"};
  const int32_t states[3] = {0, 2, 1};
  for (int i = 1; i < 3; ++i) {
    WGRec r{};
    r.inUse = 1;
    r.displayState = states[i];
    Handle name = NewHandleClear(kWGCommentSize);
    std::strcpy(*name, texts[i]);
    r.comment = name;
    names->push_back(name);
    std::memcpy(table.data() + size_t(i) * kWGRecSize, &r, kWGRecSize);
  }
  return HandleOf(table.data(), table.size());
}

TEST_F(ListDefsTest, WorkgroupsShowOneRowMoreThanThereAreWorkgroupsThatRowInItalics) {
  std::vector<Handle> names;
  Handle table = Keep(WorkgroupTable(&names));
  for (Handle h : names) Keep(h);
  ListHandle l = MakeList(4, 4, 1, 20);
  EntityListData data{table, Keep(RowIndex({{1, 0, 0}, {2, 0, 1}})), file_};
  (**l).userHandle = UserData(data);
  (**l).refCon = reinterpret_cast<intptr_t>(&icons_);
  LSetSelect(true, Cell{0, 0}, l);
  Show(l);
  EXPECT_EQ(CompareWithGolden(window_, "workgroups"), "");

  // Row 0: shown icon, its text part highlighted in orange (the window is in front).
  EXPECT_TRUE(Same(PixelAt(window_, 8, 8), RGBColor{0x0000, 0xA0A0, 0x0000}));
  EXPECT_TRUE(Same(PixelAt(window_, 190, 10), kOrange));
  // Row 1: the hidden icon, marked: its face grey turns orange; the text part stays white.
  EXPECT_TRUE(Same(PixelAt(window_, 8, 28), kOrange));
  EXPECT_TRUE(Same(PixelAt(window_, 190, 30), kWhite));
  // Row 2 is the extra row: string 3 of 'STR#' 15 in italics, as plain port calls draw it.
  WindowPtr italicRef = Reference(40, "New WG", italic);
  WindowPtr plainRef = Reference(40, "New WG", normal);
  const Rect extraRow{40, 0, 60, kPortW};
  EXPECT_TRUE(SamePixels(window_, italicRef, extraRow));
  EXPECT_FALSE(SamePixels(window_, plainRef, extraRow));
  // Row 3 lies past the count: nothing.
  EXPECT_EQ(Dark(window_, Rect{60, 0, 80, kPortW}), 0);
  // The workgroup's name as it stands in its record.
  WindowPtr nameRef = Reference(20, "    2: Stock", normal);
  EXPECT_TRUE(SamePixels(window_, nameRef, Rect{20, 16, 40, kPortW}));
}

TEST_F(ListDefsTest, TheHighlightIsOrangeInTheFrontWindowAndFaceGreyBehindIt) {
  std::vector<Handle> names;
  Handle table = Keep(WorkgroupTable(&names));
  for (Handle h : names) Keep(h);
  struct Case {
    bool front;
    RGBColor highlight;
  };
  for (const Case& c : {Case{true, kOrange}, Case{false, kFaceGrey}}) {
    if (!c.front) NewTestWindow(200);  // another window comes to the front
    ListHandle l = MakeList(4, 2, 1, 20);
    EntityListData data{table, Keep(RowIndex({{1, 0, 0}, {2, 0, 0}})), file_};
    (**l).userHandle = UserData(data);
    (**l).refCon = reinterpret_cast<intptr_t>(&icons_);
    Show(l);
    EXPECT_TRUE(Same(PixelAt(window_, 190, 30), kWhite));
    LSetSelect(true, Cell{1, 0}, l);
    EXPECT_TRUE(Same(PixelAt(window_, 190, 30), c.highlight)) << c.front;
    EXPECT_TRUE(Same(PixelAt(window_, 8, 30), kFaceGrey));  // the icon is not highlighted
    LSetSelect(false, Cell{1, 0}, l);
    EXPECT_TRUE(Same(PixelAt(window_, 190, 30), kWhite)) << c.front;
  }
}

// The part's coordinate-system table: CS 1 "  1: Top" on work piece 1, CS 2 "  2: Side" on
// work piece 2, hidden.
class CSTable {
 public:
  CSTable() {
    state_.table.resize(3);
    const char* names[3] = {"", "  1: Top", "  2: Side"};
    for (int i = 1; i < 3; ++i) {
      CSRec& r = state_.table[size_t(i)];
      r.inUse = 1;
      r.workPiece = i;
      r.displayState = i == 1 ? 2 : 1;
      r.name = NewHandleClear(kCSNameSize);
      std::strcpy(*r.name, names[i]);
    }
    state_.list = {1, 2};
    SwapCSListState(state_);
  }
  ~CSTable() {
    SwapCSListState(state_);
    DisposeCSListState(state_);
  }

 private:
  CSListState state_;
};

TEST_F(ListDefsTest, CoordinateSystemRowsCarryTheWorkPiecePartOnlyWithMoreThanOneWorkPiece) {
  CSTable cs;
  struct Case {
    int32_t workpieces;
    const char* row0;
    const char* golden;
  };
  const Case cases[] = {
      {1, "       " "  1: Top", "coord_systems_one_wp"},
      {2, "       " "  1: Top" " - Work piece " "1: Mill table", "coord_systems_two_wp"},
  };
  for (const Case& c : cases) {
    static int32_t count;
    count = c.workpieces;
    MachineDefHooks hooks;
    hooks.wpCount = [] { return count; };
    hooks.wpExists = [](int32_t wp) { return wp >= 1 && wp <= count; };
    hooks.getWPName = [](int32_t wp, std::string* name) {
      *name = wp == 1 ? "Mill table" : "Spindle";
      return wp >= 1 && wp <= count;
    };
    SetMachineDefHooks(hooks);
    SetPort(window_);
    EraseRect(&window_->portRect);
    ListHandle l = MakeList(5, 3, 1, 20);
    EntityListData data{nullptr, Keep(RowIndex({{1, 0, 0}, {2, 0, 0}})), file_};
    (**l).userHandle = UserData(data);
    (**l).refCon = reinterpret_cast<intptr_t>(&icons_);
    Show(l);
    EXPECT_EQ(CompareWithGolden(window_, c.golden), "");
    WindowPtr ref = Reference(0, c.row0, normal);
    EXPECT_TRUE(SamePixels(window_, ref, Rect{0, 16, 20, kPortW})) << c.row0;
    EXPECT_TRUE(SamePixels(Reference(40, "New CS", italic), window_, Rect{40, 0, 60, kPortW}));
    EXPECT_TRUE(Same(PixelAt(window_, 8, 8), RGBColor{0x0000, 0xA0A0, 0x0000}));  // CS 1 shown
    EXPECT_TRUE(Same(PixelAt(window_, 8, 28), kFaceGrey));                         // CS 2 hidden
    DisposeHandle((**l).userHandle);
    LDispose(l);
    lists_.pop_back();
  }
  SetMachineDefHooks(MachineDefHooks{});
}

TEST_F(ListDefsTest, WorkPiecesShowTheirNumberAndNameAndTheHiddenIconWhenNotShown) {
  CMachDef def;
  SetMachText(def.machine_name, "twin");
  CAxisDef x("X", CAxisDef::kLinear, 0, TPt3d{1, 0, 0});
  def.add_axis(x);
  for (int32_t id : {1, 2}) {
    CWPDef wp(id);
    wp.set_parent("X");
    wp.set_user_name(id == 1 ? "Left vise" : "Right vise");
    def.add_component(wp);
  }
  SetMachineDefHooks(MachineDefHooks{});
  InstallMachineTableServices();
  SetCurrentMachineDef(def);
  ASSERT_EQ(GetWPCount(), 2);
  SetWPShown(1, true);
  SetWPShown(2, false);

  gWPListRows = Keep(RowIndex({{1, 0, 0}, {2, 0, 1}}));
  gWPListRowCount = 2;
  ListHandle l = MakeList(6, 3, 1, 20);
  (**l).refCon = reinterpret_cast<intptr_t>(&icons_);
  Show(l);
  EXPECT_EQ(CompareWithGolden(window_, "workpieces"), "");
  EXPECT_TRUE(SamePixels(Reference(0, "       1: Left vise", normal), window_, Rect{0, 16, 20, kPortW}));
  EXPECT_TRUE(SamePixels(Reference(20, "       2: Right vise", normal), window_, Rect{20, 16, 40, kPortW}));
  EXPECT_TRUE(Same(PixelAt(window_, 8, 8), RGBColor{0x0000, 0xA0A0, 0x0000}));
  // Work piece 2 is hidden and its row marked: the hidden icon's face grey turned orange.
  EXPECT_TRUE(Same(PixelAt(window_, 8, 28), kOrange));
  EXPECT_EQ(Dark(window_, Rect{40, 0, 60, kPortW}), 0);  // past the program-wide row count

  SetCurrentMachineDef(CMachDef{});
  SetMachineDefHooks(MachineDefHooks{});
}

TEST_F(ListDefsTest, EntityListsWithoutTheirRecordsDrawNothingAndReadNothingPastAHandle) {
  // A row index of one and a half entries, and a workgroup table whose second record is cut
  // short: the entries and records that do not lie whole in their handles are not read.
  std::vector<Handle> names;
  Handle table = Keep(WorkgroupTable(&names));
  for (Handle h : names) Keep(h);
  SetHandleSize(table, 2 * kWGRecSize + 20);
  const ListRowIndexEntry two[2] = {{2, 0, 0}, {1, 0, 0}};
  Handle index = Keep(HandleOf(two, 6));
  ListHandle l = MakeList(4, 3, 1, 20);
  EntityListData data{table, index, file_};
  (**l).userHandle = UserData(data);
  (**l).refCon = reinterpret_cast<intptr_t>(&icons_);
  Show(l);
  EXPECT_EQ(Dark(window_, Rect{0, 0, 20, kPortW}), 0);  // workgroup 2's record is cut: no text, no icon
  EXPECT_TRUE(SamePixels(Reference(20, "New WG", italic), window_, Rect{20, 0, 40, kPortW}));  // count 1

  // No user handle, no refCon: nothing is drawn and nothing read.
  SetPort(window_);
  EraseRect(&window_->portRect);
  ListHandle bare = MakeList(5, 2, 1, 20);
  Show(bare);
  gWPListRowCount = 5;  // a count larger than the rows handle holds
  gWPListRows = Keep(RowIndex({{1, 0, 0}}));
  ListHandle wps = MakeList(6, 3, 1, 20);
  Show(wps);
  EXPECT_EQ(Dark(window_, Rect{20, 0, kPortH, kPortW}), 0);
}

// ---- definition 3 ----------------------------------------------------------------------------

struct SheetRow {
  int32_t kind;
  bool outline;
  std::vector<std::pair<bool, bool>> cells;  // shade, bold per column
};

std::vector<uint8_t> SheetRows(const std::vector<SheetRow>& rows) {
  std::vector<uint8_t> b(rows.size() * kSpreadRowSize, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    uint8_t* r = b.data() + i * kSpreadRowSize;
    std::memcpy(r, &rows[i].kind, 4);
    r[kSpreadRowOutlineByte] = rows[i].outline ? 1 : 0;
    for (size_t c = 0; c < rows[i].cells.size(); ++c) {
      r[kSpreadRowCellFlags + 2 * c] = rows[i].cells[c].first ? 1 : 0;
      r[kSpreadRowCellFlags + 2 * c + 1] = rows[i].cells[c].second ? 1 : 0;
    }
  }
  return b;
}

class SpreadsheetListTest : public ListDefsTest {
 protected:
  // Three columns of 60 pixels, rows of 20; row 1 current and outlined (its cells shaded, so
  // it shows no sunken box), row 0's second cell shaded, row 2's third cell bold.
  ListHandle MakeSheet(int16_t listRows, std::vector<uint8_t> records, int16_t height = kPortH, int16_t width = 180) {
    if (rows_.empty()) {
      AddPicture(kSpreadKindPictBase + 1, SolidPicture(12, 12, 0x0000C0));
      AddPicture(kSpreadKindPictBase + 2, SolidPicture(12, 12, 0xC00000));
    }
    ListHandle l = MakeList(3, listRows, 3, 20, width, height);
    (**l).cellSize.h = 60;
    rows_.push_back(HandleOf(records.data(), records.size()));
    SpreadListData sheet{1, 3, rows_.back(), file_};
    (**l).userHandle = UserData(sheet);
    const char* texts[3][3] = {{"L1", "hid", "10"}, {"L2", "x", "y"}, {"A3", "20", "30"}};
    for (int16_t r = 0; r < listRows; ++r)
      for (int16_t c = 0; c < 3; ++c) LSetCell(texts[r % 3][c], int16_t(std::strlen(texts[r % 3][c])), Cell{r, c}, l);
    return l;
  }
  static std::vector<uint8_t> ThreeRows() {
    return SheetRows({{1, false, {{false, false}, {true, false}, {false, false}}},
                      {2, true, {{true, false}, {true, false}, {true, false}}},
                      {1, false, {{false, false}, {false, false}, {false, true}}}});
  }
  SpreadListData SheetOf(ListHandle l) {
    SpreadListData s;
    std::memcpy(&s, *(**l).userHandle, sizeof s);
    return s;
  }
  void TearDown() override {
    ListDefsTest::TearDown();
    for (Handle h : rows_) DisposeHandle(h);
  }
  std::vector<Handle> rows_;
};

TEST_F(SpreadsheetListTest, TheGridMatchesItsGolden) {
  ListHandle l = MakeSheet(3, ThreeRows());
  Show(l);
  EXPECT_EQ(CompareWithGolden(window_, "spreadsheet"), "");
  // The kind pictures: row 0 kind 1 (blue), row 1 kind 2 (red), in column 0's first 12 pixels.
  EXPECT_TRUE(Same(PixelAt(window_, 4, 5), RGBColor{0, 0, 0xC0C0}));
  EXPECT_TRUE(Same(PixelAt(window_, 4, 25), RGBColor{0xC0C0, 0, 0}));
  // A shaded cell outside column 0 has no text; shaded column 0 still has its text.
  EXPECT_TRUE(AllOf(window_, Rect{1, 60, 18, 119}, ZmkColor(14)));
  EXPECT_FALSE(AllOf(window_, Rect{21, 17, 38, 59}, ZmkColor(14)));
  // The current row's outline: its frame in orange, and the rows next to it carry the orange
  // edge (row 2's top line, row 0's bottom line).
  EXPECT_TRUE(Same(PixelAt(window_, 100, 19), kOrange));
  EXPECT_TRUE(Same(PixelAt(window_, 100, 39), kOrange));
}

TEST_F(SpreadsheetListTest, CellsInTheScrollBarBandOfThePortAreNotDrawn) {
  // The view ends where the port's last 16 pixels begin; row 5 and column 2 run past it into
  // them. Fill the port red first: the bands must stay red.
  SetPort(window_);
  const RGBColor red{0xFFFF, 0, 0};
  RGBForeColor(&red);
  PaintRect(&window_->portRect);
  ListHandle l = MakeSheet(6, ThreeRows(), kPortH - 16, kPortW - 16);
  (**l).cellSize.h = 70;  // three columns run to 210
  LSetDrawingMode(true, l);
  for (int16_t r = 0; r < 6; ++r)
    for (int16_t c = 0; c < 3; ++c) LDraw(Cell{r, c}, l);
  for (int16_t v = kPortH - 16; v < kPortH; ++v)
    for (int16_t h = 0; h < kPortW; h += 7) ASSERT_TRUE(Same(PixelAt(window_, h, v), red)) << h << "," << v;
  for (int16_t v = 0; v < kPortH; v += 5)
    for (int16_t h = kPortW - 16; h < kPortW; ++h) ASSERT_TRUE(Same(PixelAt(window_, h, v), red)) << h << "," << v;
  EXPECT_FALSE(Same(PixelAt(window_, 100, 10), red));  // inside, the cells are drawn
}

TEST_F(SpreadsheetListTest, RowsAndColumnsBeyondTheRecordsAreDrawnEmpty) {
  // Four list rows over two whole records and a third cut short: rows 2 and 3 have texts in the
  // list but no records, so they show neither picture nor text.
  std::vector<uint8_t> records = ThreeRows();
  records.resize(2 * kSpreadRowSize + 100);
  ListHandle l = MakeSheet(4, records);
  Show(l);
  for (int16_t top : {40, 60}) {
    const Rect parts[] = {{int16_t(top + 1), 0, int16_t(top + 18), 16},  // no picture
                          {int16_t(top + 1), 17, int16_t(top + 18), 59},
                          {int16_t(top + 1), 60, int16_t(top + 18), 119},
                          {int16_t(top + 1), 120, int16_t(top + 18), 179}};
    for (const Rect& r : parts) EXPECT_TRUE(AllOf(window_, r, ZmkColor(11))) << top << " " << r.left;
  }
  EXPECT_GT(Dark(window_, Rect{2, 18, 18, 58}), 0);  // row 0 keeps its text
}

TEST_F(SpreadsheetListTest, AColumnPastTheRecordsCellFlagsIsDrawnEmpty) {
  // 18 columns of 10 pixels: the flags of a 311-byte record reach column 16 only, so column 17
  // shows no text although the list holds one.
  ListHandle l = MakeList(3, 1, 18, 20, 180, kPortH);
  const std::vector<uint8_t> records = ThreeRows();
  rows_.push_back(HandleOf(records.data(), records.size()));
  SpreadListData sheet{1, 18, rows_.back(), file_};
  (**l).userHandle = UserData(sheet);
  for (int16_t c : {16, 17}) LSetCell("WW", 2, Cell{0, c}, l);
  Show(l);
  EXPECT_FALSE(AllOf(window_, Rect{1, 160, 18, 169}, ZmkColor(11)));  // column 16: its text
  EXPECT_TRUE(AllOf(window_, Rect{1, 170, 18, 179}, ZmkColor(11)));   // column 17: empty
}

TEST_F(SpreadsheetListTest, SelectingAgainInTheRememberedRowBoxesItsBoldCell) {
  struct Case {
    int16_t column;
    size_t boxes;
  };
  for (const Case& c : {Case{2, 1}, Case{1, 0}}) {  // row 2's third cell is bold, its second not
    ListHandle l = MakeSheet(3, ThreeRows());
    Show(l);
    // Row 1 remembered, then a selection in row 2 makes row 2 current, and its deselection
    // remembers the cell.
    LSetSelect(true, Cell{1, 0}, l);
    LSetSelect(false, Cell{1, 0}, l);
    LSetSelect(true, Cell{2, c.column}, l);
    EXPECT_EQ(SheetOf(l).currentRow, 2);
    LSetSelect(false, Cell{2, c.column}, l);
    std::vector<ZMKXThemedCall> log;
    ZMKXSetThemedDrawingLogForTests(&log);
    ZMKXSetNativeModeForTests(true);
    LSetSelect(true, Cell{2, c.column}, l);
    ZMKXSetNativeModeForTests(false);
    ZMKXSetThemedDrawingLogForTests(nullptr);
    std::vector<Rect> boxes;
    for (const ZMKXThemedCall& call : log)
      if (call.kind == ZMKXThemedCall::kBackground && call.part == 37 && call.state == 2) boxes.push_back(call.rect);
    ASSERT_EQ(boxes.size(), c.boxes) << c.column;
    if (!boxes.empty()) {
      const Rect want{40, 120, 59, 179};
      EXPECT_TRUE(EqualRect(&boxes[0], &want));
    }
    DisposeHandle((**l).userHandle);
    (**l).userHandle = nullptr;
  }
}

TEST_F(SpreadsheetListTest, SelectingInAnotherRowMakesItTheCurrentRow) {
  ListHandle l = MakeSheet(3, ThreeRows());
  Show(l);
  EXPECT_TRUE(Same(PixelAt(window_, 16, 30), kOrange));   // row 1's outlined frame
  EXPECT_TRUE(Same(PixelAt(window_, 100, 39), kOrange));  // and the edge below it
  // A deselect remembers row 1; selecting in row 2 moves the current row there and redraws
  // rows 1 and 2.
  LSetSelect(true, Cell{1, 1}, l);
  LSetSelect(false, Cell{1, 1}, l);
  EXPECT_EQ(SheetOf(l).currentRow, 1);
  LSetSelect(true, Cell{2, 2}, l);
  EXPECT_EQ(SheetOf(l).currentRow, 2);
  // Row 1 is no longer current and row 2, now current, has no outline flag: both frames and
  // the edge between them are black.
  EXPECT_TRUE(Same(PixelAt(window_, 16, 30), RGBColor{0, 0, 0}));
  EXPECT_TRUE(Same(PixelAt(window_, 100, 39), RGBColor{0, 0, 0}));
}

TEST_F(SpreadsheetListTest, TheCurrentRowsUnshadedCellsGetTheThemedSunkenBoxInNativeMode) {
  std::vector<ZMKXThemedCall> log;
  ZMKXSetThemedDrawingLogForTests(&log);
  ZMKXSetNativeModeForTests(true);
  ListHandle l = MakeSheet(3, ThreeRows());
  SpreadListData sheet = SheetOf(l);
  sheet.currentRow = 2;  // row 2's cells are unshaded
  std::memcpy(*(**l).userHandle, &sheet, sizeof sheet);
  Show(l);
  std::vector<Rect> boxes;
  for (const ZMKXThemedCall& c : log)
    if (c.kind == ZMKXThemedCall::kBackground && c.part == 37 && c.state == 2) boxes.push_back(c.rect);
  // Column 0 after its picture (left 16), columns 1 and 2 at 60 and 120: the cell moved out by 1,
  // then in by 1.
  ASSERT_EQ(boxes.size(), 3u);
  const Rect want[3] = {{40, 17, 59, 59}, {40, 60, 59, 119}, {40, 120, 59, 179}};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(EqualRect(&boxes[size_t(i)], &want[i]))
        << i << ": " << boxes[size_t(i)].top << "," << boxes[size_t(i)].left << "," << boxes[size_t(i)].bottom << ","
        << boxes[size_t(i)].right;
}

TEST_F(SpreadsheetListTest, ASpreadsheetListWithoutItsRecordDrawsNothing) {
  ListHandle l = MakeList(3, 2, 2, 20);
  LSetCell("abc", 3, Cell{0, 0}, l);
  Show(l);
  EXPECT_EQ(Dark(window_, window_->portRect), 0);
}

TEST_F(ListDefsTest, MessagesOtherThanDrawAndHighlightAnswerTheCellAndDefinitionThreeZero) {
  ListHandle l = MakeList(2, 2, 2, 20);
  Rect r{0, 0, 20, 60};
  const int32_t cell = 1 << 16 | 1;  // row 1, column 1
  struct Case {
    ListDefProcPtr proc;
    int32_t answer;
  };
  const Case cases[] = {{ListDefProc2, cell}, {ListDefProc3, 0}, {ListDefProc4, cell}, {ListDefProc5, cell},
                        {ListDefProc6, cell}};
  for (const Case& c : cases)
    for (int16_t message : {int16_t(lInitMsg), int16_t(lCloseMsg), int16_t(9)}) EXPECT_EQ(c.proc(message, false, &r, cell, 0, 0, l), c.answer);
  // A draw for something that is not a live list draws nothing and answers 0.
  int32_t notAList = 0;
  for (const Case& c : cases) EXPECT_EQ(c.proc(lDrawMsg, true, &r, cell, 0, 0, &notAList), 0);
  EXPECT_EQ(Dark(window_, window_->portRect), 0);
}

TEST_F(ListDefsTest, AListDefinitionIdWithoutAProcedureLogsAndDrawsNothing) {
  SetLdefProc(4, nullptr);
  testing::internal::CaptureStderr();
  ListHandle l = MakeList(4, 2, 1, 20);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("no list definition 4"), std::string::npos) << log;
  LSetCell("abc", 3, Cell{0, 0}, l);
  Show(l);
  EXPECT_EQ(Dark(window_, window_->portRect), 0);
}

}  // namespace
