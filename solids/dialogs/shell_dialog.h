#pragma once
// The shell and offset dialog (window 113): every face of the selected solids moved out by a
// distance, or the selected solids hollowed to a wall of that thickness with their selected
// faces left open. Two picture buttons choose the mode, which the window's title names; Apply
// runs the offset (shell_ops.h). The mode and distance are kept as the dialog's defaults.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kShellDialogId = 15024;
constexpr int16_t kShellDialogSlot = 113;
int16_t GetShellDialogId();

enum : int16_t {
  kShellApply = 1,
  kShellOffsetButton = 2,
  kShellShellButton = 3,
  kShellDistance = 4,
};

// The 9 bytes kept as the defaults: 1 offset mode, 0 shell mode; the distance in part units.
#pragma pack(push, 1)
struct ShellDefaults {
  uint8_t offsetMode = 1;
  double distance = 0.5;
};
#pragma pack(pop)
static_assert(sizeof(ShellDefaults) == 9);

class CShellOff : public CDlog {
 public:
  CShellOff();
  ~CShellOff() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int16_t GetItemPictID(int16_t item, int16_t variant) override;
  bool OffsetMode() const;
};

// The open dialog, null when window 113 shows none.
CShellOff* OpenShellOff();
// True opens the dialog (or brings it to the front); false closes window 113.
void OpenShellDialog(bool open);
// A recorded offset shown for its edit: the mode's button pressed and the distance; the title
// stays as it was.
void SetShellDialogValues(CShellOff* dialog, bool offsetMode, double distance);
// The window's title: text 10 (offset) or 11 (shell) of string list 50.
void SetShellDialogTitle(CShellOff* dialog, bool offsetMode);
