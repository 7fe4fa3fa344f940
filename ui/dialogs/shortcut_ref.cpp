/*
 * Shows the keyboard shortcuts by category, reading key and description rows from the live menus
 * and string lists, or drawing wrapped text for the categories that are prose. A list click, an
 * arrow key or a search picks a category, ShowShortcuts displays it, and gCategory remembers it.
 * RefreshShortcutList is called on both sides of a window update: first with true to keep the
 * list's update region, then with false to redraw the list and the current category. Drawing goes
 * through PortScope, so the caller's port is restored afterwards.
 */
#include "ui/dialogs/shortcut_ref.h"

#include "platform/dialogs.h"
#include "platform/key_pref.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/toolbox_util.h"
#include "platform/windows.h"
#include "services/alerts.h"
#include "services/font_resources.h"
#include "services/log.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/edit_font.h"
#include "toolkit/items/item_values.h"
#include "toolkit/items/list_items.h"
#include "toolkit/slots/window_slot_ops.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/shortcut_sheet.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

ShortcutHooks gHooks;
// The category that an update redraws. It lives outside the dialog object, so the destructor has
// to reset it to 0, the row a new dialog selects.
int16_t gCategory = 0;
RgnHandle gListRegion = nullptr;  // the update region copied before an update of window 162
// True between the two calls of RefreshShortcutList while gListRegion holds a copy still to be
// used.
bool gHaveListRegion = false;

// Indexed by categories 0 to 4: category 1, for example, lists menu 3.
constexpr int16_t kMenuCategories[5] = {2, 3, 4, 5, 12};
constexpr int16_t kSubmenuOfCategory0 = 19;
constexpr int16_t kSelectMenu = 200;

// Makes a port current for the length of a scope and restores the previous one on every way out.
// Copying is disabled, as a second object would restore the port twice.
class PortScope {
 public:
  explicit PortScope(GrafPtr port) {
    GetPort(&saved_);
    SetPort(port);
  }
  ~PortScope() { SetPort(saved_); }
  PortScope(const PortScope&) = delete;
  PortScope& operator=(const PortScope&) = delete;

 private:
  GrafPtr saved_ = nullptr;
};

std::string Str(int16_t list, int16_t index) {
  char buf[256] = "";
  getlocalresstr(buf, list, index);
  return buf;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Font 0 at size 10 is the starting value, which the font record can replace.
FontRec ShortcutFont() {
  FontRec f{0, 10};
  GetFontRes(&f, kShortcutFontRecord);
  return f;
}

// A listed menu item: its command key above 31 (the key shown) and its text.
struct MenuLine {
  char key;
  std::string text;
};

// A null menu or an item outside 1 to the item count gives an empty string, so callers may pass 0
// for "no item".
std::string ItemText(MenuHandle m, int16_t item) {
  char buf[256] = "";
  if (m && item >= 1 && item <= CountMItems(m)) getmenuitemtext(m, item, buf);
  return buf;
}

// Returns 0 when the menu is null or has no printable key, which callers tell apart by testing for
// values above 31.
int16_t FirstKeyOf(MenuHandle m) {
  const int16_t n = m ? CountMItems(m) : 0;
  for (int16_t i = 1; i <= n; ++i) {
    int16_t cmd = 0;
    GetItemCmd(m, i, &cmd);
    if (cmd > 31) return cmd;
  }
  return 0;
}

// The items of a menu with a command key above 31, in order; in menu 2 an item that opens
// menu 19 stands for the first key found in that menu.
std::vector<MenuLine> MenuLines(int16_t menuId) {
  std::vector<MenuLine> lines;
  MenuHandle m = GetMenuHandle(menuId);
  const int16_t n = m ? CountMItems(m) : 0;
  for (int16_t i = 1; i <= n; ++i) {
    int16_t cmd = 0, mark = 0;
    GetItemCmd(m, i, &cmd);
    GetItemMark(m, i, &mark);
    if (cmd > 31) {
      lines.push_back({char(cmd), ItemText(m, i)});
    } else if (menuId == 2 && cmd == hMenuCmd && mark == kSubmenuOfCategory0) {
      // For an item with hMenuCmd the Menu Manager keeps the submenu's ID in the mark, not a check
      // mark. That command code is itself below 32, so such an item never passes the first test.
      // The line shows the submenu's key beside the parent item's text.
      if (const int16_t key = FirstKeyOf(GetMenuHandle(kSubmenuOfCategory0)); key > 31)
        lines.push_back({char(key), ItemText(m, i)});
    }
  }
  return lines;
}

std::string CommandText(int16_t menuId, int32_t command) {
  // Without the hook the item counts as not found and the text is empty; the caller still adds its
  // row, with a blank description.
  const int16_t item = gHooks.commandToMenuItem ? gHooks.commandToMenuItem(menuId, command) : int16_t(-1);
  return item > 0 ? ItemText(GetMenuHandle(menuId), item) : std::string();
}

// Both columns get exactly one return per call, which keeps the nth key beside the nth
// description.
void AddLine(ShortcutColumns& c, const std::string& key, const std::string& description) {
  c.keys += key + "\r";
  c.descriptions += description + "\r";
}

std::string KeyText(const std::string& modifier, char key) {
  char buf[300];
  std::snprintf(buf, sizeof buf, "%s %c", modifier.c_str(), key);
  return buf;
}

// These two sets do not overlap and together cover 0 to 11. Any other number, such as -1, is in
// neither and shows no content.
bool IsTextCategory(int16_t c) { return c == 6 || c == 8 || c == 9 || c == 10; }
bool IsListedCategory(int16_t c) { return (c >= 0 && c <= 5) || c == 7 || c == 11; }

// Two string list numbers, one for each state of the key preference, and how many strings to read
// from either.
struct TextList {
  int16_t plain, withPref, count;
};
TextList TextListOf(int16_t category) {
  switch (category) {
    case 6: return {64, 65, 12};
    case 8: return {67, 68, 6};
    case 9: return {70, 71, 1};
    case 10: return {73, 74, 2};
    default: return {0, 0, 0};
  }
}

// Gives an empty rectangle when the dialog does not exist.
Rect ItemRect(int16_t item) {
  Rect r{0, 0, 0, 0};
  if (WindowPtr d = TKDialogOf(kShortcutWindow)) {
    int16_t type = 0;
    Handle h = nullptr;
    GetDialogItem(d, item, &type, &h, &r);
  }
  return r;
}

// Measures in the current port's font, as Width does, so the port and its font must be set before
// either is called.
int16_t LineHeight() {
  FontInfo fi{};
  GetFontInfo(&fi);
  return int16_t(fi.ascent + fi.descent + fi.leading);
}

int16_t Width(const std::string& s) { return TextWidth(s.data(), 0, int16_t(s.size())); }

void SetTextWhenChanged(int16_t item, const std::string& text) {
  // The buffer has room for one character more than the wanted text plus the terminator. With "AB"
  // wanted and "ABC" shown, 4 bytes hold all of "ABC" and the texts differ; 3 bytes would cut it
  // to "AB" and hide the change.
  std::vector<char> now(text.size() + 2, 0);
  TKGetItemTextN(kShortcutWindow, item, now.data(), int32_t(now.size()));
  if (std::strcmp(now.data(), text.c_str()) != 0) TKSetItemText(kShortcutWindow, item, text.c_str());
}

// One row selected, in column 0 (a cleared selection leaves no column to select in).
void SelectRow(int16_t row) {
  TKListDeselect(kShortcutWindow, CShortCut::kListItem);
  TKListSetSelCell(kShortcutWindow, CShortCut::kListItem, row, 0);
}

}  // namespace

void SetShortcutHooks(const ShortcutHooks& hooks) { gHooks = hooks; }
const ShortcutHooks& GetShortcutHooks() { return gHooks; }
int16_t GetShortcutCategory() { return gCategory; }

// The preference swaps 'A' and 'B': they use strings 1 and 3 of list 60 without it, and 3 and 1
// with it. Any other letter gives string 8, or 3 with the preference.
std::string ShortcutModifier(char which) {
  const bool pref = MarskGetKeyPref();
  switch (which) {
    case 'A': return Str(60, pref ? 3 : 1);
    case 'B': return Str(60, pref ? 1 : 3);
    default: return Str(60, pref ? 3 : 8);
  }
}

// Text categories and unknown numbers return empty columns. The row order is fixed here: menu
// items first, then the extra rows that categories 0 and 1 add.
ShortcutColumns BuildShortcutColumns(int16_t category) {
  ShortcutColumns c;
  if (!IsListedCategory(category)) return c;
  const std::string a = ShortcutModifier('A'), b = ShortcutModifier('B');
  if (category <= 4) {
    const int16_t menuId = kMenuCategories[category];
    for (const MenuLine& l : MenuLines(menuId)) AddLine(c, KeyText(a, l.key), l.text);
    if (category == 0) {
      MenuHandle m = GetMenuHandle(2);
      // One row that names two key combinations, described by the last item of menu 2. If that
      // menu is missing, item 0 makes the description empty.
      AddLine(c, b + " " + Str(5, 50) + ", " + a + " " + Str(5, 51), ItemText(m, m ? CountMItems(m) : 0));
    } else if (category == 1) {
      for (const MenuLine& l : MenuLines(kSelectMenu)) AddLine(c, KeyText(a, l.key), l.text);
      AddLine(c, ShortcutModifier('C') + " " + Str(60, 15), CommandText(kSelectMenu, 32));
      // These keys are written out here, while their descriptions come from menu 3 by command
      // number through the hook. A changed key has to be changed here too.
      const std::pair<char, int32_t> extra[3] = {{'I', 22}, {'K', 23}, {'A', 75}};
      for (const auto& [key, command] : extra) AddLine(c, KeyText(b, key), CommandText(3, command));
    }
    return c;
  }
  if (category == 5 || category == 11) {
    const std::string& m = category == 5 ? a : b;
    const int16_t list = category == 5 ? 62 : 63;
    // '0' + i gives the digits '1' to '7', each paired with the string of the same number.
    for (int16_t i = 1; i <= 7; ++i) AddLine(c, KeyText(m, char('0' + i)), Str(list, i));
    return c;
  }
  // Category 7: the two rotation-step keys with their names.
  const char* keys[2] = {".", ","};
  for (int16_t i = 1; i <= 2; ++i) AddLine(c, a + " " + keys[i - 1] + " (" + Str(78, i) + ")", Str(77, i));
  return c;
}

// Returns go between the strings only, so 12 strings get 11 of them and a single string none. A
// category without a text list gives an empty result.
std::string ShortcutCategoryText(int16_t category, bool keyPref) {
  const TextList t = TextListOf(category);
  std::string text;
  for (int16_t i = 1; i <= t.count; ++i) {
    if (i > 1) text += '\r';
    text += Str(keyPref ? t.withPref : t.plain, i);
  }
  return text;
}

// Joins the descriptions of each category in turn into one upper-cased string and returns the
// lowest category that contains the text, or -1. Key names are not searched. Null or empty text is
// found at once, so it gives category 0.
int16_t FindShortcutCategory(const char* text) {
  const std::string wanted = Upper(text ? text : "");
  // The text categories are searched in the variant opposite to the one shown.
  const bool variant = !MarskGetKeyPref();
  for (int16_t category = 0; category < kShortcutCategoryCount; ++category) {
    std::string hay;
    // The space keeps neighbouring descriptions from running together into a false match; a search
    // text that itself has a space can still match across two of them.
    const auto add = [&hay](const std::string& s) { hay += s + " "; };
    if (category <= 4) {
      for (const MenuLine& l : MenuLines(kMenuCategories[category])) add(l.text);
      if (category == 1) {
        for (const MenuLine& l : MenuLines(kSelectMenu)) add(l.text);
        MenuHandle edit = GetMenuHandle(3);
        // Taken by position, so inserting an item above them in menu 3 changes which texts are
        // searched.
        for (int16_t item : {13, 14, 15}) add(ItemText(edit, item));
      }
    } else if (category == 5 || category == 11) {
      for (int16_t i = 1; i <= 7; ++i) add(Str(category == 5 ? 62 : 63, i));
    } else if (category == 7) {
      for (int16_t i = 1; i <= 2; ++i) add(Str(77, i));
    } else {
      const TextList t = TextListOf(category);
      for (int16_t i = 1; i <= t.count; ++i) add(Str(variant ? t.withPref : t.plain, i));
    }
    if (Upper(hay).find(wanted) != std::string::npos) return category;
  }
  return -1;
}

void ShowCategoryItems(int16_t category) {
  WindowPtr d = TKDialogOf(kShortcutWindow);
  if (!d) return;
  const bool text = IsTextCategory(category), listed = IsListedCategory(category);
  // The two columns and the text item share the display, so showing one kind hides the other; -1
  // hides all three.
  for (int16_t item : {CShortCut::kKeyColumnItem, CShortCut::kDescriptionItem}) {
    if (listed)
      ShowDialogItem(d, item);
    else
      HideDialogItem(d, item);
  }
  if (text)
    ShowDialogItem(d, CShortCut::kTextItem);
  else
    HideDialogItem(d, CShortCut::kTextItem);
}

// Breaks text into lines no wider than width, as told by measure, adding one character at a time.
// With a width of 5 and characters 1 wide, "ab cde f" overflows at "ab cde", so "ab" is stored and
// "cde" goes on to become "cde f". A return always ends the line, so two in a row give an empty
// line, but one at the very end adds none.
std::vector<std::string> WrapShortcutText(const std::string& text, int16_t width,
                                          const std::function<int16_t(const std::string&)>& measure) {
  std::vector<std::string> lines;
  std::string line;
  const ScriptCode script = FontScript();
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\r') {
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    size_t len = 1;
    // A two-byte character is taken whole so that no line break splits it. The last byte of the
    // text is always taken alone, which avoids reading past the end.
    if (i + 1 < text.size() && CharacterByteType(text.c_str(), int16_t(i), script) == smFirstByte) len = 2;
    const std::string ch = text.substr(i, len);
    const std::string longer = line + ch;
    // An empty line accepts any character, even one wider than the room; otherwise the loop would
    // never move past it.
    if (measure(longer) <= width || line.empty()) {
      line = longer;
      i += len;
      continue;
    }
    // Wider than the room: the line up to its last space (the rest starts the next line), or,
    // without a space, the line without the character that overflowed.
    const size_t space = longer.rfind(' ');
    // The overflowing character is already part of the text after the space, so the index moves
    // on.
    if (space != std::string::npos) {
      lines.push_back(longer.substr(0, space));
      line = longer.substr(space + 1);
      i += len;
    } else {
      // Here the index stays put, and the next pass puts the overflowing character on the empty
      // line.
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Sets no font itself: it uses what ShowShortcuts has just set in the window's port, so that has
// to come first.
void DrawWrappedText(const char* text, int16_t item) {
  WindowPtr w = GetWindowOfNumber(kShortcutWindow);
  if (!w) return;
  PortScope port(w);
  const Rect r = ItemRect(item);
  EraseRect(&r);
  const int16_t h = LineHeight();
  const auto lines =
      WrapShortcutText(text ? text : "", int16_t(r.right - r.left - 2), [](const std::string& s) { return Width(s); });
  int16_t k = 1;
  for (const std::string& l : lines) {
    // MoveTo sets the baseline, so the first line lies one line height below the top: with a top
    // of 100 and a height of 12, lines go at 112 and 124.
    MoveTo(int16_t(r.left + 2), int16_t(r.top + k * h));
    DrawText(l.data(), 0, int16_t(l.size()));
    ++k;
  }
}

void DrawModifierLegend() {
  WindowPtr w = GetWindowOfNumber(kShortcutWindow);
  if (!w) return;
  PortScope port(w);
  const FontRec f = ShortcutFont();
  TextFont(f.font);
  TextSize(f.size);
  const Rect r = ItemRect(CShortCut::kLegendItem);
  EraseRect(&r);
  const int16_t h = LineHeight();
  const std::string word = Str(60, 11), first = Str(60, 1);
  const std::string rows[3][2] = {{first, first}, {Str(60, 3), Str(60, 3)}, {Str(60, 7), Str(60, 8)}};
  // All rows share columns measured from the first string, with gaps of 5. If that string is 30
  // wide and "=" is 6, the text runs from 5 to 35, the sign from 40 to 46, and the last part
  // starts at 51.
  const int16_t eqX = int16_t(r.left + Width(first) + 10), thirdX = int16_t(r.left + Width(first) + Width("=") + 15);
  for (int16_t k = 0; k < 3; ++k) {
    const int16_t y = int16_t(r.top + (k + 1) * h);
    const std::string third = rows[k][1] + " " + word;
    MoveTo(int16_t(r.left + 5), y);
    DrawText(rows[k][0].data(), 0, int16_t(rows[k][0].size()));
    MoveTo(eqX, y);
    DrawText("=", 0, 1);
    MoveTo(thirdX, y);
    DrawText(third.data(), 0, int16_t(third.size()));
  }
}

// Does not change gCategory; callers set it themselves, so the next update shows the same
// category.
void ShowShortcuts(int16_t category) {
  WindowPtr w = GetWindowOfNumber(kShortcutWindow);
  if (!w) return;
  const bool pref = MarskGetKeyPref();
  // Texts are only set when they change: setting one invalidates its item, and the update
  // bracket shows the category again after every update.
  const std::string title = Str(60, pref ? 13 : 12);
  Str255 now{};
  GetWTitle(w, now);
  // The window title is a Pascal string: its length is in byte 0 and the characters follow.
  if (std::string(reinterpret_cast<const char*>(now + 1), now[0]) != title)
    if (CWind* object = WindowObjectOf(kShortcutWindow)) object->SetTitle(title.c_str());
  {
    // Font and size belong to the window's port, so they stay in force for the drawing below after
    // the scope has restored the previous port.
    PortScope port(w);
    const FontRec f = ShortcutFont();
    TextFont(f.font);
    TextSize(f.size);
  }
  ShowCategoryItems(category);
  if (IsListedCategory(category)) {
    const ShortcutColumns c = BuildShortcutColumns(category);
    SetTextWhenChanged(CShortCut::kKeyColumnItem, c.keys);
    SetTextWhenChanged(CShortCut::kDescriptionItem, c.descriptions);
  } else if (IsTextCategory(category)) {
    DrawWrappedText(ShortcutCategoryText(category, pref).c_str(), CShortCut::kTextItem);
  }
  DrawModifierLegend();
}

// With true it only captures the region and draws nothing; with false it draws. The copy has to be
// made before the update begins, because BeginUpdate empties the window's update region.
void RefreshShortcutList(bool flag) {
  WindowPtr w = GetWindowOfNumber(kShortcutWindow);
  if (!w || !ShortcutReferenceOf()) return;
  if (flag) {
    Rect r = ItemRect(CShortCut::kListItem);
    InsetRect(&r, -4, -4);
    PortScope port(w);
    Point origin{0, 0};
    LocalToGlobal(&origin);
    // The update region is in global coordinates and the item rectangle in local ones, so the
    // rectangle is shifted before they are compared. If they do not touch, no copy is made and the
    // second call skips the list.
    Rect global = r;
    OffsetRect(&global, origin.h, origin.v);
    if (!w->updateRgn || !RectInRgn(&global, w->updateRgn)) return;
    if (!gListRegion) gListRegion = NewRgn();
    CopyRgn(w->updateRgn, gListRegion);
    // Moves the copy back to local coordinates for the list: with the window's origin at 100, 60
    // on the screen, it shifts by -100, -60.
    OffsetRgn(gListRegion, int16_t(-origin.h), int16_t(-origin.v));
    gHaveListRegion = true;
    return;
  }
  if (gHaveListRegion) {
    TKListUpdate(kShortcutWindow, CShortCut::kListItem, true, gListRegion);
    DisposeRgn(gListRegion);
    gListRegion = nullptr;
    gHaveListRegion = false;
  }
  ShowShortcuts(gCategory);
}

// ---- The dialog ----

CShortCut::CShortCut() : CDlog(kShortcutDialog, kShortcutWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = kShortcutWindow;
  const FontRec f = ShortcutFont();
  SetDlogEditFont(w, f.font, f.size, false);
  TKInitTextButton(true, w, kPrintItem, 0);
  TKInitTextButton(true, w, kFindItem, 0);
  TKInitEditText(true, w, kSearchItem, 0, 0, 0);
  for (int16_t item : {kKeyColumnItem, kDescriptionItem, kTextItem, kLegendItem}) TKInitStaticText(true, w, item, 0);
  TKInitList(true, 1, false, true, w, kListItem, 0, 0);
  TKInitGenericItem(true, w, kListStripItem, 0);
  TKInitFrame(true, w, kTextFrameItem, 0);
  TKInitStaticFrame(true, w, kLegendFrameItem, 0);
  TKListAddRows(w, kListItem, kShortcutCategoryCount);
  for (int16_t row = 0; row < kShortcutCategoryCount; ++row) {
    // Rows count from 0 and strings from 1, so row 0 takes string 1 of list 61. The row number is
    // also the category number used everywhere else.
    const std::string name = Str(61, int16_t(row + 1));
    TKListSetCell(w, kListItem, row, name.data(), int16_t(name.size()), false);
  }
  SelectRow(0);
  SetDefaultItem(kFindItem);
  // The constructor opens the window itself, once the items and rows are ready, so
  // OpenShortcutReference does not.
  Open();
}

CShortCut::~CShortCut() {
  gCategory = 0;
  // A copy can still be pending if the dialog goes away between the two update calls.
  if (gListRegion) DisposeRgn(gListRegion);
  gListRegion = nullptr;
  gHaveListRegion = false;
}

// Characters 30 and 31 are the up and down arrows. The selection stops at both ends and does not
// wrap, and the result is false even when the row moved.
bool CShortCut::Key(char c, EventRecord&) {
  if (c != 30 && c != 31) return false;
  int16_t row = TKListGetSelection(kShortcutWindow, kListItem);
  // A failed search leaves no row selected, so the step starts from the last category shown: from
  // 3, the down arrow goes to 4.
  if (row < 0) row = gCategory;
  row = int16_t(row + (c == 30 ? -1 : 1));
  if (row >= 0 && row < kShortcutCategoryCount) {
    SelectRow(row);
    ShowShortcuts(row);
    gCategory = row;
  }
  return false;
}

void CShortCut::ItemHit(int16_t item, EventRecord& event) {
  const int16_t w = kShortcutWindow;
  switch (item) {
    case kFindItem: {
      char text[256] = "";
      TKGetItemTextN(w, kSearchItem, text, int32_t(sizeof text));
      const int16_t category = FindShortcutCategory(text);
      TKListDeselect(w, kListItem);
      if (category < 0) {
        // Nothing found: all content is hidden and no row stays selected, but gCategory keeps its
        // value.
        ShowCategoryItems(-1);
        return;
      }
      SelectRow(category);
      ShowShortcuts(category);
      gCategory = category;
      return;
    }
    case kPrintItem:
      PrintShortcuts();
      return;
    case kListItem:
    case kListStripItem: {
      TKListClick(w, kListItem, event.where, false);
      // A click on the strip item is passed to the list but does not change the category.
      if (item == kListStripItem) return;
      const int16_t row = TKListGetSelection(w, kListItem);
      if (row >= 0 && row != gCategory) {
        ShowShortcuts(row);
        gCategory = row;
      }
      return;
    }
    default:
      return;
  }
}

void CShortCut::PrintShortcuts() { RunShortcutPrintJob(); }

// Null when the window has no object or one of another class, so callers need a single test.
CShortCut* ShortcutReferenceOf() { return dynamic_cast<CShortCut*>(WindowObjectOf(kShortcutWindow)); }

bool OpenShortcutReference() {
  if (CShortCut* open = ShortcutReferenceOf()) {
    open->Select();
    return true;
  }
  // The object is not kept in a variable here; later calls find it again through the window table.
  // Without a window it is deleted at once and the failure logged.
  auto* dialog = new CShortCut();
  if (dialog->HasWindow()) return true;
  KvLogInfo("The keyboard shortcut reference (%d) could not be opened", int(kShortcutDialog));
  delete dialog;
  return false;
}
