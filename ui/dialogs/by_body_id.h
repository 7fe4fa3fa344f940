#pragma once
// The select-by-body-id dialog (window 372, dialog 221): the user types the modeller body id of a
// solid named in a modeller message, and its button selects (mode 1) or deselects (mode 0) the
// solids of the current solid group that carry it. The last id typed is kept as the window's
// default.
#include "platform/events.h"
#include "toolkit/dlog/cdlog.h"

#include <cstdint>

constexpr int16_t kByBodyIdWindow = 372;
constexpr int16_t kByBodyIdDialog = 221;
constexpr int16_t kByBodyIdButton = 1;
constexpr int16_t kByBodyIdField = 2;
constexpr int16_t kByBodyIdFrame = 3;

// What the dialog reaches beyond the solid table and its selection; each empty hook does nothing
// (the stash window counts as shown).
struct ByBodyIdHooks {
  bool (*stashWindowShown)() = nullptr;
  void (*showStashWindow)() = nullptr;      // the actions palette's item 13
  void (*refreshPaletteButtons)() = nullptr;  // UpdateAllPaletteButtons (true)
};
void SetByBodyIdHooks(const ByBodyIdHooks& hooks);

// Every solid of the current group that is not deleted and not hidden whose body id (its low 32
// bits) is id joins the solid selection; a stashed one first shows the stash window. Returns how
// many matched.
int32_t SelectSolidByBodyId(int32_t id);
// Every solid that is not deleted whose body id is id leaves the selection; how many matched.
int32_t DeselectSolidByBodyId(int32_t id);

class CByBodyID : public CDlog {
 public:
  explicit CByBodyID(int32_t mode);
  ~CByBodyID() override;
  // Item 1: the typed id (its leading decimal digits; 0 without any) selected or deselected; the
  // palette buttons refreshed when a solid matched, alert 116 of 'STR#' 911 otherwise.
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetHelpIndex(int16_t item, int16_t defaultIndex) override;
  int32_t Mode() const { return mode_; }

 private:
  int32_t mode_;
};

// Opens the dialog in a mode (1 select, 0 deselect); one open in the other mode closes first.
bool OpenByBodyID(int32_t mode);
