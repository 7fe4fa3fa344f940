#pragma once
// Sources of the two optional blocks of a part file. The solid modeller and the preview owner
// fill these at start-up; until they do, a part is written with no solid data (solid offset 0)
// and no preview block (preview size 0), and those blocks of a read file are not passed on.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/part_file.h"

struct PartBlockSources {
  // Appends the solid database to `out`, with the part's save options (the flag and value of
  // WritePartFile); false when the modeller fails (nothing is written).
  bool (*saveSolidDatabase)(std::vector<uint8_t>& out, int32_t flag, int32_t value) = nullptr;
  // Opens the solid database from the solid data of a read file.
  bool (*openSolidDatabase)(const uint8_t* data, size_t len) = nullptr;
  // Appends the preview block; nothing while the preview-made flag is clear.
  void (*writePartPreview)(std::vector<uint8_t>& out) = nullptr;
  // Takes the preview block of a read file.
  void (*readPartPreview)(const uint8_t* data, size_t len) = nullptr;
};

void SetPartBlockSources(const PartBlockSources& sources);
const PartBlockSources& GetPartBlockSources();

// Fills the solid data and preview of `content` from the sources, as asked. False when the solid
// save fails (content then keeps no solid data).
bool CollectPartBlocks(PartFileContent& content, bool withSolids, bool withPreview,
                       int32_t solidSaveFlag = 1, int32_t solidSaveArgument = 0);
// Hands the solid data and the preview block of a checked file to the sources, as asked. False
// when the solid database cannot be opened.
bool DeliverPartBlocks(const uint8_t* file, size_t len, const PartFileLayout& layout,
                       bool loadSolids, bool loadPreview);
