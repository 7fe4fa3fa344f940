// PLACEHOLDER until the slot operations' own work lands: the least the window classes link to.
#include "toolkit/slots/window_slot_ops.h"

#include "platform/resources.h"
#include "services/res_access.h"

#include "platform/dialogs.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/table/window_table.h"

WindowPtr NewWindowSlot(int16_t resId, int16_t window, bool) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s) return nullptr;
  WindowPtr w = GetNewCWindow(resId, WindowStorageOf(window), reinterpret_cast<WindowPtr>(-1));
  if (!w) return nullptr;
  s->window = w;
  s->resourceId = resId;
  s->kindTag = 0x57494E44;  // 'WIND'
  s->itemRecords = nullptr;
  return w;
}
bool NewDlogWindow(int16_t dlogId, int16_t window, bool useCurrent) {
  WindowSlotRec* s = WindowSlotOf(window);
  if (!s) return false;
  // TEMPORARY (migration worktree): the application's file, as the slot operations will search.
  const int16_t keep = CurResFile();
  if (!useCurrent && refnums.appRefNum > 0) UseResFile(refnums.appRefNum);
  WindowPtr w = GetNewDialog(dlogId, WindowStorageOf(window), reinterpret_cast<WindowPtr>(-1));
  UseResFile(keep);
  if (!w) return false;
  s->window = w;
  s->resourceId = dlogId;
  s->kindTag = 0x444C4F47;  // 'DLOG'
  s->ownerObject = nullptr;
  TKInitItemRecords(window);
  return true;
}
void SelectWindowSlot(int16_t window, int16_t) {
  if (WindowPtr w = GetWindowOfNumber(window)) SelectWindow(w);
}
// TEMPORARY (migration worktree): the shell's ShowWindowSlot is the one linked until the slot
// operations land.
PicHandle GetPictFromResFiles(int16_t pictId) {
  return reinterpret_cast<PicHandle>(GetResource(FourCC("PICT"), pictId));
}
