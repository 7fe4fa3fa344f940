#pragma once
// The select-by-name dialog (window 146, dialog 218): the solids of the current solid group whose
// names match a typed pattern join the solid selection (select mode) or leave it (deselect mode).
// The pattern and the two switches are kept as the window's defaults.
#include <cstdint>
#include <string>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kSelectByNameWindow = 146, kSelectByNameDialog = 218;
constexpr int16_t kByNameButton = 1, kByNameField = 2, kByNameWhole = 5, kByNameCase = 6;

#pragma pack(push, 1)
struct SelectByNameDefaults {
  char pattern[256] = "NONE";
  uint8_t caseSensitive = 1;
  uint8_t wholeName = 1;
};
#pragma pack(pop)
static_assert(sizeof(SelectByNameDefaults) == 258);

// What the dialog reaches beyond the solid table and its selection; each empty hook does nothing
// (the stash view counts as shown).
struct SelectByNameHooks {
  bool (*stashViewShown)() = nullptr;
  void (*showStash)() = nullptr;              // the actions palette's item 13
  void (*refreshPaletteButtons)() = nullptr;  // UpdateAllPaletteButtons
};
void SetSelectByNameHooks(const SelectByNameHooks& hooks);

// A name matches when it equals the pattern (whole) or contains it; without case both are
// compared upper-cased.
bool SolidNameMatches(const std::string& name, const std::string& pattern, bool whole, bool caseSensitive);
// The matching solids selected (not deleted, not hidden) or deselected (not deleted); how many.
int32_t SelectSolidsByName(bool select, const std::string& pattern, bool whole, bool caseSensitive);

class CName : public CDlog {
 public:
  explicit CName(bool select);
  ~CName() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  bool SelectMode() const { return select_; }

 private:
  bool select_;
};

// Opens the dialog in a mode; one open in the other mode closes first.
bool OpenSelectByName(bool select);
