#pragma once
// The edit of a recorded operation: a solid made by an operation is reopened with the values
// it was made with, its operands shown in place of the result (the result goes into the body
// bag), the action buttons of the open operation dialogs retitled; applying the operation again
// puts its result into the same solid (CommitSolidResult), which ends the edit. The edit also
// ends on request, when the part closes and when a workgroup undo state is applied.
#include <cstdint>

#include "platform/types.h"

// What the edit reaches of the shell above the solids; every empty hook does the least
// (nothing made current, redrawn or turned on).
struct OperationEditHooks {
  void (*changeCurWG)(int16_t wg) = nullptr;
  void (*changeCurCS)(int16_t cs) = nullptr;
  void (*invalWindow)(int16_t window) = nullptr;
  void (*refreshGeoWindow)() = nullptr;
  // Items of the display-options toolbar: 5 (made geometry shows), 11 (listed edges show).
  void (*showDisplayBarItem5)() = nullptr;
  void (*turnOnDisplayBarItem11)() = nullptr;
  // A click on an item of the actions palette: 12 brings up the Solid Modeling palette, 11 the
  // Surface Modeling palette. Empty: the palette is opened directly, the actions item unchanged.
  void (*pressActionsItem)(int16_t item) = nullptr;
};
void SetOperationEditHooks(const OperationEditHooks& hooks);
const OperationEditHooks& GetOperationEditHooks();

// Starts the edit of the solid's operation, or ends the edit that is open.
void EditSolidOperation(int32_t solid);
// A solid clicked in the body bag ends the edit when it is the edited solid or one of its
// family.
void EndEditOnPick(int32_t solid);
// The operand made visible for the edit: a dormant one active again, a bagged one given back
// when fromBag; its faces listed. Its dormancy is remembered for the end of the edit.
void SelectOperandSolid(int32_t solid, bool first, bool fromBag);
// The result (or every piece of its family) put into the body bag while its operands show.
void HideEditedSolids(int32_t solid, bool family);
// At the end of the edit: dormant results leave the bag's rows, the others stay in the bag.
void RestoreEditedSolids(int32_t solid);
// Item 1 of the open operation dialogs says whether it applies into the edited solid.
void RetitleOpDialogs(bool on);
void RetitleTransformDialog(int16_t window, bool on);

// The item of a palette (105, 106, 116 or 152) that belongs to an operation kind, -1 for none.
int16_t EditedOpItemOf(int16_t window, int32_t kind);
// While an edit is open, frames the palette item of the edited operation. The frames drawn are
// taken off again when the edit ends or changes (the history's invalEditMarks).
void MarkEditedOpItem(int16_t window);

// Fills the history's hooks (the end of an edit, the palettes' marks), the close step
// "EndSolidEdit" and the workgroup undo state's end of an open edit.
void InstallOperationEdit();

// A view over a handle of 8-byte elements (the GeoRef and entity-id lists of the history).
class HandleListView {
 public:
  HandleListView() = default;
  ~HandleListView() { Reset(); }
  HandleListView(const HandleListView&) = delete;
  HandleListView& operator=(const HandleListView&) = delete;
  // A negative count takes the whole handle.
  void Attach(Handle h, int32_t count, bool owned);
  void Reset();
  bool Empty() const { return count_ == 0; }
  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  // Element i as 8 raw bytes (0 outside the list).
  uint64_t At(int32_t i) const;

 private:
  Handle h_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
  bool owned_ = false;
};
