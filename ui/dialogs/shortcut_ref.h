#pragma once
// The keyboard shortcut reference (window 162, dialog 227; the Help menu's command 106): twelve
// categories in a list, the shortcuts of the menu categories read from the menus as they are
// (each item's command key), the others texts of the language file's string lists. Find jumps to
// the first category whose texts hold a word; Print prints the whole reference on one sheet.
// The key preference of the toolbox (MarskGetKeyPref) picks the modifier names and, for the
// text categories, which of two variants is shown.
#include "toolkit/dlog/cdlog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

constexpr int16_t kShortcutWindow = 162;
constexpr int16_t kShortcutDialog = 227;
constexpr int16_t kShortcutFontRecord = 4;  // 'fntr' of the prompt file
constexpr int16_t kShortcutCategoryCount = 12;

class CShortCut : public CDlog {
 public:
  enum : int16_t {
    kFindItem = 1,
    kPrintItem = 2,
    kSearchItem = 3,
    kListItem = 5,
    kListStripItem = 6,
    kKeyColumnItem = 7,
    kDescriptionItem = 8,
    kTextItem = 9,
    kTextFrameItem = 10,
    kLegendItem = 11,
    kLegendFrameItem = 12,
  };
  CShortCut();
  ~CShortCut() override;
  // Up and down arrows (30, 31) move the category; the key is never reported consumed, so that
  // the search field still sees it.
  bool Key(char c, EventRecord& event) override;
  void ItemHit(int16_t item, EventRecord& event) override;
  // The Print button: the whole reference as one sheet of the print manager.
  virtual void PrintShortcuts();
};

// What the shell answers for the dialog: the item of a menu that runs a command (-1 when the
// menu does not list it). Empty: no item (an empty text).
struct ShortcutHooks {
  int16_t (*commandToMenuItem)(int16_t menuId, int32_t command) = nullptr;
};
void SetShortcutHooks(const ShortcutHooks& hooks);
const ShortcutHooks& GetShortcutHooks();

// Brings the open reference forward, or opens it; false when it could not be made.
bool OpenShortcutReference();
CShortCut* ShortcutReferenceOf();
// The category shown last; 0 when the reference is closed.
int16_t GetShortcutCategory();

// The modifier names: 'A', 'B' or 'C' by the key preference.
std::string ShortcutModifier(char which);
// The key and description columns of a listed category (0 to 5, 7, 11): one line each, ended by
// a carriage return. Other categories give two empty texts.
struct ShortcutColumns {
  std::string keys;
  std::string descriptions;
};
ShortcutColumns BuildShortcutColumns(int16_t category);
// The text of a text category (6, 8, 9, 10) in the variant of the key preference (or of its
// opposite): the list's entries joined by carriage returns. Other categories: empty.
std::string ShortcutCategoryText(int16_t category, bool keyPref);
// The category whose texts hold the text (without regard to case), -1 when none does.
int16_t FindShortcutCategory(const char* text);

// Fills the columns (or draws the text) and the legend of a category in window 162, sets the
// window's title and makes it the one shown.
void ShowShortcuts(int16_t category);
// Shows and hides items 7, 8 and 9 for a category; any other value hides all three.
void ShowCategoryItems(int16_t category);
// The lines a text is broken into for a width: a carriage return ends a line; a line that
// becomes wider than the width breaks at its last space (the rest starts the next line) or,
// without one, before the character that overflowed. Double-byte characters stay whole.
std::vector<std::string> WrapShortcutText(const std::string& text, int16_t width,
                                          const std::function<int16_t(const std::string&)>& measure);
void DrawWrappedText(const char* text, int16_t item);
void DrawModifierLegend();
// Window 162's update bracket: before the update (flag set) a copy of the pending update region
// when it meets the list; after it the list redrawn inside that copy and the category shown again.
void RefreshShortcutList(bool flag);
