/*
 * Fills viewport and view-set records with their starting values and finds display option bytes
 * inside a viewport record. Both initialisers clear the whole packed record first and then write
 * the defaults; the one for sets also runs the viewport one over all its embedded records, the
 * spare included. The option lookup works by raw byte offset, so its table must change together
 * with the struct layout.
 */
#include "display/viewports/viewport_records.h"

#include <cstring>

const char* const kBuiltInViewSetIds[4] = {
    "6552a34a-d2c1-410e-a388-d16771c83f27",
    "b7bf24c6-bf48-48a2-ae2a-4f5ec6a18594",
    "f756da8e-1a85-4dc8-bf32-ac319f9ad54f",
    "a21e2d1d-02ad-4b67-98bf-5b774c3f5d4e",
};

void InitViewportRec(ViewportRec* rec) {
  if (rec == nullptr) return;
  std::memset(rec, 0, sizeof *rec);
  rec->version = 1;
  rec->size = int32_t(sizeof(ViewportRec));
  rec->showsRender4 = 1;
  rec->showsRender13 = 1;
  rec->barItem23 = 1;
  rec->attrOption8 = 1;
  rec->barItem15 = 1;
  static constexpr int32_t kAttrDefaults[8] = {0, 0, 0, 1, 1, 0, -1, 0};
  // Byte copies: the packed blocks are not aligned for int32 references.
  uint8_t* blocks = reinterpret_cast<uint8_t*>(rec) + offsetof(ViewportRec, attrBlocks);
  for (int i = 0; i < 3; ++i) std::memcpy(blocks + i * sizeof kAttrDefaults, kAttrDefaults, sizeof kAttrDefaults);
  rec->name[0] = ' ';
}

void InitViewportSetRec(ViewportSetRec* rec) {
  if (rec == nullptr) return;
  std::memset(rec, 0, sizeof *rec);
  rec->version = 1;
  rec->size = int32_t(sizeof(ViewportSetRec));
  rec->name[0] = ' ';
  // The memset above left the last byte zero, so copying at most 63 bytes keeps the identifier
  // terminated.
  std::strncpy(rec->identifier, kBuiltInViewSetIds[0], sizeof rec->identifier - 1);
  rec->shownCount = 1;
  rec->hBarPercent = 50.0;
  rec->vBarPercent = 50.0;
  rec->border1[0] = 0.0f;
  rec->border1[1] = 1.0f;
  rec->border1[2] = 0.0f;
  rec->border2[0] = rec->border2[1] = rec->border2[2] = 0.6f;
  rec->borderStyle = 2;
  for (ViewportRec& v : rec->viewports) InitViewportRec(&v);
}

const uint8_t* ViewportOptionByte(const ViewportRec& rec, int32_t option) {
  // Options as the preferences module and the plug-in API number them, by record offset.
  static constexpr int kOffsets[22] = {551, 552, 553, 554, 555, 557, 558, 559, 560, 563, 564,
                                       565, 566, 567, 570, 571, 572, 568, 569, 561, 562, 556};
  // The table is not in offset order: option 5 gives byte 557, while byte 556, skipped there, is
  // option 21.
  if (option < 0 || option >= 22) return nullptr;
  return reinterpret_cast<const uint8_t*>(&rec) + kOffsets[option];
}
