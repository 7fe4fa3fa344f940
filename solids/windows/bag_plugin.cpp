/*
 * Connects the body bag to a plug-in that can show it in place of the program's own window.
 * FindBagPlugin searches the plug-in table once, keeps the slot in gSlot and hands the plug-in the
 * address of HostEntry. From then on SendBagMessage carries messages out, and BagHostCallback
 * answers those coming in: pictures and places of bagged solids, selection, dragging and dropping.
 * InstallBagPlugin ties this to the bag's view hooks and to the saving of a part.
 */
#include "solids/windows/bag_plugin.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "document/partio/part_document.h"
#include "services/plugin_lookup.h"
#include "solids/table/solid_table.h"
#include "platform/events.h"
#include "platform/windows.h"
#include "solids/selection/solid_list.h"
#include "solids/windows/bag_selection.h"
#include "solids/windows/bag_thumbnails.h"
#include "solids/windows/body_bag.h"
#include "solids/windows/body_bag_window.h"
#include "solids/windows/solid_context_menus.h"
#include "toolkit/table/window_table.h"
#include "toolkit/draw/item_looks.h"
#include "platform/toolbox_util.h"
#include "platform/quickdraw.h"
#include <vector>

namespace {

BagPluginTable gTable;
// The slot is -2 before any search, -1 after a search that found nothing, and otherwise the
// plug-in's index. Tests for a plug-in must use "< 0" to cover both of the first two.
int32_t gSlot = -2;

// A live solid of the bag: the only kind the plug-in may name.
bool LiveBagged(int32_t solid) {
  // The number comes from the plug-in, so its range is checked before anything looks up the solid.
  // Numbers start at 1.
  if (solid < 1 || solid > SolidCount() || !IsSolidLive(solid)) return false;
  const SolidRec* r = GetSolidRecPtr(solid);
  return r && r->stashed;
}
int32_t Get32(const uint8_t* p) {
  int32_t v = 0;
  // Values are copied bytewise, so a block needs no particular alignment; they are in the
  // machine's own byte order.
  std::memcpy(&v, p, 4);
  return v;
}
void Put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

BagPluginHostHooks gHostHooks;

void RefreshButtons() {
  if (const auto& h = GetBagSelectionHooks(); h.refreshPaletteButtons) h.refreshPaletteButtons();
}
void ShowIfPropertiesOpen(int32_t solid) {
  const BagSelectionHooks& h = GetBagSelectionHooks();
  if (h.propertiesOpen && h.propertiesOpen() && h.showSolidProperties) h.showSolidProperties(solid);
}
bool ExtendKeyHeld() {
  KeyMap keys{};
  GetKeys(keys);
  return (keys[1] & (kKeyMapShift | kKeyMapCommand)) != 0;
}
// The mouse in the geometry window's own coordinates inside its port and more than 20 pixels
// below its top: a drop there restores.
bool OverGeometryWindow(Point global) {
  WindowPtr w = GetWindowOfNumber(9);
  if (!w) return false;
  GrafPtr saved = GetQDPort();
  SetPort(w);
  Point p = global;
  GlobalToLocal(&p);
  const Rect r = w->portRect;
  // The port is put back before the answer is worked out, so each way out leaves the drawing port
  // as it was. With a port top of 0, a mouse at 20 is refused and one at 21 accepted.
  SetPort(saved);
  return PtInRect(p, &r) && p.v > r.top + 20;
}

void SelectionMessage(int32_t solid, int32_t kind) {
  switch (kind) {
    case 0:
      if (IsSolidInSelection(solid)) {
        DeselectSolidForBag(solid);
        RefreshButtons();
      }
      break;
    case 1:
      if (!IsSolidInSelection(solid)) {
        SelectSolidForBag(solid);
        ShowIfPropertiesOpen(solid);
        RefreshButtons();
      }
      break;
    case 2:
      // A solid of -1 means a press on no solid: it clears the selection unless Shift or Command
      // is held. A press on a solid that is already selected keeps the whole selection, so several
      // solids can be dragged together.
      if ((solid == -1 || !IsSolidInSelection(solid)) && !ExtendKeyHeld()) {
        ClearSelectionForBag();
        if (solid != -1) {
          SelectSolidForBag(solid);
          ShowIfPropertiesOpen(solid);
          RefreshButtons();
        }
      }
      if (solid != -1 && gHostHooks.pickModifierHeld && gHostHooks.pickModifierHeld() && gHostHooks.handToGeoPick)
        gHostHooks.handToGeoPick(solid);
      break;
    default: return;
  }
  const BagSelectionHooks& h = GetBagSelectionHooks();
  if (h.followSelectionInHistory) h.followSelectionInHistory();
  if (h.updateProcessDialogs) h.updateProcessDialogs();
}

bool gDeleteHilited = false;
void HiliteDelete(bool on) {
  gDeleteHilited = on;
  if (gHostHooks.hiliteDeleteButton) gHostHooks.hiliteDeleteButton(on);
}
// The delete button is item 1 of window 8.
void TrackOverDeleteButton(bool reset) {
  // A reset forgets the last state, so a mouse that is already over the button is reported again.
  // Otherwise the hook hears only of changes.
  if (reset) gDeleteHilited = false;
  WindowPtr w = GetWindowOfNumber(8);
  bool over = false;
  if (w) {
    Point at{};
    GetGlobalMouse(&at);
    GrafPtr saved = GetQDPort();
    SetPort(w);
    GlobalToLocal(&at);
    SetPort(saved);
    const Rect r = TKGetItemRectInSlot(8, 1);
    over = PtInRect(at, &r);
  }
  if (over != gDeleteHilited) HiliteDelete(over);
}

void Drop() {
  Point at{};
  GetGlobalMouse(&at);
  // The delete button goes first and is judged by the last tracking message, not by the mouse's
  // place now. The mark is then cleared so that the next drop does not delete again.
  if (gDeleteHilited) {
    DeleteBaggedSelection();
    HiliteDelete(false);
    return;
  }
  if (OverGeometryWindow(at)) {
    std::vector<int32_t> sel;
    GetSolidSelectList().GetSolidsInOrder(sel);
    if (sel.empty()) return;
    // The selection was copied into sel, so restoring cannot disturb this loop. The row is looked
    // up anew for each solid, since earlier restores may have moved the rows; a solid without a
    // row is skipped.
    for (int32_t s : sel)
      if (const int16_t row = FindBaggedSolid(s); row > 0) RestoreBagRow(row);
    UpdateAfterUnbag(true, true);
    return;
  }
  SysBeep(10);
}

// The plug-in calls this through the bare address sent with message 4096, so its parameters must
// stay three pointer-sized integers.
intptr_t HostEntry(intptr_t message, intptr_t kind, intptr_t data) {
  return BagHostCallback(int32_t(message), int32_t(kind), reinterpret_cast<void*>(data));
}

}  // namespace

// A new table does not start a new search: ResetBagPluginSlot must be called before FindBagPlugin
// will look again.
void SetBagPluginTable(const BagPluginTable& table) { gTable = table; }

BagPluginTable LoadedPluginsBagTable() {
  BagPluginTable t;
  t.count = GetNumPlugIns;
  t.path = [](int32_t index) -> const char* {
    // The path is read right away by the look: one kept copy is enough.
    static PlugInEntryInfo info;
    if (!GetPlugInEntryInfo(index, &info)) return nullptr;
    return info.path.c_str();
  };
  t.getInfo = [](int32_t index, int32_t message, intptr_t a, intptr_t b) -> intptr_t {
    return intptr_t(CallPlugInGetInfo(index, message, int64_t(a), reinterpret_cast<void*>(b)));
  };
  return t;
}
void SetBagPluginHostHooks(const BagPluginHostHooks& hooks) { gHostHooks = hooks; }

bool IsBagPluginPath(const char* path) {
  if (!path) return false;
  std::string p(path);
  // Only the path is lowered, so kBagPluginName has to be in lower case to match.
  std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const std::string name = kBagPluginName;
  // The name must begin a part of the path, either at its start or after a slash or backslash. The
  // search goes on after a miss, so an earlier occurrence in the middle of a folder's name does
  // not hide a later match. What follows the name is not checked.
  for (size_t at = p.find(name); at != std::string::npos; at = p.find(name, at + 1))
    if (at == 0 || p[at - 1] == '/' || p[at - 1] == '\\') return true;
  return false;
}

int32_t GetBagPluginSlot() { return gSlot; }
void ResetBagPluginSlot() { gSlot = -2; }

void FindBagPlugin() {
  if (gSlot != -2) return;
  // Marked as searched before the loop, so a failed search is not repeated. The slot is likewise
  // stored before the greeting is sent, so a call that comes back in the meantime finds it.
  gSlot = -1;
  const int32_t n = gTable.count ? gTable.count() : 0;
  for (int32_t i = 0; i < n; ++i) {
    if (!gTable.path || !IsBagPluginPath(gTable.path(i))) continue;
    gSlot = i;
    SendBagMessage(gSlot, 4096, reinterpret_cast<intptr_t>(&HostEntry), 0);
    return;
  }
}

int32_t SendBagMessage(int32_t slot, int32_t message, intptr_t a, intptr_t b) {
  if (slot < 0 || !gTable.getInfo) return 0;
  return int32_t(gTable.getInfo(slot, message, a, b));
}

int32_t BagHostCallback(int32_t message, int32_t kind, void* data) {
  uint8_t* block = static_cast<uint8_t*>(data);
  switch (message) {
    case 4097: {
      if (!block) return 0;
      if (kind == 0) {
        // The bitmap goes to the plug-in, which owns it; none for a solid not in the bag.
        const int32_t solid = Get32(block);
        HBITMAP bitmap = LiveBagged(solid) ? MakeSolidThumbnailBitmap(solid, block[4] != 0) : nullptr;
        // The whole handle is copied, so the block must reach to 8 plus the size of a pointer, 16
        // bytes in a 64-bit build. A null handle is written as well, so the plug-in never reads an
        // old one.
        std::memcpy(block + 8, &bitmap, sizeof bitmap);
        return 0;
      }
      if (kind != 1) return 0;
      const int32_t solid = Get32(block);
      if (!LiveBagged(solid)) {
        block[4] = 0;
        return 0;
      }
      const SolidRec* r = GetSolidRecPtr(solid);
      int16_t t[4];  // top, left, bottom, right; the record is packed
      std::memcpy(t, r->thumbRect, sizeof t);
      block[4] = 1;
      Put32(block + 8, t[3]);
      Put32(block + 12, t[2]);
      Put32(block + 16, t[3] - t[1]);
      Put32(block + 20, t[2] - t[0]);
      return 0;
    }
    case 4098: {
      if (kind != 1 || !block) return 0;
      const int32_t solid = Get32(block);
      if (!LiveBagged(solid) || block[4] == 0) return 0;
      const int32_t left = Get32(block + 8), top = Get32(block + 12);
      const int32_t width = Get32(block + 16), height = Get32(block + 20);
      // The plug-in sends a corner and a size, and the record keeps four edges in 16 bits each.
      // Left 20, top 10, width 64 and height 48 become top 10, left 20, bottom 58, right 84.
      const int16_t t[4] = {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
      std::memcpy(GetSolidRecPtr(solid)->thumbRect, t, sizeof t);
      MarkSolidGroupChanged(1);
      return 0;
    }
    case 4102: {
      const BodyBagViewHooks& h = GetBodyBagViewHooks();
      const bool on = h.bagButtonOn && h.bagButtonOn();
      // The hook is called when the wanted state differs from the present one, in either
      // direction, so a repeated message changes nothing.
      if ((kind != 0) != on && h.switchBagButtonOn) h.switchBagButtonOn();
      return 0;
    }
    case 4101: {
      // The solid rides in the kind, the command in the data.
      const int32_t command = int32_t(reinterpret_cast<intptr_t>(data));
      // -1 names no solid and is let through only with command 2, the one that can clear the
      // selection.
      if (LiveBagged(kind) || (kind == -1 && command == 2)) SelectionMessage(kind, command);
      return 0;
    }
    case 4104: TrackOverDeleteButton(kind == 0); return 0;
    case 4105: Drop(); return 0;
    case 4106:
      if (kind == 0) BagSelectedSolids(false);
      if (kind == 2) SelectAllButBagged();
      if (kind == 3) DeselectAllButBagged();
      return 0;
    case 4107: {
      if (!LiveBagged(kind)) return 0;
      Point at{};
      GetGlobalMouse(&at);
      SolidContextMenu(at, kind, 0);
      return 0;
    }
    case 4110: {
      if (!block || !LiveBagged(kind)) return 0;
      uint32_t colour = 0;
      // The result tells whether a colour was written: on 0 the block is untouched. Message 4126
      // below differs, as it returns 0 either way and answers in the block.
      if (!GetSolidSelectionColour(kind, &colour)) return 0;
      Put32(block, int32_t(colour));
      return 1;
    }
    case 4126:
      if (!block || !LiveBagged(kind)) return 0;
      Put32(block, IsSolidSelectable(kind) ? 1 : 0);
      return 0;
    default: return 0;
  }
}

int32_t ZizaRovSendMessage(int32_t kind, intptr_t a, intptr_t b) {
  // Kinds 0 to 14 map to 4111 to 4125, so kind 3 sends 4114. Kind 15 jumps to 4127 because 4126 is
  // a message the plug-in sends to BagHostCallback; any other kind sends 4129.
  const int32_t message = kind >= 0 && kind <= 14 ? 4111 + kind : kind == 15 ? 4127 : 4129;
  FindBagPlugin();
  return SendBagMessage(gSlot, message, a, b);
}

bool IsSolidShownInBag(int32_t solid) {
  const SolidRec* r = GetSolidRecPtr(solid);
  // A solid outside the bag, or without a record, counts as shown, so the answer is false only for
  // a bagged solid.
  if (!r || !r->stashed) return true;
  if (!IsZizaRovOpen(true)) return false;
  if (gSlot < 0) return true;  // the program's own window shows every bagged solid
  uint8_t block[12] = {};
  Put32(block, solid);
  SendBagMessage(gSlot, 4097, 3, reinterpret_cast<intptr_t>(block));
  return block[8] != 0;
}

void Convolve3x3(int32_t width, int32_t height, int32_t bpp, uint8_t* pixels, const int32_t k[9], int32_t divisor,
                 int32_t offset) {
  // The kernel needs a neighbour on every side, so an image under 3 by 3 is left alone, and in
  // larger ones the border pixels keep their values. A zero divisor is refused before it could
  // divide.
  if (!pixels || width < 3 || height < 3 || bpp < 3 || divisor == 0) return;
  const int32_t stride = width * bpp;
  for (int32_t y = 1; y < height - 1; ++y) {
    for (int32_t x = 1; x < width - 1; ++x) {
      int32_t out[3];
      for (int32_t c = 0; c < 3; ++c) {
        int32_t sum = 0;
        for (int32_t j = -1; j <= 1; ++j)
          for (int32_t i = -1; i <= 1; ++i)
            sum += k[(j + 1) * 3 + (i + 1)] * pixels[(y + j) * stride + (x + i) * bpp + c];
        out[c] = std::clamp(sum / divisor + offset, 0, 255);
      }
      uint8_t* p = pixels + y * stride + x * bpp;
      p[0] = uint8_t(out[2]);
      p[1] = uint8_t(out[1]);
      p[2] = uint8_t(out[0]);
    }
  }
}

void InstallBagPlugin() {
  // Starts from the hooks already set and replaces two of them, so the others survive the call to
  // SetBodyBagViewHooks.
  BodyBagViewHooks h = GetBodyBagViewHooks();
  h.pluginPresent = [] {
    FindBagPlugin();
    return gSlot >= 0;
  };
  // The blocks ride where each message carries them: 4097 and 4098 in b, 4128 in a.
  h.pluginMessage = [](int32_t message, int32_t a, int32_t b, void* block) {
    const intptr_t at = reinterpret_cast<intptr_t>(block);
    // Without a plug-in gSlot is negative and SendBagMessage returns 0, so no test is needed here.
    if (block && message == 4128) return SendBagMessage(gSlot, message, at, b);
    if (block) return SendBagMessage(gSlot, message, a, at);
    return SendBagMessage(gSlot, message, a, b);
  };
  SetBodyBagViewHooks(h);
  // The plug-in hears of every save before the solid table is written, so that the places it
  // gives back (4098) are saved with the part.
  RegisterPartFlowStep("TellBagPluginOfSave", [] {
    FindBagPlugin();
    if (gSlot >= 0) SendBagMessage(gSlot, 4109, 0, 0);
    // The step returns true whether or not a plug-in was told.
    return true;
  });
}
