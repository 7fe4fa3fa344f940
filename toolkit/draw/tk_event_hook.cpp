/*
 * Connects the dialog manager's hook calls to the toolkit's item records. A static object
 * registers one callback for two kinds; the callback reads the request from the event's message
 * field and either draws an item or reports the item and tab under a point. Both paths turn the
 * dialog into a window number first, and stale records are left unread.
 */
#include "toolkit/draw/tk_event_hook.h"

#include "platform/dialogs.h"
#include "toolkit/draw/item_drawing.h"
#include "toolkit/items/dlog_item_rec.h"
#include "toolkit/items/tab_items.h"
#include "toolkit/table/window_table.h"

namespace {

struct LastPort {
  WindowPtr window = nullptr;
  int16_t number = kNoWindow;
};
LastPort gLastPort;

int32_t DrawRequest(EventRecord* event) {
  auto* data = reinterpret_cast<ZMKXDrawItemHookData*>(event->message);
  if (!data || !data->draw || !data->dialog) return 0;
  const int16_t window = TKWindowNumberOfPort(data->dialog);
  if (window == kNoWindow || TKItemRecordsStale(window)) return 0;
  TKDrawItem(data->dialog, window, data->item, data);
  return 0;
}

int32_t FindRequest(EventRecord* event) {
  auto* data = reinterpret_cast<ZMKXFindItemHookData*>(event->message);
  if (!data || !data->dialog || !IsDialog(data->dialog)) return 0;
  // A copy is converted, so the event keeps its global point. The dialog must be the current port,
  // because GlobalToLocal uses that port's origin.
  Point local = event->where;
  {
    CPortContext port;
    SetPort(data->dialog);
    GlobalToLocal(&local);
  }
  const int16_t found = FindDialogItem(data->dialog, local);
  // FindDialogItem counts from 0 and the toolkit from 1, so a found 0 becomes item 1.
  data->item = found < 0 ? int16_t(-1) : int16_t(found + 1);
  data->tab = 0;
  if (found < 0) return 0;
  const int16_t window = TKWindowNumberOfPort(data->dialog);
  const int16_t item = int16_t(found + 1);
  if (window == kNoWindow || TKItemRecordsStale(window)) return 0;
  const DlogItemRec* r = TKItemRec(window, item);
  if (r && r->kind == kTKTabs) {
    const int16_t tab = TKHitTab(window, item, local);
    data->tab = tab < 0 ? int16_t(0) : tab;
  }
  return 0;
}

}  // namespace

int16_t TKWindowNumberOfPort(WindowPtr window) {
  if (!window) return kNoWindow;
  // The remembered number is trusted only while its slot still holds this window, since slots can
  // change hands. A failed search is not remembered.
  if (gLastPort.window == window && gLastPort.number >= 0 && gLastPort.number < kNoWindow &&
      gWindowTable[gLastPort.number].window == window)
    return gLastPort.number;
  for (int16_t i = 0; i < kNoWindow; ++i)
    if (gWindowTable[i].window == window) {
      gLastPort = LastPort{window, i};
      return i;
    }
  return kNoWindow;
}

int32_t TKEventHook(int32_t kind, EventRecord* event) {
  if (!event) return 0;
  if (kind == 5) return DrawRequest(event);
  if (kind == 6) return FindRequest(event);
  return 0;
}

CDlogTKInit::CDlogTKInit() {
  // Needs only the toolbox library's hook table, not its initialisation.
  ZMKXSetEventHook(5, TKEventHook, this);
  ZMKXSetEventHook(6, TKEventHook, this);
}

CDlogTKInit::~CDlogTKInit() = default;

CDlogTKInit gDlogTKInit;
