/*
 * Turns a window number and an item number into the id of that item's prompt text. A plain
 * numbering scheme gives the default, a hook may override it, and some windows then adjust it by
 * state that other hooks report. An unset hook counts as zero or false, so the function also works
 * with none installed.
 */
#include "services/alerts.h"

namespace {

ItemPromptHooks gPromptHooks;

// Prompt ids are 16-bit; sums past its range wrap as the stored ids do.
int16_t Id(int value) { return static_cast<int16_t>(value); }

int16_t LastTileItem(int16_t window) {
  return gPromptHooks.lastTileItem ? gPromptHooks.lastTileItem(window) : 0;
}

}  // namespace

void SetItemPromptHooks(const ItemPromptHooks& hooks) { gPromptHooks = hooks; }

int16_t GetItemPromptID(int16_t w, int16_t i) {
  if (i < 0) return i;  // already a text id
  const int base = w * 100;
  const bool lowItem = i < 100;
  // Window 12, item 5 gives 1205; item 105 gives 100 - 1200 - 105 = -1205, so items from 100
  // mirror the low ones below zero.
  const int16_t def = lowItem ? Id(base + i) : Id(100 - base - i);

  // Zero means no override; any other answer skips the window rules below.
  if (gPromptHooks.dialogItemHelp) {
    if (int16_t id = gPromptHooks.dialogItemHelp(w, i, def)) return id;
  }

  switch (w) {
    case 3:
    case 4:
    case 5: {
      // The tile-list windows share prompts among their tiles. Items from 100 keep the
      // default: their ids lie in the negative range of the scheme.
      if (!lowItem) return def;
      // With n = 10 in window 3, items 4 to 10 share 303, items 11 to 17 share 311, items 18 to 40
      // share 318 and later ones 309.
      const int n = LastTileItem(w);
      if (w == 3 && i > 40) return Id(base + 9);
      if (i > n) {
        if (w == 3 && i > n + 7 && n < 15) return Id(base + n + 8);
        return Id(base + n + 1);
      }
      return i > 3 ? Id(base + 3) : def;
    }
    case 11: {
      if (i < 31) {
        int c = gPromptHooks.constructionCommand ? gPromptHooks.constructionCommand() : 0;
        // Command 2, item 5 gives 30055.
        return Id(30000 + 25 * c + i);
      }
      switch (i) {
        case 31: case 41: case 51: return 27997;
        case 34: case 44: case 54: return 27998;
        case 37: case 47: case 57: return 27999;
        default: return def;
      }
    }
    case 33:
    case 34:
    case 36:
    case 58:
      return gPromptHooks.isLathePart && gPromptHooks.isLathePart() ? Id(def + 50) : def;
    case 69: {
      int32_t kind = gPromptHooks.curProcessField113 ? gPromptHooks.curProcessField113() : 0;
      if (i == 12 && kind == 1) return Id(base + 29);
      if (i == 12 && kind == 3) return Id(base + 53);
      if (i == 14 && kind == 1) return Id(base + 34);
      return def;
    }
    case 132:
    case 133: {
      bool thread = gPromptHooks.isCurMillProcessThreadMill &&
                    gPromptHooks.isCurMillProcessThreadMill();
      if (!thread) return def;
      // The bases are the default scheme with 317 or 327 as the window number: in window 132, item
      // 5 gives 31705 and item 105 gives -31705.
      const int low = w == 132 ? 31700 : 32700;
      const int high = w == 132 ? -31600 : -32600;
      return lowItem ? Id(low + i) : Id(high - i);
    }
    default:
      return def;
  }
}
