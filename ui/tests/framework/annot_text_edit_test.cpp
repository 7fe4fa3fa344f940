// Texts typed and edited in place on the test geometry window (200 x 150 at global (0, 20),
// world origin at local (100, 75), 8 pixels per unit, y up) with the annotation palette made
// from the program's file: placing with the text tool on and off, typing, deleting, the caret
// keys, cut, copy and paste with the stored text read back from the workgroup's list after each
// key, the box growing by character widths and line heights, escape, editing a selected text
// again, and a text dragged by queued mouse states: within 3 pixels a pick, further a move, out
// of the window onto the lit trash a delete. Then the palette's switches.
#include "ui/framework/annot_text_edit.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/annotations/annot_list.h"
#include "display/annotations/text_annot.h"
#include "display/tests/annotations/annotation_fixture.h"
#include "document/part_io.h"
#include "document/partio/part_document.h"
#include "geometry/geo_services.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "services/res_access.h"
#include "toolkit/items/item_values.h"
#include "toolkit/table/window_table.h"
#include "platform/menus.h"
#include "ui/dialogs/annot_pal.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/framework/select_other.h"

namespace {

std::vector<int16_t> gCommands;
int gCamRefreshes = 0;
std::vector<std::pair<Point, GeoRef>> gMenus;

class AnnotTextEdit : public annotest::AnnotationTest {
 protected:
  void SetUp() override {
    AnnotationTest::SetUp();
    if (HasFatalFailure()) return;
    InitDialogs(nullptr);
    ClearWindowTable();
    ResetClipboard();
    saved_ = refnums;
    program_ = openresfile(KV_PROGRAM_FILE, fsRdPerm);
    ASSERT_GT(program_, 0) << KV_PROGRAM_FILE;
    refnums.appRefNum = program_;
    UseResFile(program_);
    InstallAnnotTextEditing();
    InstallAnnotationServices();
    wasOpen_ = rPart.open;
    rPart.open = 1;
    gCommands.clear();
    gCamRefreshes = 0;
    SetAnnotationCommand([](int16_t item) { gCommands.push_back(item); });
    SetAnnotPalCamRefresh([] { ++gCamRefreshes; });
    SetPartChanged(false);
    SetPort(window_);
    TextFont(GetAnnotFontNum());
    TextSize(GetAnnotFontSize());
    FontInfo fi{};
    GetFontInfo(&fi);
    line_ = int16_t(fi.ascent + fi.descent + fi.leading);
  }
  void TearDown() override {
    EndAnnotTextEdit();
    if (CDlog* d = DialogObjectOf(kAnnotPalWindow)) delete d;
    SetAnnotationCommand(nullptr);
    SetAnnotPalCamRefresh(nullptr);
    SetAnnotTextSelectionProc(nullptr);
    rPart.open = wasOpen_;
    ClearQueuedMouseStates();
    ClearWindowTable();
    ResetClipboard();
    if (program_ > 0) CloseResFile(program_);
    const int16_t doc = refnums.docRefNum;
    refnums = saved_;
    refnums.docRefNum = doc;
    AnnotationTest::TearDown();
  }
  CAnnotPal* Palette() {
    EXPECT_TRUE(OpenAnnotPalette());
    return static_cast<CAnnotPal*>(DialogObjectOf(kAnnotPalWindow));
  }
  void Hit(int16_t item) {
    EventRecord e{};
    Palette()->ItemHit(item, e);
  }
  void TextToolOn() {
    Hit(1);
    ASSERT_EQ(TKGetItemValue(kAnnotPalWindow, 1), 1);
  }
  AnnotationList* Store() { return GetWGAnnotations(wg_); }
  std::string Stored(int32_t i = 0) {
    const std::string* s = Store()->TextChars(i);
    return s ? *s : "<none>";
  }
  struct Snap {
    int32_t status;
    TPt3d anchor;
    Rect box;
    uint8_t highlight;
  };
  Snap StoredText(int32_t i = 0) {
    CText t;
    EXPECT_TRUE(GetTextAnnotation(Store(), i, &t));
    return Snap{t.status, t.anchor, t.box, t.highlight};
  }
  int Width(const std::string& s) {
    SetPort(window_);
    return AnnotTextWidth(s.data(), int32_t(s.size()));
  }
  void Type(const std::string& s) {
    for (char c : s) ASSERT_TRUE(AnnotTextKey(int16_t(uint8_t(c))));
  }
  int Caret() { return (**GetAnnotEditRecord()).selStart; }
  void Mouse(Point local, bool down) { QueueMouseState(Point{int16_t(local.v + 20), local.h}, down); }
  RefNums saved_;
  int16_t program_ = -1;
  int16_t line_ = 0;
  decltype(rPart.open) wasOpen_{};
};

TEST_F(AnnotTextEdit, APlacedTextNeedsThePaletteWithItsTextToolOn) {
  EXPECT_FALSE(BeginAnnotText(Point{59, 84}));  // no palette
  Palette();
  EXPECT_FALSE(BeginAnnotText(Point{59, 84}));  // text tool off
  EXPECT_EQ(GetAnnotEditRecord(), nullptr);
  EXPECT_FALSE(AnnotTextKey('A'));
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  ASSERT_NE(GetAnnotEditRecord(), nullptr);
  EXPECT_TRUE(AnnotTextActive());
  EXPECT_EQ(GetAnnotEditIndex(), -1);
  const Rect view = (**GetAnnotEditRecord()).viewRect;
  EXPECT_EQ(view.top, 59);
  EXPECT_EQ(view.left, 84);
  EXPECT_EQ(view.bottom, 59 + 14);
  EXPECT_EQ(view.right, 84 + 3);
  EXPECT_EQ((**GetAnnotEditRecord()).destRect.right, 84 + 23);
  EXPECT_EQ(Store()->Count(3), 0);  // stored at the first key
}

TEST_F(AnnotTextEdit, TypingStoresEveryKeyAndGrowsTheBox) {
  Palette();
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  std::string typed;
  for (char c : std::string("HOLE 6X")) {
    ASSERT_TRUE(AnnotTextKey(int16_t(c)));
    typed += c;
    EXPECT_EQ(Stored(), typed);
    EXPECT_EQ(GetAnnotEditIndex(), 0);
    const Snap t = StoredText();
    EXPECT_EQ(t.box.right - t.box.left, Width(typed) + 3) << typed;
    EXPECT_EQ(t.highlight, 1);
  }
  EXPECT_TRUE(IsPartChanged());
  const int16_t before = (**GetAnnotEditRecord()).viewRect.bottom;
  ASSERT_TRUE(AnnotTextKey(13));
  EXPECT_EQ((**GetAnnotEditRecord()).viewRect.bottom, before + line_);  // Return adds a line
  Type("DRILL");
  EXPECT_EQ(Stored(), "HOLE 6X\rDRILL");
  EXPECT_EQ(Store()->Count(3), 1);
  const Snap t = StoredText();
  EXPECT_EQ(t.box.bottom - t.box.top, 2 * line_);
  // Each typed character widened the box to the widest line plus that character plus 3: the
  // first line stayed the widest, so the widest character of the second line counts.
  int widestChar = 0;
  for (char c : std::string("DRILL")) widestChar = std::max(widestChar, Width(std::string(1, c)));
  EXPECT_EQ(t.box.right - t.box.left, Width("HOLE 6X") + widestChar + 3);
  EXPECT_NEAR(t.anchor.x, -2, 1e-9);  // the clicked point (84, 59)
  EXPECT_NEAR(t.anchor.y, 2, 1e-9);
  // Ending the edit keeps the text and clears its highlight.
  ASSERT_TRUE(AnnotTextKey(27));
  EXPECT_EQ(GetAnnotEditRecord(), nullptr);
  EXPECT_EQ(Stored(), "HOLE 6X\rDRILL");
  EXPECT_EQ(StoredText().highlight, 0);
}

TEST_F(AnnotTextEdit, DeletingAndTheCaretKeysAtTheEnds) {
  Palette();
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  Type("ABCD");
  SetPartChanged(false);
  ASSERT_TRUE(AnnotTextKey(1));  // home
  EXPECT_EQ(Caret(), 0);
  ASSERT_TRUE(AnnotTextKey(28));  // left at 0 stays
  EXPECT_EQ(Caret(), 0);
  ASSERT_TRUE(AnnotTextKey(8));  // backspace at 0: nothing goes, still stored
  EXPECT_EQ(Stored(), "ABCD");
  EXPECT_TRUE(IsPartChanged());
  ASSERT_TRUE(AnnotTextKey(127));  // forward delete
  EXPECT_EQ(Stored(), "BCD");
  ASSERT_TRUE(AnnotTextKey(4));  // end
  EXPECT_EQ(Caret(), 3);
  ASSERT_TRUE(AnnotTextKey(29));  // right at the end stays
  EXPECT_EQ(Caret(), 3);
  ASSERT_TRUE(AnnotTextKey(30));  // up and down do nothing
  ASSERT_TRUE(AnnotTextKey(31));
  EXPECT_EQ(Caret(), 3);
  ASSERT_TRUE(AnnotTextKey(8));
  EXPECT_EQ(Stored(), "BC");
  ASSERT_TRUE(AnnotTextKey(28));
  EXPECT_EQ(Caret(), 1);
  ASSERT_TRUE(AnnotTextKey('x'));
  EXPECT_EQ(Stored(), "BxC");
  // Narrower by more than half the size: the box shrinks to the text.
  const int16_t wide = StoredText().box.right;
  Type(std::string(6, 'W'));
  EXPECT_GT(StoredText().box.right, wide);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(AnnotTextKey(8));
  EXPECT_EQ(Stored(), "BxC");
  EXPECT_EQ(StoredText().box.right - StoredText().box.left, Width("BxC") + 3);
}

TEST_F(AnnotTextEdit, CutCopyAndPasteStoreTheText) {
  EXPECT_FALSE(AnnotTextCut());
  EXPECT_FALSE(AnnotTextPaste());
  Palette();
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  Type("HOLE 6X");
  TESetSelect(0, 5, GetAnnotEditRecord());
  int16_t a = 0, b = 0;
  EXPECT_TRUE(AnnotTextGetSelection(&a, &b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 5);
  ASSERT_TRUE(AnnotTextCopy());
  EXPECT_EQ(Stored(), "HOLE 6X");
  ASSERT_TRUE(AnnotTextCut());
  EXPECT_EQ(Stored(), "6X");
  EXPECT_FALSE(AnnotTextGetSelection(&a, &b));
  ASSERT_TRUE(AnnotTextKey(4));
  ASSERT_TRUE(AnnotTextPaste());
  EXPECT_EQ(Stored(), "6XHOLE ");
  EXPECT_TRUE(AnnotTextActive());
  EXPECT_EQ(StoredText().box.right - StoredText().box.left, Width("6XHOLE ") + 3);
}

TEST_F(AnnotTextEdit, ClickingASelectedTextEditsItAgain) {
  Palette();
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  Type("HOLE");
  EndAnnotTextEdit();
  // The palette in front, the text selected.
  SelectWindow(GetWindowOfNumber(kAnnotPalWindow));
  ASSERT_TRUE(IsGeoPaletteFront());
  GetGeoServiceHooks().setAnnotationSelected(Store(), 3, 0, true);
  GeoRef ref{};
  ASSERT_TRUE(TextAnnotMouseDown(&ref, Point{62, 86}, false, false));
  EXPECT_EQ(ref.slot, 1);
  EXPECT_EQ(ref.type, kGeoText);
  ASSERT_NE(GetAnnotEditRecord(), nullptr);
  EXPECT_EQ(GetAnnotEditIndex(), 0);
  EXPECT_EQ(Caret(), 0);  // the click's place: before the first character
  ASSERT_TRUE(AnnotTextKey(4));
  Type("S");
  EXPECT_EQ(Stored(), "HOLES");
  EXPECT_EQ(Store()->Count(3), 1);
  // A click elsewhere in the window ends the edit.
  EXPECT_FALSE(TextAnnotMouseDown(&ref, Point{140, 190}, false, false));
  EXPECT_EQ(GetAnnotEditRecord(), nullptr);
  EXPECT_EQ(ref.slot, -1);
}

TEST_F(AnnotTextEdit, DraggingATextMovesItPicksItOrThrowsItAway) {
  Palette();
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  Type("HOLE");
  EndAnnotTextEdit();
  // Mouse paths as offsets from the grab point, 3 pixels inside the text's corner.
  const struct {
    const char* name;
    std::vector<Point> path;
    bool moved, deleted;
    double dx, dy;
  } cases[] = {
      {"within 3 pixels", {{3, 3}, {2, -3}}, false, false, 0, 0},
      {"moved", {{2, 4}, {8, 16}}, true, false, 16 / 8.0, -8 / 8.0},
      {"onto the trash", {{8, 14}, {8, 150}}, true, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Snap before = StoredText();
    CText now;
    ASSERT_TRUE(GetTextAnnotation(Store(), 0, &now));
    const Rect r = now.GetScreenRect();
    const Point grab{int16_t(r.top + 3), int16_t(r.left + 3)};
    GetGeoSelectList().Clear(false);
    SetPartChanged(false);
    ClearQueuedMouseStates();
    for (const Point& p : c.path) Mouse(Point{int16_t(grab.v + p.v), int16_t(grab.h + p.h)}, true);
    Mouse(Point{int16_t(grab.v + c.path.back().v), int16_t(grab.h + c.path.back().h)}, false);
    SetPort(window_);
    GeoRef ref{};
    ASSERT_TRUE(TextAnnotMouseDown(&ref, grab, false, false));
    ClearQueuedMouseStates();
    const Snap after = StoredText();
    EXPECT_EQ(IsPartChanged(), c.moved);
    if (c.deleted) {
      EXPECT_EQ(after.status, 0);
      EXPECT_EQ(Stored(), "");
      continue;
    }
    EXPECT_EQ(after.status != 0, true);
    EXPECT_EQ(Stored(), "HOLE");
    EXPECT_NEAR(after.anchor.x, before.anchor.x + c.dx, 1e-9);
    EXPECT_NEAR(after.anchor.y, before.anchor.y + c.dy, 1e-9);
    EXPECT_EQ(after.box.bottom - after.box.top, before.box.bottom - before.box.top);
    // Without a move the release picks the text.
    EXPECT_EQ(IsAnnotSelected(Store(), 3, 0), !c.moved);
  }
}

TEST_F(AnnotTextEdit, AControlClickOpensTheTextsContextMenuAndEnterBreaksTheLine) {
  Palette();
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  Type("AB");
  ASSERT_TRUE(AnnotTextKey(3));  // Enter types a line break as Return does
  Type("C");
  EXPECT_EQ(Stored(), "AB\rC");
  EndAnnotTextEdit();
  gMenus.clear();
  AnnotTextEditHooks h;
  h.contextMenu = [](Point global, const GeoRef& ref) { gMenus.push_back({global, ref}); };
  SetAnnotTextEditHooks(h);
  GeoRef ref{};
  ASSERT_TRUE(TextAnnotMouseDown(&ref, Point{62, 86}, false, true));
  SetAnnotTextEditHooks(AnnotTextEditHooks{});
  ASSERT_EQ(gMenus.size(), 1u);
  EXPECT_EQ(gMenus[0].first.v, 62 + 20);  // global: the window's top at 20
  EXPECT_EQ(gMenus[0].first.h, 86);
  EXPECT_EQ(gMenus[0].second.slot, 1);
  EXPECT_EQ(gMenus[0].second.type, kGeoText);
  EXPECT_EQ(GetAnnotEditRecord(), nullptr);  // no edit, no drag
  EXPECT_FALSE(IsAnnotSelected(Store(), 3, 0));
  // The menu was marked as an annotation's: its next build starts empty (and takes the mark).
  MenuHandle menu = newmenu(311, "Geometry");
  appendmenu(menu, "Entry");
  BuildSelectOtherMenu(gMenus[0].first, menu);
  EXPECT_EQ(CountMItems(menu), 0);
  DisposeMenu(menu);
  // Off any text the click is not taken and no menu opens.
  EXPECT_FALSE(TextAnnotMouseDown(&ref, Point{140, 190}, false, true));
  EXPECT_EQ(ref.slot, -1);
  EXPECT_EQ(ref.type, 11);
}

TEST_F(AnnotTextEdit, AnEditWhoseWindowWentIsDroppedWithoutAStore) {
  Palette();
  TextToolOn();
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  Type("AB");
  // The geometry window goes with its part: the edit stores nowhere.
  SetGeoWindowPorts(nullptr, nullptr);
  EXPECT_FALSE(AnnotTextKey('C'));
  EXPECT_EQ(GetAnnotEditRecord(), nullptr);
  SetGeoWindowPorts(window_, offscreen_);
  EXPECT_FALSE(AnnotTextKey('D'));
  EXPECT_EQ(Stored(), "AB");
  EXPECT_EQ(Store()->Count(3), 1);
}

TEST_F(AnnotTextEdit, ThePalettesSwitches) {
  CAnnotPal* p = Palette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetItemPictID(1, 0), 28101);
  EXPECT_EQ(p->GetItemPictID(10, 1), 28210);
  EXPECT_EQ(p->GetItemPictID(11, 0), -1);
  TextToolOn();
  EXPECT_TRUE(gCommands.empty());  // the text tool runs no command
  EXPECT_EQ(gCamRefreshes, 1);
  ASSERT_TRUE(BeginAnnotText(Point{59, 84}));
  Type("AB");
  GetGeoServiceHooks().setAnnotationSelected(Store(), 3, 0, true);
  GetGeoSelectList().Add(GeoRef{1, kGeoText}, false);
  // A dimension tool ends the text edit and the text selection first.
  Hit(4);
  EXPECT_EQ(GetAnnotEditRecord(), nullptr);
  EXPECT_EQ(GetGeoSelectList().Count(), 0);
  EXPECT_EQ(TKGetItemValue(kAnnotPalWindow, 1), 0);
  EXPECT_EQ(TKGetItemValue(kAnnotPalWindow, 4), 1);
  EXPECT_EQ(gCommands, std::vector<int16_t>{4});
  // The tool that is on turns off and starts nothing.
  Hit(4);
  EXPECT_EQ(TKGetItemValue(kAnnotPalWindow, 4), 0);
  EXPECT_EQ(gCommands, std::vector<int16_t>{4});
  EXPECT_FALSE(RestartAnnotationTool());
  Hit(7);
  EXPECT_TRUE(RestartAnnotationTool());
  EXPECT_EQ(gCommands, (std::vector<int16_t>{4, 7, 7}));
  for (int16_t i = 1; i <= kAnnotPalItems; ++i) EXPECT_EQ(TKGetItemValue(kAnnotPalWindow, i), i == 7 ? 1 : 0) << i;
}

// Dragging the palette moves it, and the windows attached to it follow by the same offset only
// while the preference says they do; a drag that ends where it began moves nothing.
bool gFollow = false;
std::vector<std::array<int16_t, 3>> gMoves;

TEST_F(AnnotTextEdit, DraggingThePaletteMovesItsAttachedWindowsWhenTheyFollow) {
  CAnnotPal* p = Palette();
  ASSERT_NE(p, nullptr);
  WindowPtr w = GetWindowOfNumber(kAnnotPalWindow);
  ASSERT_NE(w, nullptr);
  const CADPalHooks saved = GetCADPalHooks();
  CADPalHooks hooks = saved;
  hooks.attachedWindowsFollow = [] { return gFollow; };
  hooks.moveAttachedWindows = [](int16_t n, int16_t dh, int16_t dv) { gMoves.push_back({n, dh, dv}); };
  SetCADPalHooks(hooks);
  gMoves.clear();
  auto origin = [&] {
    GrafPtr was = GetQDPort();
    SetPort(w);
    Point o{0, 0};
    LocalToGlobal(&o);
    SetPort(was);
    return o;
  };
  auto drag = [&](int16_t dh, int16_t dv) {
    const Point o = origin();
    const Point from{int16_t(o.v - 5), int16_t(o.h + 10)}, to{int16_t(from.v + dv), int16_t(from.h + dh)};
    QueueMouseState(from, true);
    QueueMouseState(to, true);
    QueueMouseState(to, false);
    p->Drag(from);
    ClearQueuedMouseStates();
  };
  struct Case {
    bool follow;
    int16_t dh, dv;
    bool told;
  } cases[] = {{true, 30, 20, true}, {false, -10, 15, false}, {true, 0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.follow << " " << c.dh << "," << c.dv);
    gFollow = c.follow;
    gMoves.clear();
    const Point before = origin();
    drag(c.dh, c.dv);
    const Point after = origin();
    EXPECT_EQ(after.h - before.h, c.dh);
    EXPECT_EQ(after.v - before.v, c.dv);
    if (c.told) {
      ASSERT_EQ(gMoves.size(), 1u);
      EXPECT_EQ(gMoves[0], (std::array<int16_t, 3>{kAnnotPalWindow, c.dh, c.dv}));
    } else {
      EXPECT_TRUE(gMoves.empty());
    }
  }
  SetCADPalHooks(saved);
}

}  // namespace
