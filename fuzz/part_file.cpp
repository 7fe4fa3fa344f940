// The part file reader on arbitrary bytes, the whole judgement an open makes before anything
// is written (every format, old trailers, text blocks, solid and preview regions): it must
// stay inside the input, every region it accepts must lie inside the file, and an accepted
// file must rebuild, through the writers, into a file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "document/part_file.h"
#include "document/part_reader.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckLayout(const std::vector<uint8_t>& file) {
  const size_t size = file.size();
  PartFileLayout l;
  if (!ParsePartFile(file.data(), size, l, nullptr)) return;
  const uint64_t trailerStart = size - kPartTrailerSize;
  Check(l.resourceEnd >= 4 && l.resourceEnd <= trailerStart);
  Check(l.previewOffset + l.previewSize == trailerStart);
  Check(!l.solidOffset || (l.solidOffset == l.resourceEnd && l.solidEnd <= trailerStart));
}

void CheckImage(const std::vector<uint8_t>& file) {
  const size_t size = file.size();
  PartImage img;
  PartReadFault fault;
  std::string why;
  if (!ReadPartImage(file.data(), size, img, fault, &why)) {
    Check(fault != PartReadFault::kNone && !why.empty());
    return;
  }
  Check(fault == PartReadFault::kNone);
  Check(img.copyEnd >= 4 && img.copyEnd <= size);
  Check(std::memcmp(file.data(), "RFIL", 4) == 0);
  Check(img.partVersion <= GetCurrentPartVersion());
  Check(img.kind != kPartSigMAC);
  Check(img.legacyComment.size() <= 255);
  if (img.previewSize) {
    Check(size >= kPartTrailerSize);
    Check(img.previewOffset + img.previewSize == size - kPartTrailerSize);
  }
  if (img.solidOffset) Check(img.solidOffset < img.solidEnd || img.solidEnd == img.solidOffset);
  if (img.solidOffset) Check(img.solidEnd <= size - kPartTrailerSize && img.solidOffset >= 4);
  if (img.formatVersion == 0) Check(img.copyEnd == size && img.previewSize == 0);

  // Rebuild what was read: format 6 through the writer's builder, formats 2 to 5 through the
  // older trailer's; the result must read back to the same fields.
  if (img.formatVersion < 2) return;
  PartFileLayout l;
  Check(ParsePartFile(file.data(), size, l, nullptr, true));
  PartFileContent c;
  c.comment = img.comment;
  c.notes = img.notes;
  c.mtkFileName = img.mtkFileName;
  c.info = img.info;
  if (img.previewSize)
    c.preview.assign(file.begin() + long(img.previewOffset),
                     file.begin() + long(img.previewOffset + img.previewSize));
  std::vector<uint8_t> again;
  PartImage back;
  if (img.formatVersion == kPartFileFormatVersion) {
    if (img.solidOffset)
      c.solidData.assign(file.begin() + long(img.solidOffset), file.begin() + long(img.solidEnd));
    if (!BuildPartFile(file.data(), size_t(l.resourceEnd), c, img.partVersion, again, nullptr))
      return;  // solid data past 2 GB: not reachable here
    Check(ReadPartImage(again.data(), again.size(), back, fault, nullptr));
    Check(back.comment == img.comment && back.notes == img.notes &&
          back.mtkFileName == img.mtkFileName && back.previewSize == img.previewSize &&
          back.partVersion == img.partVersion &&
          back.solidEnd - back.solidOffset == img.solidEnd - img.solidOffset);
    Check(std::memcmp(&back.info, &img.info, sizeof img.info) == 0);
  } else {
    for (unsigned char ch : img.legacyComment) c.comment.push_back(char16_t(ch));
    if (!BuildOldPartFile(file.data(), size_t(l.resourceEnd), c, img.formatVersion,
                          img.partVersion, again, nullptr))
      return;
    Check(ReadPartImage(again.data(), again.size(), back, fault, nullptr));
    Check(back.formatVersion == img.formatVersion && back.previewSize == img.previewSize);
    // The comment survives unless it held a line feed (removed) or the old counted form.
    if (back.partVersion >= 22 && img.partVersion >= 22 &&
        img.legacyComment.find('\n') == std::string::npos)
      Check(back.legacyComment == img.legacyComment);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);  // exact-size copy: any overrun is seen
  int16_t kind, version;
  int8_t format;
  trPartInfo info{};
  ReadPartInfo(file.data(), file.size(), kind, format, version, info, nullptr);
  DecodePartInfo(file.data(), file.size(), info, nullptr, size % 2 == 1);
  (void)ReadLegacyComment(file.data(), file.size(), int8_t(size % 7), int16_t(size % 40));
  CheckLayout(file);
  CheckImage(file);
  return 0;
}
