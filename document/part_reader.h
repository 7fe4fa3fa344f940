#pragma once
// The reader's judgement of a whole part file held in memory, for every format the program
// opens (0 to 6): what kind of file it is, whether it may be opened, where its resource part,
// solid data and preview lie, and what its trailer and text blocks hold. No file system: the
// open flow reads the file into memory first and never works on the part file in place.
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/part_file.h"

// Why a file is refused; each has its own message in the open flow.
enum class PartReadFault : int8_t {
  kNone = 0,
  kNotPartFile,   // no trailer and no resource part
  kNewerVersion,  // part version above the program's
  kBigEndian,     // a "MAC" file: never opened without conversion, whatever its version
  kDamaged,       // a length, count or offset that does not fit the file or its field
};

struct PartImage {
  int16_t kind = kPartSigNone;  // signature read from the trailer (none for format 0)
  int8_t formatVersion = 0;     // 0 for a file that is all resource part
  int16_t partVersion = 0;
  trPartInfo info{};            // as read and fixed up (formats 0 and 1: see ApplyOldFormatInfo)
  std::string legacyComment;    // formats 0 to 5: the comment kept in the trailer block
  std::u16string comment;       // format 6
  std::u16string notes;
  std::string mtkFileName;
  uint64_t copyEnd = 0;         // the working copy takes bytes [0, copyEnd)
  uint64_t solidOffset = 0;     // 0: none; else the solid data is [solidOffset, solidEnd)
  uint64_t solidEnd = 0;
  uint64_t previewOffset = 0;   // the preview block is [previewOffset, previewOffset + size)
  uint32_t previewSize = 0;
  bool previewDropped = false;  // a preview size that did not fit: the part opens without it
};

// Judges the bytes of a whole file. False with the fault and a message (the image untouched)
// when the file may not be opened. Formats 0 and 1 carry only the fields their layouts hold;
// formats 2 to 5 keep their old solid offset as read (the conversion decides on it).
bool ReadPartImage(const uint8_t* data, size_t len, PartImage& out, PartReadFault& fault,
                   std::string* error);

// The legacy comment of a trailer block of formats 1 to 5 (at offset 6): a counted string for
// part versions below 22 (and always in format 1), else zero-terminated text of at most 256
// bytes (without a zero, the 256th byte gives way to it).
std::string ReadLegacyComment(const uint8_t* trailer, size_t len, int8_t formatVersion,
                              int16_t partVersion);

// The fields of the part information that files of formats 0 and 1 do not hold: the X of the
// lathe point 0, radii shown, no lathe clearance (0.01 inch or 0.254 mm), both automatic
// clearance flags set.
void SetOldFormatInfoDefaults(trPartInfo& info);
// Tolerances of parts from before they were stored (formats up to 4): flag 0 and the unit's
// default values.
void SetDefaultPartTolerances(trPartInfo& info);
