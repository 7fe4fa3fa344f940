// The engraving defaults for plug-ins: the record the engraving dialog keeps, without what only
// the dialog and the builder read (the text, the font file, the font list and the palette's
// anchor items), with the dialog's choices counted from 1.
#include "plugins/api/qv_plugin.h"

#include <cstddef>
#include <cstring>

#include "exchange/text/engraving.h"
#include "plugins/api/api_geo_edit.h"

// Plug-ins are built against this layout: it must not move.
static_assert(sizeof(qv_EngraveData) == 348);
static_assert(offsetof(qv_EngraveData, height) == 256);
static_assert(offsetof(qv_EngraveData, base) == 264);
static_assert(offsetof(qv_EngraveData, justification) == 288);
static_assert(offsetof(qv_EngraveData, anchor) == 292);
static_assert(offsetof(qv_EngraveData, angle) == 296);
static_assert(offsetof(qv_EngraveData, arcRadius) == 304);
static_assert(offsetof(qv_EngraveData, charSpacing) == 312);
static_assert(offsetof(qv_EngraveData, wordSpacing) == 320);
static_assert(offsetof(qv_EngraveData, lineSpacing) == 328);
static_assert(offsetof(qv_EngraveData, arcMode) == 336);
static_assert(offsetof(qv_EngraveData, direction) == 340);
static_assert(offsetof(qv_EngraveData, lineOrder) == 344);

extern "C" int32_t qv_GetEngraveData(qv_EngraveData* data) {
  if (!data) return -1;
  // An open dialog holds edits the defaults do not have yet: closing it stores them.
  if (const auto close = GetGeoEditApiHooks().closeEngravingDialog) close();
  EngravingParams p;
  GetEngravingDefaults(&p);

  // The stored name is a C string in a 256-byte field that a damaged record may not end.
  const size_t nameLen = strnlen(p.fontName, sizeof p.fontName - 1);
  std::memcpy(data->fontName, p.fontName, nameLen);
  std::memset(data->fontName + nameLen, 0, sizeof data->fontName - nameLen);
  data->height = p.height;
  for (int i = 0; i < 3; ++i) data->base[i] = p.base[i];

  if (p.justification < 0 || p.justification > 2) return -2;
  data->justification = p.justification + 1;
  if (p.anchor < 0 || p.anchor > 8) return -3;
  data->anchor = p.anchor + 1;
  data->angle = p.angle;
  data->arcRadius = p.arcRadius;
  data->charSpacing = p.charSpacing;
  data->wordSpacing = p.wordSpacing;
  data->lineSpacing = p.lineSpacing;
  // Straight text (stored 1) comes first at the interface, then the two bent forms.
  switch (p.arcMode) {
    case 1: data->arcMode = 1; break;
    case 0: data->arcMode = 2; break;
    case 2: data->arcMode = 3; break;
    default: return -4;
  }
  if (p.direction < 0 || p.direction > 3) return -5;
  data->direction = p.direction + 1;
  if (p.lineOrder < 0 || p.lineOrder > 1) return -6;
  data->lineOrder = p.lineOrder + 1;
  return 0;
}
