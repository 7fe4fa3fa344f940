#pragma once
// The base class of every dialog, palette and dialog tab: a CWind made from a 'DLOG' and its
// 'DITL' at a fixed window number, which is also the key of its stored defaults and of its item
// records. The shell's routing sends item hits to ItemHit, the default keys to PressDefaultItem
// and then Key, and closes through CanClose and the deleting destructor.
#include "document/partio/dlog_defaults.h"
#include "toolkit/wind/cwind.h"

#include <cstdint>

class CDlog : public CWind {
 public:
  CDlog(int16_t dlogId, int16_t windowNumber, bool useCurrentResFile);
  ~CDlog() override;

  // ---- the CWind operations a dialog replaces
  bool Click(EventRecord& event) override;
  void Refresh() override;
  // ---- operations added by dialogs, in slot order after Scroll
  virtual void ItemHit(int16_t item, EventRecord& event);
  virtual void SaveValues();
  // variant 1 asks for the pressed picture (by convention the normal id + 100); -1: none
  virtual int16_t GetItemPictID(int16_t item, int16_t variant);
  virtual bool RunModal(int16_t okItem, int16_t cancelItem);
  virtual void Open();
  virtual int16_t StoreItem(int16_t item);  // 1 when the item's value was taken into the data
  virtual int16_t LoadItem(int16_t item);   // 1 when the data's value was put into the item
  virtual int16_t ItemSyncQuery();
  virtual int16_t GetHelpIndex(int16_t item, int16_t defaultIndex);
  virtual void Slot23(int value);

  void SetDefaultItem(int16_t item) { defaultItem = item; }
  int16_t GetDefaultItem() const { return defaultItem; }
  bool HasDefaultItem() const { return defaultItem != -1; }
  void SetDefaultKeys(int16_t first, int16_t second, int16_t third);
  bool IsDefaultKey(char c) const;
  bool PressDefaultItem();
  void SetModalDone(bool flag) { modalDone = flag ? 1 : 0; }
  bool IsModalDone() const { return modalDone != 0; }
  void Hide();
  void Select();
  void AlignTo(const CDlog& other);
  DlogDefaults* Defaults() { return defaults; }
  // True when the dialog could be opened: a CDlog whose 'DLOG' could not be made has no window
  // and its creator deletes it.
  bool HasWindow() const { return window != nullptr; }

 protected:
  int16_t defaultItem = -1;
  DlogDefaults* defaults = nullptr;
  int16_t defaultKeys[3] = {3, 13, 32};
  uint8_t modalDone = 0;
};

// Opens a dialog object just made (its window slot holds it from now on until it is closed);
// one whose dialog could not be made (logged) is deleted, and the answer is false.
bool OpenNewDialog(CDlog* dialog);

// The slot has both a window and an owner object.
bool IsDlogSlotOpen(int16_t windowNumber);
bool DlogSlotHasObject(int16_t windowNumber);
// An item of 'DITL' type exactly 16 (enabled edit text) that is not read-only.
bool HasEnabledEditText(int16_t windowNumber);
// The dialog object of a slot (null when none or not a dialog).
CDlog* DialogObjectOf(int16_t windowNumber);
// Shows an item pressed for a moment, as a click would (a picture button lit, a control
// highlighted), then as it was: the feedback of a key that stands for the item.
void FlashDlogItem(int16_t windowNumber, int16_t item);
