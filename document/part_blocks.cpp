/*
 * Moves the solid database and the preview between a part file image and the functions held in
 * gSources. Collecting fills the content a file is built from; delivering hands on regions of a
 * file already parsed into a layout. A source that is not set is skipped and counts as success.
 */
#include "document/part_blocks.h"

namespace {
PartBlockSources gSources;
}

void SetPartBlockSources(const PartBlockSources& sources) { gSources = sources; }
const PartBlockSources& GetPartBlockSources() { return gSources; }

bool CollectPartBlocks(PartFileContent& content, bool withSolids, bool withPreview,
                       int32_t solidSaveFlag, int32_t solidSaveArgument) {
  content.solidData.clear();
  content.preview.clear();
  bool ok = true;
  if (withSolids && gSources.saveSolidDatabase) {
    ok = gSources.saveSolidDatabase(content.solidData, solidSaveFlag, solidSaveArgument);
    // The source may have appended bytes before it failed, so they are dropped to keep a partial
    // database out of the content.
    if (!ok) content.solidData.clear();
  }
  if (withPreview && gSources.writePartPreview) gSources.writePartPreview(content.preview);
  return ok;
}

bool DeliverPartBlocks(const uint8_t* file, size_t len, const PartFileLayout& layout,
                       bool loadSolids, bool loadPreview) {
  // The layout must describe this file: every region is re-checked against its length.
  const uint64_t trailerStart = len >= kPartTrailerSize ? len - kPartTrailerSize : 0;
  bool ok = true;
  if (loadSolids && gSources.openSolidDatabase && layout.solidOffset > 0) {
    if (layout.solidEnd < layout.solidOffset || layout.solidEnd > trailerStart) return false;
    ok = gSources.openSolidDatabase(file + layout.solidOffset,
                                    size_t(layout.solidEnd - layout.solidOffset));
  }
  if (loadPreview && gSources.readPartPreview && layout.previewSize > 0) {
    // The preview has to run exactly up to the trailer, the same rule ParsePartFile applies.
    if (layout.previewOffset > trailerStart ||
        trailerStart - layout.previewOffset != layout.previewSize)
      return false;
    gSources.readPartPreview(file + layout.previewOffset, layout.previewSize);
  }
  return ok;
}
