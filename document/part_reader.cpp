#include "document/part_reader.h"

#include <cstring>

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

uint64_t LE(const uint8_t* p, size_t width) {
  uint64_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= uint64_t(p[i]) << (8 * i);
  return v;
}

double LEDouble(const uint8_t* p) {
  const uint64_t bits = LE(p, 8);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

bool BeginsWithResourcePart(const uint8_t* data, size_t len) {
  return len >= 4 && std::memcmp(data, "RFIL", 4) == 0;
}

// Format 1 keeps only the machine type, the units and nine doubles of the part information, at
// trailer offset 774; the rest takes the values parts of that time had.
void ReadFormat1Info(const uint8_t* trailer, trPartInfo& info) {
  const uint8_t* p = trailer + 774;
  info.machineType = int16_t(uint16_t(LE(p, 2)));
  info.units = p[2] > 1 ? 1 : p[2];
  info.carriedByte = p[3];
  p += 4;
  for (size_t i = 0; i < 3; ++i, p += 8) info.point[i] = LEDouble(p);
  for (size_t i = 0; i < 6; ++i, p += 8) info.stock[i] = LEDouble(p);
  info.machineType2 = info.machineType;
  SetOldFormatInfoDefaults(info);
}

}  // namespace

void SetOldFormatInfoDefaults(trPartInfo& info) {
  info.latheX = 0;
  info.radiusDisplay = 1;
  info.latheClearanceFlag = 0;
  info.latheClearance = info.units == 1 ? 0.01 : 0.254;
  info.autoClearance1 = info.autoClearance2 = 1;
}

void SetDefaultPartTolerances(trPartInfo& info) {
  const bool inch = info.units == 1;
  info.toleranceFlag = 0;
  info.tolerance[0] = inch ? 0.001 : 0.03;
  info.tolerance[1] = inch ? 0.0001 : 0.003;
  info.tolerance[2] = inch ? 0.005 : 0.127;
  info.tolerance[3] = 0;
  info.tolerance[4] = 0;
}

std::string ReadLegacyComment(const uint8_t* trailer, size_t len, int8_t formatVersion,
                              int16_t partVersion) {
  if (!trailer || len < 262) return {};
  const char* text = reinterpret_cast<const char*>(trailer + 6);
  if (formatVersion <= 1 || partVersion < 22) {
    // A length byte and up to 255 characters: always inside the 256 bytes of the field.
    return std::string(text + 1, uint8_t(text[0]));
  }
  return std::string(text, strnlen(text, 255));
}

bool ReadPartImage(const uint8_t* data, size_t len, PartImage& out, PartReadFault& fault,
                   std::string* error) {
  fault = PartReadFault::kNone;
  if (!data || len < 4) {
    fault = PartReadFault::kNotPartFile;
    SetError(error, "not a part file: it is empty or too short");
    return false;
  }
  PartImage img;
  const uint8_t* trailer = len >= kPartTrailerSize ? data + len - kPartTrailerSize : nullptr;
  int16_t kind = ReadPartSignature(trailer, trailer ? kPartTrailerSize : 0);

  if (kind == kPartSigNone) {
    // No trailer: a part of format 0 is nothing but its resource part.
    if (!BeginsWithResourcePart(data, len)) {
      fault = PartReadFault::kNotPartFile;
      SetError(error, "not a part file: it has no part signature");
      return false;
    }
    img.kind = kPartSigNone;
    img.formatVersion = 0;
    img.partVersion = 0;
    img.info = DefaultPartInfo(1);
    img.copyEnd = len;
    out = std::move(img);
    return true;
  }

  std::string why;
  if (!ReadPartInfo(trailer, kPartTrailerSize, img.kind, img.formatVersion, img.partVersion,
                    img.info, &why)) {
    fault = PartReadFault::kDamaged;
    SetError(error, why);
    return false;
  }
  if (img.partVersion > GetCurrentPartVersion()) {
    fault = PartReadFault::kNewerVersion;
    SetError(error, "the part was saved by a newer version of the program");
    return false;
  }
  if (img.kind == kPartSigMAC) {
    // Big-endian resources are never converted; even a file of the current version would be
    // read as if it were little-endian.
    fault = PartReadFault::kBigEndian;
    SetError(error, "a big-endian (\"MAC\") part file cannot be opened");
    return false;
  }
  if (!BeginsWithResourcePart(data, len)) {
    fault = PartReadFault::kDamaged;
    SetError(error, "the file does not begin with its resource part");
    return false;
  }
  if (img.formatVersion > kPartFileFormatVersion) {
    fault = PartReadFault::kDamaged;
    SetError(error, "the part file format is newer than this program's");
    return false;
  }

  const uint64_t trailerStart = len - kPartTrailerSize;
  if (img.formatVersion <= 1) {
    // Format 1 (and a trailer naming an older one): no part information record; the resource
    // part is the whole file before the trailer, which the resource file's own extent bounds.
    img.info = DefaultPartInfo(1);
    if (img.formatVersion == 1) {
      ReadFormat1Info(trailer, img.info);
      img.legacyComment = ReadLegacyComment(trailer, kPartTrailerSize, 1, img.partVersion);
      const uint32_t previewSize = uint32_t(LE(trailer + 850, 4));
      // A preview that does not fit only drops the preview.
      img.previewDropped = previewSize > trailerStart - 4;
      img.previewSize = img.previewDropped ? 0 : previewSize;
      img.previewOffset = trailerStart - img.previewSize;
    } else {
      img.formatVersion = 0;
    }
    img.copyEnd = len;
    out = std::move(img);
    return true;
  }

  PartFileLayout layout;
  if (!ParsePartFile(data, len, layout, &why, true)) {
    fault = PartReadFault::kDamaged;
    SetError(error, why);
    return false;
  }
  img.info = layout.info;
  img.comment = std::move(layout.comment);
  img.notes = std::move(layout.notes);
  img.mtkFileName = std::move(layout.mtkFileName);
  img.solidOffset = layout.solidOffset;
  img.solidEnd = layout.solidEnd;
  img.previewOffset = layout.previewOffset;
  img.previewSize = layout.previewSize;
  img.previewDropped = layout.previewDropped;
  if (img.formatVersion < kPartFileFormatVersion)
    img.legacyComment =
        ReadLegacyComment(trailer, kPartTrailerSize, img.formatVersion, img.partVersion);
  // The working copy takes the resource part; a file without solid data is copied whole (the
  // resource file ignores what lies past its own extent).
  img.copyEnd = img.solidOffset ? img.solidOffset : len;
  out = std::move(img);
  return true;
}
