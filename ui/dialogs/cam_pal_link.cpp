#include "ui/dialogs/cam_pal_link.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/quickdraw.h"
#include "platform/themed_controls.h"
#include "platform/windows.h"
#include "services/custom_op_registries.h"
#include "toolkit/pictures/bitmap_pictures.h"
#include "toolkit/table/window_table.h"
#include "ui/dialogs/cam_custom_solid_mode.h"
#include "ui/dialogs/cam_pal.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"
#include "ui/framework/tile_plugin_api.h"

namespace {

constexpr int32_t kTileBitmapEvent = 15;
constexpr int16_t kTileFacePart = 1;
constexpr int32_t kTileHotState = 8;

int32_t TableOf(bool lathe) { return lathe ? 1 : 0; }

const CamPalCustomProc* FindById(int32_t table, int32_t id, int32_t* index) {
  const std::vector<CamPalCustomProc>& procs = CamPalTable(table);
  auto it = std::find_if(procs.begin(), procs.end(), [id](const CamPalCustomProc& p) { return p.id == id; });
  if (it == procs.end()) return nullptr;
  if (index) *index = int32_t(it - procs.begin());
  return &*it;
}

// The visibility callbacks run first, each on a copy of its record as it stands at that moment: a
// callback may insert or delete tiles, so the keys are read from the tables only after all of
// them, and a tile deleted meanwhile is neither asked nor listed.
std::vector<CamPalOrderKey> OrderKeys(bool lathe) {
  const int32_t table = TableOf(lathe);
  const std::vector<int32_t> ids = CamPalOrderList(table);
  const int32_t flags = GetCamPalMachineFlags();
  std::map<int32_t, bool> visible;
  for (int32_t key : ids) {
    if (key >= 0) continue;
    const CamPalCustomProc* live = FindById(table, key, nullptr);
    if (!live) continue;
    const CamPalCustomProc copy = *live;
    visible[key] = IsCustomProcVisible(copy, flags);
  }
  std::vector<CamPalOrderKey> keys;
  const std::vector<int32_t>& order = CamPalOrderList(table);
  if (order.empty()) {
    for (int16_t item = 3; item <= 7; ++item) keys.push_back({false, item, -1, 1, true});
    return keys;
  }
  for (int32_t key : order) {
    if (key >= 3 && key <= 7) {
      keys.push_back({false, int16_t(key), -1, 1, true});
      continue;
    }
    int32_t index = -1;
    const CamPalCustomProc* p = FindById(table, key, &index);
    if (!p) continue;
    auto it = visible.find(key);
    // A tile inserted by one of the callbacks above was not asked: it waits for the next layout.
    keys.push_back({true, 0, index, p->visibility, it != visible.end() && it->second});
  }
  return keys;
}

void RelayoutOpenPalette() {
  CCAMPal* palette = CurrentCAMPal();
  if (!palette) return;
  palette->Relayout();
  if (WindowPtr w = GetWindowOfNumber(kCamPalWindow)) InvalWindowRect(w, &w->portRect);
}

}  // namespace

void DrawCamPalCustomTile(bool lathe, int32_t index, const Rect& rect, bool hot) {
  const std::vector<CamPalCustomProc>& procs = CamPalTable(TableOf(lathe));
  if (index < 0 || index >= int32_t(procs.size())) return;
  const std::string name = procs[size_t(index)].name;
  RgnHandle savedClip = NewRgn();
  GetClip(savedClip);
  ClipRect(&rect);
  ZMKXDrawControlBackground(kTileFacePart, hot ? kTileHotState : 0, &rect);
  // The owner's bitmap stays the owner's; only the picture made from it here is ours to free.
  PixMapHandle bitmap = nullptr;
  int32_t answer = 0;
  PicHandle picture = nullptr;
  bool ownPicture = false;
  if (CustomOpEventCallbacks::Invoke(name.c_str(), kTileBitmapEvent, 0, int64_t(intptr_t(&bitmap)), &answer) &&
      answer != 0 && bitmap) {
    picture = TKBitmapToPict(bitmap);
    ownPicture = picture != nullptr;
  }
  if (!picture) picture = GetCustomTileBitmaps().Get(name);
  if (picture && *picture) {
    const Rect frame = (**picture).picFrame;
    const int16_t pw = int16_t(frame.right - frame.left), ph = int16_t(frame.bottom - frame.top);
    Rect dst;
    dst.left = int16_t((rect.left + rect.right - pw) / 2);
    dst.top = int16_t((rect.top + rect.bottom - ph) / 2);
    dst.right = int16_t(dst.left + pw);
    dst.bottom = int16_t(dst.top + ph);
    DrawPicture(picture, &dst);
  }
  if (ownPicture) KillPicture(picture);
  SetClip(savedClip);
  DisposeRgn(savedClip);
}

void LinkCamPalCustomTiles() {
  CamPalCustomTiles tiles;
  tiles.count = [](bool lathe) { return int32_t(CamPalTable(TableOf(lathe)).size()); };
  tiles.orderKeys = OrderKeys;
  tiles.setTileRect = [](bool lathe, int32_t index, const Rect& r) { SetCamPalCustomTileRectIn(TableOf(lathe), index, r); };
  tiles.tileRect = [](bool lathe, int32_t index) { return CamPalCustomTileRectIn(TableOf(lathe), index); };
  tiles.machineFlags = GetCamPalMachineFlags;
  tiles.customSolidModeCount = [] { return GetCamCustomSolidMode().EntryCount(); };
  tiles.drawTile = DrawCamPalCustomTile;
  SetCamPalCustomTiles(tiles);
  CamPalWindowLink link;
  link.isOpen = IsCAMPalOpen;
  link.isLathe = [] {
    CCAMPal* palette = CurrentCAMPal();
    return palette && palette->IsLathe();
  };
  link.relayout = RelayoutOpenPalette;
  SetCamPalWindowLink(link);
}
