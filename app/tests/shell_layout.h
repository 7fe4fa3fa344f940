#pragma once
// The shell windows' places on the screen as the program's resources and the tile lists' layout
// functions give them, worked out by the tests without asking the running program, and the
// pixels of a shot that tell whether they are drawn there. Shared by the start-up screen's runs
// and the session under X.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/tile_list_windows.h"
#include "platform/config_file.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/png_codec.h"
#include "platform/resource_records.h"
#include "platform/resources.h"
#include "services/res_access.h"

namespace shelllayout {

// "TLCINFO" of a run's "UIState.dat" as four little-endian int32s: version, operations, tools,
// processes; empty when the file holds none.
inline std::vector<int32_t> TileCounts(const std::string& stateFile) {
  ConfigFileRef f = nullptr;
  if (qv_OpenConfigFile(stateFile.c_str(), &f) != 0) return {};
  uint8_t b[16];
  int32_t size = 16;
  const bool found = qv_GetConfigFileRecord(f, "TLCINFO", &size, b) == 0 && size == 16;
  qv_CloseConfigFile(f, 0);
  if (!found) return {};
  std::vector<int32_t> out;
  for (int i = 0; i < 4; ++i)
    out.push_back(int32_t(uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 | uint32_t(b[4 * i + 2]) << 16 |
                          uint32_t(b[4 * i + 3]) << 24));
  return out;
}

struct Box {
  int left = 0, top = 0, width = 0, height = 0;
  int right() const { return left + width; }
  int bottom() const { return top + height; }
};

// A record of the program's resource file; empty when it is missing.
inline std::vector<uint8_t> ProgramResource(const char (&type)[5], int16_t id) {
  std::vector<uint8_t> bytes;
  const int16_t saved = CurResFile();
  const int16_t ref = openresfile(KV_PROGRAM_DIR "/kvmain.rsc", fsRdPerm);
  if (ref <= 0) return bytes;
  if (Handle h = Get1ResInFile(ref, FourCC(type), id, true)) {
    bytes.resize(size_t(GetHandleSize(h)));
    std::memcpy(bytes.data(), *h, bytes.size());
  }
  CloseResFile(ref);
  UseResFile(saved);
  return bytes;
}

// The content size of a dialog's template.
inline bool DialogSize(int16_t id, int* width, int* height) {
  const std::vector<uint8_t> bytes = ProgramResource("DLOG", id);
  DlogRecord d;
  if (bytes.empty() || DecodeDlog(bytes.data(), bytes.size(), &d) != 0) return false;
  *width = d.bounds.right - d.bounds.left;
  *height = d.bounds.bottom - d.bounds.top;
  return true;
}

// The centre of a dialog item in its window.
inline bool ItemCentre(int16_t ditl, int item, int* h, int* v) {
  const std::vector<uint8_t> bytes = ProgramResource("DITL", ditl);
  DitlRecord d;
  if (bytes.empty() || DecodeDitl(bytes.data(), bytes.size(), &d) != 0 || int(d.items.size()) < item) return false;
  const RecRect r = d.items[size_t(item - 1)].rect;
  *h = (r.left + r.right) / 2;
  *v = (r.top + r.bottom) / 2;
  return true;
}

// A dialog item's rectangle in its window.
inline bool ItemBox(int16_t ditl, int item, Box* box) {
  const std::vector<uint8_t> bytes = ProgramResource("DITL", ditl);
  DitlRecord d;
  if (bytes.empty() || DecodeDitl(bytes.data(), bytes.size(), &d) != 0 || int(d.items.size()) < item) return false;
  const RecRect r = d.items[size_t(item - 1)].rect;
  *box = Box{r.left, r.top, r.right - r.left, r.bottom - r.top};
  return true;
}

inline uint32_t Pixel(const DecodedPNG& shot, int x, int y) {
  const size_t at = size_t((y * shot.width + x) * 3);
  return uint32_t(shot.rgb[at]) << 16 | uint32_t(shot.rgb[at + 1]) << 8 | shot.rgb[at + 2];
}

// The share of a box's pixels that are not the desk's colour.
inline double CoveredShare(const DecodedPNG& shot, const Box& b, uint32_t desk) {
  int covered = 0, all = 0;
  for (int y = b.top; y < b.bottom() && y < shot.height; ++y)
    for (int x = b.left; x < b.right() && x < shot.width; ++x) {
      ++all;
      if (Pixel(shot, x, y) != desk) ++covered;
    }
  return all ? double(covered) / all : 0.0;
}

// The windows' places on a screen of the shot's size, from the templates and the tile lists'
// layout: the program's first machine shows tool position ids, so the tiles are 46 pixels wide.
struct Layout {
  Box actions, ops, tools, processes, trash, toolbar, view;
  int opsTiles = 0, toolTiles = 0;
};

inline bool ComputeLayout(int screenWidth, int screenHeight, Layout* out) {
  constexpr int kListWidth = 46 + 15;
  const int bar = GetMBarHeight();
  int aw = 0, ah = 0, tw = 0, th = 0, bw = 0, bh = 0;
  if (!DialogSize(14000, &aw, &ah) || !DialogSize(3, &tw, &th) || !DialogSize(13098, &bw, &bh)) return false;
  // The view palette (window 12) stands where its 'WIND' puts it.
  const std::vector<uint8_t> viewBytes = ProgramResource("WIND", 1000);
  WindRecord view;
  if (viewBytes.empty() || DecodeWind(viewBytes.data(), viewBytes.size(), &view) != 0) return false;
  const int desk = screenHeight - bar;
  Layout& l = *out;
  l.opsTiles = 5;
  l.toolTiles = 5;
  if (desk >= ah + th + 209) {
    l.opsTiles = TileCountForHeight(desk - ah - th);
    l.toolTiles = std::abs((desk - 248) / 34);
  }
  l.actions = {screenWidth - aw, bar, aw, ah};
  l.ops = {screenWidth - kListWidth, bar + ah, kListWidth, TileListHeight(l.opsTiles)};
  l.tools = {0, bar + 3, kListWidth, TileListHeight(l.toolTiles)};
  l.processes = {0, bar + TileListHeight(l.toolTiles), kListWidth, TileListHeight(5)};
  l.trash = {screenWidth - tw, screenHeight - th, tw, th};
  l.toolbar = {kListWidth, bar, screenWidth - kListWidth - aw, bh};
  l.view = {view.bounds.left, view.bounds.top, view.bounds.right - view.bounds.left, view.bounds.bottom - view.bounds.top};
  return true;
}

}  // namespace shelllayout
