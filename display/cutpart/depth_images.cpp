/*
 * Keeps the layered depth images of stock and tools in two slot tables, and builds, copies,
 * prunes, measures and frees them. An image owns a block of tile records, a tile owns its layer
 * lists, and a list owns one handle per layer, so copying and disposal walk that tree.
 * AddImageLayer allocates through a shared journal and throws when memory runs out; whoever
 * catches the exception releases the journal. Stock images take their tile size and depth scale
 * from the state of their slot, which therefore has to be set before their layers are added or
 * read.
 */
#include "display/cutpart/depth_images.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "display/cutpart/raster_memory.h"
#include "display/cutpart/render_slots.h"
#include "display/geowindow/geo_ports.h"
#include "display/playback/playback_tables.h"
#include "display/view/view_matrices.h"
#include "pathdata/spans/span_rgn.h"
#include "platform/memory.h"

namespace {

std::array<StockSlotState, kStockSlots> gStockSlots;
std::array<ToolSlotState, kToolSlots> gToolSlots;
// One journal serves all images, so it describes a single AddImageLayer call at a time.
ImageAllocJournal gJournal;

// The stock and tool image tables are the rasteriser's slot tables (32 and 64 entries).
void*& StockEntry(int32_t slot) { return GetRasterSlots().small.data[slot]; }
void*& ToolEntry(int32_t slot) { return GetRasterSlots().large.data[slot]; }

int32_t BoundsWidth(const Rect& r) { return int32_t(r.right) - r.left; }
int32_t BoundsHeight(const Rect& r) { return int32_t(r.bottom) - r.top; }

// Eight entries cover the largest case, a first layer with both colour lists: four lists and four
// layers. A ninth handle would go unrecorded and would not be released after a shortage.
void Journal(Handle h) {
  if (gJournal.count < 8) gJournal.handles[gJournal.count++] = h;
}

[[noreturn]] void Shortage() { throw RenderRecovery(0); }

// The handle is recorded as soon as it exists, so a later allocation that throws leaves it where
// ReleaseImageAllocJournal finds it.
Handle NewJournaled(Size bytes) {
  Handle h = NewHandle(bytes);
  if (!h) Shortage();
  Journal(h);
  return h;
}

// Grows (or creates) a layer list to n + 1 entries, the new entry null until it is stored.
// (Tiles are packed records: their fields are passed by value, never by reference.)
Handle GrowLayerList(Handle list, int32_t n) {
  const Size bytes = Size((n + 1) * sizeof(Handle));
  if (n == 0 || !list) {
    list = NewJournaled(bytes);
  } else {
    // Resizing keeps the handle's value, so the list named by the stored tile record stays the
    // same one. It is not journaled because the tile already owns it; releasing it would take the
    // existing layers too. Success is judged by reading the size back.
    SetHandleSize(list, bytes);
    if (GetHandleSize(list) != bytes) Shortage();
  }
  reinterpret_cast<Handle*>(*list)[n] = nullptr;
  return list;
}

// size counts pixels of two bytes each. Depths come through as uint16 with their bits unchanged,
// so kEmptyDepth is stored as 0x8000 and reads back as -32768.
Handle NewFilledLayer(int32_t size, uint16_t value) {
  Handle h = NewJournaled(Size(size) * 2);
  auto* p = reinterpret_cast<uint16_t*>(*h);
  std::fill(p, p + size, value);
  return h;
}

Handle* ListEntries(Handle list) { return list ? reinterpret_cast<Handle*>(*list) : nullptr; }

void DisposeLayerList(Handle list, int32_t layers) {
  if (!list) return;
  const int32_t held = GetHandleSize(list) / int32_t(sizeof(Handle));
  Handle* e = ListEntries(list);
  // Entries past the tile's layer count are not touched, since an abandoned AddImageLayer can
  // leave a list one entry longer than the count.
  for (int32_t k = 0; k < std::min(layers, held); ++k)
    if (e[k]) DisposeHandle(e[k]);
  DisposeHandle(list);
}

// A copy of a handle's bytes; null stays null.
Handle Duplicate(Handle h) {
  if (!h) return nullptr;
  // HandToHand replaces the handle in the variable it is given with one to the copy, so it works
  // on a local and h stays with the caller.
  Handle copy = h;
  if (HandToHand(&copy) != noErr) return nullptr;
  return copy;
}

Handle DuplicateLayerList(Handle list, int32_t layers) {
  if (!list) return nullptr;
  Handle copy = Duplicate(list);
  if (!copy) return nullptr;
  const int32_t held = GetHandleSize(copy) / int32_t(sizeof(Handle));
  Handle* e = ListEntries(copy);
  // The copied list still names the source's layers until this loop replaces them. Entries beyond
  // the layer count become null, so that the two lists share no handle.
  for (int32_t k = 0; k < held; ++k) e[k] = k < layers ? Duplicate(e[k]) : nullptr;
  return copy;
}

}  // namespace

// An index out of range is clamped here, so slot 40 gives the state of slot 31, whereas
// GetStockImage returns null for it.
StockSlotState& StockSlot(int32_t slot) { return gStockSlots[std::clamp(slot, 0, kStockSlots - 1)]; }
ToolSlotState& ToolSlot(int32_t slot) { return gToolSlots[std::clamp(slot, 0, kToolSlots - 1)]; }

// Only the records are overwritten. Shape lists, span regions and journaled handles they still
// refer to are not freed here.
void ResetCutPartSlots() {
  gStockSlots.fill(StockSlotState{});
  gToolSlots.fill(ToolSlotState{});
  gJournal = ImageAllocJournal{};
}

ImageAllocJournal& GetImageAllocJournal() { return gJournal; }

// Emptying the journal afterwards makes a second call harmless, as no handle is left to dispose
// twice.
void ReleaseImageAllocJournal() {
  for (int32_t i = 0; i < gJournal.count; ++i)
    if (gJournal.handles[i]) DisposeHandle(gJournal.handles[i]);
  gJournal = ImageAllocJournal{};
}

CPRImage* GetStockImage(int32_t slot) {
  if (slot < 0 || slot >= kStockSlots) return nullptr;
  return static_cast<CPRImage*>(StockEntry(slot));
}

CPRImage* GetToolImage(int32_t slot) {
  if (slot < 0 || slot >= kToolSlots) return nullptr;
  return static_cast<CPRImage*>(ToolEntry(slot));
}

void SetStockImage(int32_t slot, CPRImage* images) {
  if (slot >= 0 && slot < kStockSlots) StockEntry(slot) = images;
}

void SetToolImage(int32_t slot, CPRImage* images) {
  if (slot >= 0 && slot < kToolSlots) ToolEntry(slot) = images;
}

void DisposeStockImage(int32_t slot) {
  if (slot < 0 || slot >= kStockSlots) return;
  auto* images = static_cast<CPRImage*>(StockEntry(slot));
  // DisposeImages clears only this local pointer, so the table entry needs its own reset to avoid
  // a dangling image.
  DisposeImages(&images);
  StockEntry(slot) = nullptr;
}

void DisposeToolImage(int32_t slot) {
  if (slot < 0 || slot >= kToolSlots) return;
  auto* images = static_cast<CPRImage*>(ToolEntry(slot));
  DisposeImages(&images);
  ToolEntry(slot) = nullptr;
}

void DisposeToolSpans(int32_t slot) {
  if (slot < 0 || slot >= kToolSlots) return;
  FreeSpanRgns(&gToolSlots[slot].spans);
}

// Frees from the leaves up: layers, lists, row limits, tile block, then the array. The reverse
// order would lose the handles stored in the outer blocks.
void DisposeImages(CPRImage** images) {
  if (!images || !*images) return;
  const int32_t n = ImageCount(*images);
  for (int32_t i = 0; i < n; ++i) {
    CPRImage& image = (*images)[i];
    if (!image.tiles) continue;
    // The count is limited to the records the block really holds: with tileCount 3 and a block of
    // 88 bytes, two records of 44 bytes are visited.
    const int32_t tiles = std::min<int32_t>(image.tileCount,
                                            GetHandleSize(image.tiles) / int32_t(sizeof(CPRTile)));
    for (int32_t t = 0; t < tiles; ++t) {
      CPRTile tile;
      std::memcpy(&tile, *image.tiles + t * sizeof(CPRTile), sizeof tile);
      DisposeLayerList(tile.topDepths, tile.layerCount);
      DisposeLayerList(tile.bottomDepths, tile.layerCount);
      DisposeLayerList(tile.topColors, tile.layerCount);
      DisposeLayerList(tile.bottomColors, tile.layerCount);
      if (tile.rowLimits) DisposeHandle(tile.rowLimits);
    }
    DisposeHandle(image.tiles);
    image.tiles = nullptr;
  }
  DisposePtr(reinterpret_cast<Ptr>(*images));
  *images = nullptr;
}

// Makes a deep copy whose handles are its own, so that source and copy can be disposed
// independently. *dest is null when there is no source or the array cannot be made.
void CopyImages(const CPRImage* source, CPRImage** dest) {
  if (!dest) return;
  *dest = nullptr;
  if (!source) return;
  const int32_t n = ImageCount(source);
  CPRImage* copy = NewImageArray(n, nullptr);
  if (!copy) return;
  for (int32_t i = 0; i < n; ++i) {
    copy[i] = source[i];
    copy[i].tiles = nullptr;
    if (!source[i].tiles) continue;
    copy[i].tiles = Duplicate(source[i].tiles);
    if (!copy[i].tiles) {
      // An image whose tile block could not be copied stays in the array with no tiles, which
      // keeps the indices of the other images.
      copy[i].tileCount = 0;
      continue;
    }
    for (int32_t t = 0; t < source[i].tileCount; ++t) {
      CPRTile tile;
      // The byte copy of the tile block still names the source's lists. Each record is read out,
      // given duplicates and written back; otherwise disposing one image would free the layers of
      // the other.
      std::memcpy(&tile, *copy[i].tiles + t * sizeof(CPRTile), sizeof tile);
      tile.topDepths = DuplicateLayerList(tile.topDepths, tile.layerCount);
      tile.bottomDepths = DuplicateLayerList(tile.bottomDepths, tile.layerCount);
      tile.topColors = DuplicateLayerList(tile.topColors, tile.layerCount);
      tile.bottomColors = DuplicateLayerList(tile.bottomColors, tile.layerCount);
      tile.rowLimits = Duplicate(tile.rowLimits);
      std::memcpy(*copy[i].tiles + t * sizeof(CPRTile), &tile, sizeof tile);
    }
  }
  *dest = copy;
}

bool ImageHasTopColors(int32_t kind) {
  switch (kind) {
    case kImageStock:
    case kImageSweptTop:
      return true;
    case kImageTool:
    case kImageHolder:
      return GeoOffscreenPortExists();
    default:
      return false;
  }
}

bool ImageHasBottomColors(int32_t kind) { return kind != kImageStock; }

// Only stock uses the slot, as its tiles share one size. Other images have a single tile as large
// as their bounds.
int32_t ImageLayerSize(const CPRImage& image, int32_t slot) {
  if (image.kind == kImageStock) return StockSlot(slot).tileArea;
  return BoundsWidth(image.bounds) * BoundsHeight(image.bounds);
}

int32_t ImageTileRows(const CPRImage& image, int32_t slot) {
  if (image.kind == kImageStock) return StockSlot(slot).tileSize.v;
  return BoundsHeight(image.bounds);
}

// The result points into the tile block and should not be held across an allocation, which may
// move the block.
CPRTile* ImageTile(const CPRImage& image, int32_t tileIndex) {
  if (!image.tiles || tileIndex < 0 || tileIndex >= image.tileCount) return nullptr;
  return reinterpret_cast<CPRTile*>(*image.tiles) + tileIndex;
}

int16_t* LayerDepths(Handle list, int32_t k) {
  // The limit is the length of the list, not the tile's layerCount, so callers bound k by
  // layerCount themselves.
  if (!list || k < 0 || k >= GetHandleSize(list) / int32_t(sizeof(Handle))) return nullptr;
  Handle layer = ListEntries(list)[k];
  return layer ? reinterpret_cast<int16_t*>(*layer) : nullptr;
}

uint16_t* LayerColors(Handle list, int32_t k) {
  return reinterpret_cast<uint16_t*>(LayerDepths(list, k));
}

// Example for stock tiles of 10 rows by 20 columns in bounds starting at 0, 0 and 100 wide: there
// are 5 tiles per row, and v = 23, h = 47 gives tile 2 * 5 + 2 = 12 and pixel 3 * 20 + 7 = 67.
bool ImagePixelAt(const CPRImage& image, int32_t slot, int32_t v, int32_t h, int32_t* tile,
                  int32_t* pixel) {
  const Rect& b = image.bounds;
  if (v < b.top || v >= b.bottom || h < b.left || h >= b.right) return false;
  if (image.kind == kImageStock) {
    const StockSlotState& s = StockSlot(slot);
    if (s.tileSize.v <= 0 || s.tileSize.h <= 0) return false;
    const int32_t perRow = BoundsWidth(b) / s.tileSize.h;
    *tile = ((v - b.top) / s.tileSize.v) * perRow + (h - b.left) / s.tileSize.h;
    *pixel = ((v - b.top) % s.tileSize.v) * s.tileSize.h + (h - b.left) % s.tileSize.h;
  } else {
    *tile = 0;
    *pixel = (v - b.top) * BoundsWidth(b) + (h - b.left);
  }
  // The outputs are already written here, even when the tile lies past the stored ones and the
  // result is false.
  return *tile < image.tileCount;
}

void AddImageLayer(CPRImage& image, int32_t tileIndex, int16_t fillDepth, uint16_t fillColor,
                   int32_t slot) {
  CPRTile* stored = ImageTile(image, tileIndex);
  if (!stored) return;
  // Work on a copy: the tile record changes only once every handle exists, so an abandoned call
  // leaves it as it was (lists grown in place keep a null entry beyond layerCount).
  CPRTile tile = *stored;
  const int32_t n = tile.layerCount;
  // Starting empty ensures that a release after a shortage touches only handles of this call.
  gJournal = ImageAllocJournal{};
  const int32_t size = ImageLayerSize(image, slot);
  tile.topDepths = GrowLayerList(tile.topDepths, n);
  tile.bottomDepths = GrowLayerList(tile.bottomDepths, n);
  Handle top = NewFilledLayer(size, uint16_t(fillDepth));
  // The layer is allocated before the list is dereferenced, because an allocation may move the
  // list's block.
  ListEntries(tile.topDepths)[n] = top;
  Handle bottom = NewFilledLayer(size, uint16_t(fillDepth));
  ListEntries(tile.bottomDepths)[n] = bottom;
  if (ImageHasTopColors(image.kind)) {
    tile.topColors = GrowLayerList(tile.topColors, n);
    ListEntries(tile.topColors)[n] = NewFilledLayer(size, fillColor);
  }
  if (ImageHasBottomColors(image.kind)) {
    tile.bottomColors = GrowLayerList(tile.bottomColors, n);
    ListEntries(tile.bottomColors)[n] = NewFilledLayer(size, fillColor);
  }
  if (n == 0) {
    // Filled by ComputeRowLimits after rasterising; until then no row is skipped.
    const int32_t rows = std::max(ImageTileRows(image, slot), 0);
    // This handle needs no journal entry: it is the last allocation, so nothing after it can fail
    // and strand it.
    tile.rowLimits = NewHandle(Size(rows) * 2);
    if (!tile.rowLimits) Shortage();
    auto* limits = reinterpret_cast<int16_t*>(*tile.rowLimits);
    std::fill(limits, limits + rows, int16_t(image.kind == kImageStock ? 32767 : -32768));
  }
  // The record is looked up again for the store, since the allocations above may have moved the
  // tile block.
  tile.layerCount = n + 1;
  *ImageTile(image, tileIndex) = tile;
  // The tile owns the handles now. Left in the journal, they would be disposed under it by a later
  // release.
  gJournal = ImageAllocJournal{};
}

// Gives each tile without layers that lies between the first and last occupied tiles of its row
// one empty layer. In a row of six with layers in tiles 1 and 4, tiles 2 and 3 are filled while 0
// and 5 stay bare. A row without layers is left alone.
void FillImageGaps(CPRImage& image, int32_t tilesPerRow, int32_t slot) {
  if (tilesPerRow <= 0) return;
  for (int32_t row = 0; row + tilesPerRow <= image.tileCount; row += tilesPerRow) {
    int32_t first = -1;
    int32_t last = -1;
    for (int32_t t = row; t < row + tilesPerRow; ++t) {
      if (ImageTile(image, t)->layerCount > 0) {
        if (first < 0) first = t;
        last = t;
      }
    }
    for (int32_t t = first + 1; first >= 0 && t < last; ++t)
      if (ImageTile(image, t)->layerCount == 0) AddImageLayer(image, t, kEmptyDepth, 0, slot);
  }
}

// Removes layers that carry no colour, judged by the top colours if the tile has them and by the
// bottom colours otherwise. Depths are not consulted, so a surface has to have a nonzero colour
// index to survive.
bool PruneImageLayers(CPRImage& image, int32_t slot) {
  bool removed = false;
  const int32_t size = ImageLayerSize(image, slot);
  for (int32_t t = 0; t < image.tileCount; ++t) {
    CPRTile* tile = ImageTile(image, t);
    Handle colors = tile->topColors ? tile->topColors : tile->bottomColors;
    // Layer 0 stays even when it is empty, which also preserves the layers added by FillImageGaps.
    int32_t k = 1;
    while (k < tile->layerCount) {
      const uint16_t* c = colors ? LayerColors(colors, k) : nullptr;
      const bool empty = !c || std::all_of(c, c + size, [](uint16_t v) { return v == 0; });
      if (!empty) {
        ++k;
        continue;
      }
      // With 5 layers and k = 2, later is 2: entries 3 and 4 move to 2 and 3, and entry 4 becomes
      // null so that no handle is listed twice. k does not advance, because the next layer now
      // sits at k.
      const int32_t later = tile->layerCount - k - 1;
      for (Handle list : {colors, tile->topDepths, tile->bottomDepths}) {
        if (!list) continue;
        Handle* e = ListEntries(list);
        if (e[k]) DisposeHandle(e[k]);
        std::memmove(e + k, e + k + 1, size_t(later) * sizeof(Handle));
        e[k + later] = nullptr;
      }
      --tile->layerCount;
      removed = true;
    }
  }
  return removed;
}

// Restores the rule that top is nearer than bottom in the first layer of a one-tile image,
// swapping depths and colours together. Only pixels inside the region are visited, and images
// lacking either colour list are left as they are.
void NormaliseImageLayer(const SpanRgn* region, CPRImage* image) {
  if (!region || !image || !region->spans) return;
  if (int32_t(region->last_row) - region->first_row >= 32767) return;
  CPRTile* tile = ImageTile(*image, 0);
  if (!tile || tile->layerCount == 0 || !tile->topColors || !tile->bottomColors) return;
  int16_t* top = LayerDepths(tile->topDepths, 0);
  int16_t* bottom = LayerDepths(tile->bottomDepths, 0);
  uint16_t* topC = LayerColors(tile->topColors, 0);
  uint16_t* bottomC = LayerColors(tile->bottomColors, 0);
  const Rect& b = image->bounds;
  for (int32_t row = region->first_row; row <= region->last_row; ++row) {
    const Span s = SpanAt(*region, row);
    if (row < b.top || row >= b.bottom) continue;
    // last_row is inclusive but hi is exclusive: a span from 3 to 7 covers columns 3 to 6.
    // Clipping to the bounds keeps p inside the layer.
    for (int32_t h = std::max<int32_t>(s.lo, b.left); h < std::min<int32_t>(s.hi, b.right); ++h) {
      const int32_t p = (row - b.top) * BoundsWidth(b) + (h - b.left);
      if (top[p] < bottom[p]) {
        std::swap(top[p], bottom[p]);
        std::swap(topC[p], bottomC[p]);
      }
    }
  }
}

// Adds up interval lengths over the pixels of the slot's first image. Material held by two
// overlapping layers would be counted twice.
double StockVolume(int32_t slot) {
  const CPRImage* images = GetStockImage(slot);
  if (!images || !images->tiles) return 0.0;
  const StockSlotState& s = StockSlot(slot);
  const double scale = ViewScale();
  if (scale == 0.0 || s.depthScale == 0.0) return 0.0;
  // Volume of one pixel one depth unit deep. With a view scale of 2 and a depth scale of 10 this
  // is 1 / 40 = 0.025, so an interval from 100 down to 60 adds 40 * 0.025 = 1.
  const double f = 1.0 / (scale * scale * s.depthScale);
  const int32_t size = s.tileArea;
  double volume = 0.0;
  for (int32_t t = 0; t < images->tileCount; ++t) {
    const CPRTile* tile = ImageTile(*images, t);
    if (!tile->topDepths || !tile->bottomDepths) continue;
    for (int32_t k = 0; k < tile->layerCount; ++k) {
      const int16_t* top = LayerDepths(tile->topDepths, k);
      const int16_t* bottom = LayerDepths(tile->bottomDepths, k);
      if (!top || !bottom) continue;
      // A pixel can add up to 65535, so 32 bits could overflow beyond 32768 pixels.
      int64_t sum = 0;
      for (int32_t p = 0; p < size; ++p)
        if (top[p] != kEmptyDepth && bottom[p] < top[p]) sum += int32_t(top[p]) - bottom[p];
      volume += double(sum) * f;
    }
  }
  return volume;
}

// Lists the material along the view ray at a screen point, as alternating top and bottom values in
// view depth. Returns the number written, or -1 without stock or outside its tiles, in which case
// countOut is not set.
int32_t StockIntervalsAt(int32_t slot, Point point, int32_t capacity, double* values,
                         int32_t* countOut) {
  const CPRImage* images = GetStockImage(slot);
  if (!images) return -1;
  int32_t t = 0;
  int32_t p = 0;
  if (!ImagePixelAt(*images, slot, point.v, point.h, &t, &p)) return -1;
  const CPRTile* tile = ImageTile(*images, t);
  std::vector<std::pair<int16_t, int16_t>> pairs;
  for (int32_t k = 0; k < tile->layerCount; ++k) {
    const int16_t* top = LayerDepths(tile->topDepths, k);
    const int16_t* bottom = LayerDepths(tile->bottomDepths, k);
    if (top && bottom && top[p] != kEmptyDepth) pairs.emplace_back(top[p], bottom[p]);
  }
  // Larger depths are nearer, so this puts the nearest interval first. Pairs (50, 20) and (90, 70)
  // give 90, 70, 50, 20 before conversion.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a > b; });
  const int32_t total = int32_t(pairs.size()) * 2;
  // For those two pairs a capacity of 3 writes three values while countOut reports 4. A capacity
  // of 0 leaves values untouched and so serves to ask for the size.
  capacity = std::clamp(capacity, 0, total);
  const StockSlotState& s = StockSlot(slot);
  for (int32_t i = 0; i < capacity; ++i) {
    const int16_t d = (i % 2 == 0) ? pairs[i / 2].first : pairs[i / 2].second;
    values[i] = (d - s.depthOffset) / s.depthScale;
  }
  if (countOut) *countOut = total;
  return capacity;
}

bool ToolSlotStockFlag(int32_t slot) {
  // A flow slot's colour override (earlier cuts replayed, the stock outline revolved) counts as
  // its stock flag; the spare slots above the flows have none.
  return ToolSlot(slot).flags[0] || (slot >= 0 && slot < kRenderFlowSlots && GetRenderSlot(slot).colourOverride);
}

// The stock flag takes precedence and gives 1; otherwise the slot's own flag chooses between 3 and
// 0. ToolSlotModeAlt differs only in reading flag 2 instead of flag 1.
int32_t ToolSlotMode(int32_t slot) {
  const ToolSlotState& s = ToolSlot(slot);
  return ToolSlotStockFlag(slot) ? 1 : (s.flags[1] ? 3 : 0);
}

int32_t ToolSlotModeAlt(int32_t slot) {
  const ToolSlotState& s = ToolSlot(slot);
  return ToolSlotStockFlag(slot) ? 1 : (s.flags[2] ? 3 : 0);
}

bool ShapeScreenRect(const ScreenBox& box, Rect* rect) {
  // The added 1 makes right and bottom exclusive: x from 10.6 to 20.2 becomes left 10 and right
  // 21, covering columns 10 to 20.
  const double values[4] = {box.minX, box.maxX + 1, box.minY, box.maxY + 1};
  int16_t* fields[4] = {&rect->left, &rect->right, &rect->top, &rect->bottom};
  for (int i = 0; i < 4; ++i) {
    const double v = values[i];
    // The range is checked before narrowing to int16. On failure the fields set in earlier passes
    // keep their new values, so the rect is not to be used.
    if (!(v >= -32767.0 && v <= 32767.0)) return false;  // NaN fails too
    *fields[i] = int16_t(int32_t(v));
  }
  return true;
}

// The result is not clamped: a rect reversed in one direction gives a negative area.
int32_t RectArea(const Rect& rect) {
  return (int32_t(rect.right) - rect.left) * (int32_t(rect.bottom) - rect.top);
}
