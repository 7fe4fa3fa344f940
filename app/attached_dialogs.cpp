#include "app/attached_dialogs.h"

#include "app/window_table.h"
#include "platform/quickdraw.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/windows.h"
#include "services/callback_lists.h"
#include "services/res_access.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cad_palette.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace {

constexpr int kEntries = 375;

struct Entry {
  int32_t parent = kNoAttachedParent;
  int16_t dlogId = -1;
};
std::array<Entry, kEntries> gTable;

bool InTable(int32_t window) { return window >= 0 && window < kEntries; }

// A map as its listed pairs; other inputs give the map's default.
int16_t Lookup(std::initializer_list<std::pair<int16_t, int16_t>> pairs, int16_t key, int16_t other) {
  for (const auto& [from, to] : pairs)
    if (from == key) return to;
  return other;
}

// The closed dialog's 'DLOG' from the first file that has it: the flavour file, the language
// file alone, the program's own.
Handle FindClosedDialog(int16_t dlogId) {
  const int16_t saved = CurResFile();
  Handle h = nullptr;
  for (int16_t file : {refnums.flavorRefNum, refnums.lumStrRefNum, refnums.appRefNum}) {
    if (file <= 0) continue;
    UseResFile(file);
    h = Get1Resource(FourCC("DLOG"), dlogId);
    if (h && *h) break;
    h = nullptr;
  }
  UseResFile(saved);
  return h;
}

// The bounds are the record's first four 16-bit values, low byte first.
void OffsetStoredBounds(Handle h, Point offset) {
  if (!h || !*h || GetHandleSize(h) < 8) return;
  auto* b = reinterpret_cast<uint8_t*>(*h);
  for (int i = 0; i < 4; ++i) {
    const int16_t v = int16_t(uint16_t(b[2 * i]) | uint16_t(b[2 * i + 1]) << 8);
    const int16_t moved = int16_t(v + ((i % 2 == 0) ? offset.v : offset.h));
    b[2 * i] = uint8_t(uint16_t(moved) & 0xFF);
    b[2 * i + 1] = uint8_t(uint16_t(moved) >> 8);
  }
}

}  // namespace

void InitAttachedDialogs() {
  gTable.fill(Entry{});
  SetAttachedDialog(10, 114, 15005);
  SetAttachedDialog(10, 164, 15031);
  for (const auto& [window, dlog] : {std::pair<int16_t, int16_t>{106, 15001}, {108, 15002}, {118, 15013},
                                     {109, 15006}, {110, 15007}, {125, 15017}, {126, 15018}, {107, 15003},
                                     {152, 15027}, {113, 15024}, {153, 15028}, {50, 15023}})
    SetAttachedDialog(105, window, dlog);
  for (const auto& [window, dlog] :
       {std::pair<int16_t, int16_t>{111, 15008}, {99, 43}, {117, 15012}, {18, 15022}, {163, 15030}})
    SetAttachedDialog(116, window, dlog);
}

void SetAttachedDialog(int32_t parent, int16_t window, int16_t dlogId) {
  if (InTable(window)) gTable[size_t(window)] = Entry{parent, dlogId};
}

void WireAttachedDialogs() {
  InitAttachedDialogs();
  CADPalHooks hooks = GetCADPalHooks();
  hooks.moveAttachedWindows = [](int16_t window, int16_t dh, int16_t dv) { MoveAttachedDialogs(window, Point{dv, dh}); };
  // Byte 2 of the dialog preferences: attached windows follow their palette (on by default).
  hooks.attachedWindowsFollow = [] { return GetDlogPrefsByte(2) != 0; };
  SetCADPalHooks(hooks);
}

int32_t AttachedDialogParent(int16_t window) { return InTable(window) ? gTable[size_t(window)].parent : kNoAttachedParent; }
int16_t AttachedDialogResource(int16_t window) { return InTable(window) ? gTable[size_t(window)].dlogId : int16_t(-1); }

void MoveAttachedDialogs(int32_t parent, Point offset) {
  if (parent == kNoAttachedParent || (offset.h == 0 && offset.v == 0)) return;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  for (int16_t w = 0; w < kEntries; ++w)
    if (gTable[size_t(w)].parent == parent) MoveAttachedDialog(parent, w, gTable[size_t(w)].dlogId, offset);
  SetPort(saved);
}

void MoveAttachedDialog(int32_t, int16_t window, int16_t dlogId, Point offset) {
  if (WindowPtr w = GetWindowOfNumber(window)) {
    Rect r{};
    if (w->contRgn && *w->contRgn) r = (**w->contRgn).rgnBBox;
    MoveWindow(w, int16_t(r.left + offset.h), int16_t(r.top + offset.v), false);
    if (dlogId != -1) SaveDialogBounds(dlogId, window);
    return;
  }
  if (dlogId == -1) return;
  Handle h = FindClosedDialog(dlogId);
  if (!h) return;
  // Kept while its bounds change, purgeable again afterwards: the moved place holds as long as
  // the record stays loaded.
  HNoPurge(h);
  OffsetStoredBounds(h, offset);
  HPurge(h);
}

int16_t PaletteSlotOfItemA(int16_t item) {
  return Lookup({{1, 0}, {2, 1}, {3, 2}, {4, 6}, {5, 7}, {6, 4}, {7, 8}, {8, 5}, {9, 9}, {19, 12}, {20, 11}}, item, 15);
}
int16_t PaletteItemOfSlotA(int16_t slot) {
  return Lookup({{0, 1}, {1, 2}, {2, 3}, {4, 6}, {5, 8}, {6, 4}, {7, 5}, {8, 7}, {9, 9}, {11, 20}, {12, 19}}, slot, -1);
}
int16_t PaletteSlotOfItemB(int16_t item) {
  if (item >= 1 && item <= 8) return int16_t(item - 1);
  return Lookup({{9, 8}, {18, 8}, {19, 10}, {20, 9}}, item, 13);
}
int16_t PaletteSlotOfItemB2(int16_t item) { return item == 9 ? int16_t(13) : PaletteSlotOfItemB(item); }
int16_t PaletteItemOfSlotB(int16_t slot) {
  if (slot >= 0 && slot <= 7) return int16_t(slot + 1);
  return Lookup({{8, 18}, {9, 20}, {10, 19}}, slot, -1);
}
int16_t PaletteSlotOfItemC(int16_t item) {
  return Lookup({{1, 0}, {2, 1}, {3, 2}, {4, 14}, {5, 3}, {6, 15}, {7, 4}, {8, 16}, {9, 5}, {10, 17}, {11, 6},
                 {12, 7}, {22, 8}, {23, 9}, {24, 10}, {25, 11}, {26, 12}, {28, 13}},
                item, 18);
}
int16_t PaletteItemOfSlotC(int16_t slot) {
  return Lookup({{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 7}, {5, 9}, {6, 11}, {7, 12}, {8, 22}, {9, 23}, {10, 24},
                 {11, 25}, {12, 26}, {13, 28}},
                slot, -1);
}
int16_t PaletteSlotOfItemD(int16_t item) {
  if (item >= 10 && item <= 15) return int16_t(item - 10);
  return Lookup({{18, 6}, {19, 7}, {20, 8}}, item, 9);
}
int16_t PaletteItemOfSlotD(int16_t slot) {
  if (slot >= 0 && slot <= 5) return int16_t(slot + 10);
  return Lookup({{6, 18}, {7, 19}, {8, 20}}, slot, -1);
}
int16_t PaletteSlotOfItemE(int16_t item) {
  if (item >= 10 && item <= 16) return int16_t(item - 10);
  return Lookup({{5, 7}, {17, 13}, {18, 8}, {19, 10}, {20, 9}}, item, 14);
}
int16_t PaletteItemOfSlotE(int16_t slot) {
  if (slot >= 0 && slot <= 6) return int16_t(slot + 10);
  return Lookup({{7, 5}, {8, 18}, {9, 20}, {10, 19}, {13, 17}}, slot, -1);
}
