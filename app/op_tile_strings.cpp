#include "app/op_tile_strings.h"

#include "document/op_info.h"
#include "document/operations.h"
#include "plugins/api/app_queries.h"
#include "ui/dialogs/cam_pal_custom_tiles.h"

#include <strings.h>

#include <string>

namespace {

// The index of the tile named `name` in the list of `code` (letter case aside); -1 for none.
int32_t FindTile(int32_t code, const std::string& name) {
  char tile[256];
  for (int32_t i = 0, n = CamPalGetCustomProcCount(code); i < n; ++i) {
    tile[0] = 0;
    if (CamPalGetCustomProcName(code, i, tile) == 0 && strcasecmp(tile, name.c_str()) == 0) return i;
  }
  return -1;
}

// The operation's list code (0 for a mill operation, otherCode otherwise) and its tile; -1 when
// it has none.
int32_t TileOfOp(int32_t op, int32_t otherCode, int32_t* code) {
  if (!IsQueryVisibleOp(op)) return -1;
  trOpInfo info;
  GetOpInfo(&info, int16_t(op));
  const std::string name = info.customName();
  if (name.empty()) return -1;
  *code = info.machineType() != 0 ? otherCode : 0;
  return FindTile(*code, name);
}

// The custom string asks with code 1, which reads the mill list; the tooltip of a lathe
// operation comes from the lathe list (code 2), so that a lathe plug-in's tile answers it.
constexpr int32_t kStringOtherCode = 1;
constexpr int32_t kTipLatheCode = 2;

// The table a list code reads (the insertion's selector 0 reads the mill table).
int32_t TableOf(int32_t code) { return code == 0 ? 0 : CamPalTableIndex(code); }

}  // namespace

bool IsQueryVisibleOp(int32_t op) {
  if (op < 1 || op > kMaxOps) return false;
  const int32_t status = GetOpStatus(int16_t(op));
  return status != 0 && (!ApiOnlyCompleteOps() || status == 2);
}

int32_t qv_GetOpCustomString(int32_t op, intptr_t a, intptr_t b) {
  int32_t code = 0;
  const int32_t tile = TileOfOp(op, kStringOtherCode, &code);
  if (tile < 0) return -1;
  return CamPalGetOpCustomString(TableOf(code), tile, a, b);
}

int32_t qv_GetOpToolTipString(int32_t op, char* buffer) {
  if (!buffer) return -1;
  int32_t code = 0;
  const int32_t tile = TileOfOp(op, kTipLatheCode, &code);
  if (tile < 0) return -1;
  return CamPalGetOpToolTip(tile, buffer, TableOf(code));
}
