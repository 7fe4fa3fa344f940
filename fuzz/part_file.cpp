// The part file reader on arbitrary bytes: it must stay inside the input, and a file it accepts
// must describe regions inside the file and rebuild to the same layout.
#include "document/part_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> file(data, data + size);  // exact-size copy: any overrun is seen
  int16_t kind, version;
  int8_t format;
  trPartInfo info{};
  ReadPartInfo(file.data(), file.size(), kind, format, version, info, nullptr);
  DecodePartInfo(file.data(), file.size(), info, nullptr, size % 2 == 1);

  PartFileLayout l;
  if (!ParsePartFile(file.data(), file.size(), l, nullptr)) return 0;
  const uint64_t trailerStart = size - kPartTrailerSize;
  if (l.resourceEnd < 4 || l.resourceEnd > trailerStart) __builtin_trap();
  if (l.previewOffset + l.previewSize != trailerStart) __builtin_trap();
  if (l.solidOffset && (l.solidOffset != l.resourceEnd || l.solidEnd > trailerStart))
    __builtin_trap();
  if (l.formatVersion != 6) return 0;

  PartFileContent c;
  if (l.solidOffset)
    c.solidData.assign(file.begin() + long(l.solidOffset), file.begin() + long(l.solidEnd));
  c.comment = l.comment;
  c.notes = l.notes;
  c.mtkFileName = l.mtkFileName;
  c.preview.assign(file.begin() + long(l.previewOffset), file.begin() + long(trailerStart));
  c.info = l.info;
  std::vector<uint8_t> again;
  if (!BuildPartFile(file.data(), size_t(l.resourceEnd), c, l.partVersion, again, nullptr))
    return 0;  // e.g. solid data past 2 GB: not reachable here, but not a fault of the reader
  PartFileLayout back;
  if (!ParsePartFile(again.data(), again.size(), back, nullptr)) __builtin_trap();
  if (back.comment != l.comment || back.notes != l.notes || back.previewSize != l.previewSize ||
      back.resourceEnd != l.resourceEnd || back.partVersion != l.partVersion)
    __builtin_trap();
  return 0;
}
