#pragma once
// The two small dialogs of the tile lists' menus. The find dialog (window 166) scrolls its list
// to the last tile, a tile by number or the next operation that uses a tool; the move dialog
// (window 167) moves its current tile to a place or behind the last tile. Each keeps its values
// as its defaults: the find dialog one (mode, number) pair per list kind, the move dialog the
// destination.
#include <cstdint>

#include "toolkit/dlog/cdlog.h"

constexpr int16_t kTileFindDialogId = 303;
constexpr int16_t kTileFindWindow = 166;
constexpr int16_t kTileMoveToDialogId = 304;
constexpr int16_t kTileMoveToWindow = 167;
constexpr int16_t kTileFindMenuId = 501;
constexpr int16_t kTileDialogStrings = 50;  // 'STR#' of the language file

enum : int16_t {
  kTileFindGo = 1,
  kTileFindHidden = 2,
  kTileFindNumber = 3,
  kTileFindMode = 5,
};
enum : int16_t { kTileFindLast = 1, kTileFindByNumber = 2, kTileFindByTool = 3 };
enum : int16_t { kTileMoveGo = 1, kTileMoveDestination = 2, kTileMoveText = 4, kTileMoveToEnd = 5 };

// The find dialog's defaults: one (mode, number) pair per list kind, tools first.
struct TileFindDefaults {
  int16_t pairs[3][2] = {{1, 1}, {1, 1}, {1, 1}};  // tools, processes, operations
};
static_assert(sizeof(TileFindDefaults) == 12);

class CTileFind : public CDlog {
 public:
  explicit CTileFind(int32_t list);
  ~CTileFind() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int32_t List() const { return list_; }
  // The number field is open only for a tile number or a tool number.
  void UpdateNumberField();

 private:
  int32_t list_;
};

class CTileMoveTo : public CDlog {
 public:
  CTileMoveTo(int32_t list, int16_t tile);
  ~CTileMoveTo() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  int32_t List() const { return list_; }
  int16_t CurrentTile() const { return tile_; }
  void SetCurrentTile(int16_t tile);  // retitles the dialog

 private:
  void Retitle();
  int32_t list_;
  int16_t tile_;
};

// The open dialogs (the objects of windows 166 and 167), null when closed.
CTileFind* OpenTileFindDialog();
CTileMoveTo* OpenTileMoveToDialog();
// Opens the dialog for a list (3, 4, 5) in place of one already open; with place set it goes
// beside the row (the find dialog) or the tile (the move dialog) in the list window.
void OpenTileFind(int32_t list, int16_t row, bool place);
void OpenTileMoveTo(int32_t list, int16_t tile, bool place);
void CloseTileDialog(int16_t window);
// A move on the list makes its destination the open move dialog's current tile.
void TileMoveToFollow(int32_t list, int16_t tile);
// A click on a row of a list: the tile there becomes the open move dialog's current tile.
void TileMoveToRowClicked(int32_t list, int16_t row);
// A text of the dialogs' string list; empty when missing.
void GetTileDialogString(int16_t index, char* out256);
