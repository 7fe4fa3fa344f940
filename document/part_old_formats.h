#pragma once
// Part files of trailer formats 0 to 5, converted into the current format when they are
// opened and before their resources are upgraded. The conversion works on the working copy
// and rewrites the file, in memory, through the same writer as a save; the part file itself is
// never written (format 2's old solid offset is cleared in the rewritten copy only).
#include <cstdint>
#include <vector>

#include "document/part_io.h"
#include "document/part_reader.h"

// Rewrites a file of format 0 to 5 (judged by ReadPartImage) as a format-6 image into
// `rewritten`, judged again into `rewrittenImage`; the part record takes the part information
// and the legacy comment (which survives the rewrite). Formats 6 and above: nothing, false.
// Otherwise true; ok is cleared when the file cannot be converted (a format-0 file without its
// two version resources, a damaged old resource, a working copy that cannot be made).
bool ConvertOldPartFormat(const std::vector<uint8_t>& file, const PartImage& image, trPart& part,
                          bool& ok, std::vector<uint8_t>& rewritten, PartImage& rewrittenImage);

// Format 0 on the open working copy `resFile`: checks and removes the old version resources
// and moves 'PART' 0 and 'STOK' 0 into the part information, drops the old material, family
// and picture resources, widens the 349-byte tool records to 357 bytes (each followed by the
// double 1.0) and cuts each stored path header to 73 bytes with the value 300 at byte 71.
// False with a message when the file cannot be converted (nothing written to disk then).
bool ConvertResourceOnlyPart(int16_t resFile, trPartInfo& info, std::string& legacyComment,
                             std::string* error);
