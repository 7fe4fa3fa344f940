#pragma once
// The least of the dialog toolkit that the modelling dialogs need, headless: a dialog object
// over a window slot with its defaults record, picture buttons in groups, the icon slots of the
// marker pictures and the edit font. Items keep their state in platform/dialog_items.h; a test
// or a script drives a dialog by calling DoItem with the item hit.
#include <cstdint>

#include "document/partio/dlog_defaults.h"
#include "platform/dialog_items.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "services/font_resources.h"

// Kept apart from the toolkit's calls of the same names until its callers move to them.
namespace dlogstandin {

class CDlog {
 public:
  // The dialog of resource `dialogId` in window slot `slot`; fromResFile: the dialog's own
  // resource file (none of ours has one).
  CDlog(int16_t dialogId, int16_t slot, bool fromResFile);
  virtual ~CDlog();
  CDlog(const CDlog&) = delete;
  CDlog& operator=(const CDlog&) = delete;

  // The dialog's window from its 'DLOG' (the program's, unless the dialog has a file of its own;
  // none when the resource is missing: the dialog then runs on its item state alone), entered
  // in its slot with this object.
  void Open();
  virtual void DoItem(int16_t item, const EventRecord* event) {}
  virtual void SaveDefaults() {}
  // The help string of an item: kind 0 the item's own text, 1 its longer help.
  virtual int32_t GetItemStrId(int16_t item, int16_t kind) const { return 0; }
  void SetDefaultItem(int16_t item) { defaultItem_ = item; }
  int16_t DefaultItem() const { return defaultItem_; }
  int16_t Slot() const { return slot_; }
  int16_t DialogId() const { return dialogId_; }
  WindowPtr Window() const { return window_; }
  DlogDefaults& Defaults() { return defaults_; }

 private:
  int16_t dialogId_;
  int16_t slot_;
  bool fromResFile_;
  int16_t defaultItem_ = 1;
  WindowPtr window_ = nullptr;
  DlogDefaults defaults_;
};

// The dialog object of a slot, null when none is open there.
CDlog* DialogOfSlot(int16_t slot);

// ---- Items ----------------------------------------------------------------------------------
// A picture button of a group: the pressed one of its group is on, the others off.
void TKInitPictButton(int16_t slot, int16_t item, int16_t group, int16_t pictId, bool pressed);
// Makes the button the pressed one of its group.
void TKSelectPictButton(int16_t slot, int16_t item);
// Whether the mouse came up inside the button: headless, the hit that reached DoItem was a
// release inside unless a test says otherwise.
bool TKTrackDrawnButton(int16_t slot, int16_t item);
void SetTrackDrawnButtonAnswer(bool inside);
bool TKToggleCheck(int16_t slot, int16_t item);

// ---- Pictures and fonts ----------------------------------------------------------------------
// The toolkit's icon slots: picture resource ids by slot (0 when empty).
constexpr int16_t kIconSlotCount = 64;
// Pictures 7000 + kind and 7500 + kind into the two slots.
void LoadToolPictures(int16_t kind, int16_t pictureSlot, int16_t maskSlot);
void LoadIconPicture(int16_t pictureId, int16_t slot);
void ReleaseToolPictures(int16_t pictureSlot, int16_t maskSlot);
int16_t IconSlotPicture(int16_t slot);
// The edit-text font of a slot's dialog, from a font record.
void SetDlogEditFont(int16_t slot, const FontRec& font);
FontRec DlogEditFont(int16_t slot);

}  // namespace dlogstandin
using namespace dlogstandin;
