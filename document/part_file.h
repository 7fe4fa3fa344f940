#pragma once
// The part file's byte layout: a resource part ("RFIL"), then the optional solid data, the
// comment, notes and machine file name blocks, the optional preview block, and last an 854-byte
// trailer block that locates everything from the end of the file.
//
// Byte order: "DOS" files are little-endian throughout; "MAC" files are big-endian. Records are
// never dumped from memory: every field goes through the codecs in part_file.cpp.
//
// Readers take bytes and a length and check every length, count and offset against both the
// data and the field before using it; a damaged input is refused with a message and leaves the
// outputs as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kPartTrailerSize = 854;
constexpr int8_t kPartFileFormatVersion = 6;   // the format this program writes
constexpr int16_t kPartVersion = 447;          // the part version this program writes
constexpr uint8_t kShortPartVersionFormat6 = 127;

#pragma pack(push, 1)
// Part information, 211 bytes, stored at trailer offset 262. Counted strings: a length byte and
// up to (field size - 1) characters.
struct trPartInfo {
  uint8_t material[30];
  uint8_t materialGroup[30];
  uint8_t materialSubKey[12];
  int16_t machineType;
  uint8_t units;             // 1 inch, 0 millimetres
  uint8_t carriedByte;       // kept with the record, no meaning here
  double point[3];           // [2]: Z of the point reported with the stock box
  double stock[6];           // max X, min X, max Y, min Y, max Z, min Z
  double latheX;
  uint8_t radiusDisplay;     // 1 radii, 0 diameters
  uint8_t latheClearanceFlag;
  double latheClearance;
  uint8_t autoClearance1;
  uint8_t autoClearance2;
  int16_t machineType2;
  uint8_t toleranceFlag;
  double tolerance[5];
};
static_assert(sizeof(trPartInfo) == 211);

// The trailer block of format 6, 854 bytes, the last bytes of the file.
struct PartTrailer {
  char signature[4];              // "DOS\0" (or "MAC\0": big-endian file)
  int8_t formatVersion;           // 6
  uint8_t shortPartVersion;       // 127 in format 6; the full version is partVersion
  uint8_t legacyComment;          // 0: the empty legacy comment
  uint8_t zero7[231];
  int64_t commentOffset;          // file offsets of the three text blocks
  int64_t notesOffset;
  int64_t mtkNameOffset;
  trPartInfo info;
  uint8_t reserved473[363];
  int64_t solidOffset;            // 0: no solid data
  int16_t partVersion;
  uint8_t reserved846[4];
  uint32_t previewSize;           // 0: no preview block
};
#pragma pack(pop)
static_assert(sizeof(PartTrailer) == kPartTrailerSize);
static_assert(offsetof(PartTrailer, commentOffset) == 238);
static_assert(offsetof(PartTrailer, info) == 262);
static_assert(offsetof(PartTrailer, solidOffset) == 836);
static_assert(offsetof(PartTrailer, partVersion) == 844);
static_assert(offsetof(PartTrailer, previewSize) == 850);

// Signature kinds.
enum : int16_t { kPartSigMAC = 0, kPartSigDOS = 1, kPartSigNone = 2 };

// Program-wide versions used by the writer (saving as an older version changes them for the
// duration of the save) and the part version of the file read last.
int8_t GetPartFormatVersion();
void SetPartFormatVersion(int8_t version);
int16_t GetCurrentPartVersion();
void SetCurrentPartVersion(int16_t version);
int16_t GetOpenedPartVersion();
void SetOpenedPartVersion(int16_t version);
// The part version of the file last read, before its upgrade (0 before any read).
int16_t GetReadPartVersion();
// The part version a save writes: the current one until parts can be saved for older versions.
int16_t GetWritePartVersion();

// Defaults of a new part's information; the material keys are texts 4, 5 and 6 of string list 0
// of the language file (empty when none is open). units: 1 inch, 0 millimetres.
trPartInfo DefaultPartInfo(uint8_t units);
// Puts the language file's default material keys into the record's three counted fields.
void SetDefaultMaterialKeys(trPartInfo& info);

// Part information codec, 211 bytes, field by field in the given byte order.
void EncodePartInfo(const trPartInfo& info, uint8_t* out, bool bigEndian = false);
bool DecodePartInfo(const uint8_t* in, size_t len, trPartInfo& info, std::string* error,
                    bool bigEndian = false);

// Trailer codec for format 6 (little-endian): writes kPartTrailerSize bytes.
void EncodePartTrailer(const PartTrailer& trailer, uint8_t* out);

// Signature of a trailer block: MAC 0, DOS 1, none 2 (also when fewer than 4 bytes).
int16_t ReadPartSignature(const uint8_t* trailer, size_t len);
// True when the trailer holds the full part information record (formats above 1).
bool IsSupportedPartFormat(int8_t formatVersion);
// The writer's final check of a whole file: at least 854 bytes, "RFIL" first, and a trailer
// signature "DOS" or "MAC".
bool IsValidPartFile(const uint8_t* data, size_t len);

// Reads a trailer block (the last 854 bytes of a file) as the trailer reader of the open flow
// does: signature kind; format and short part version; for formats above 1 the part version
// (format 4 on: the 16-bit value at 844) and the part information, with the fix-ups of old part
// versions. Kind 2 gives versions 0 and reads nothing else. False with a message for a
// damaged block (outputs untouched).
bool ReadPartInfo(const uint8_t* trailer, size_t len, int16_t& kind, int8_t& formatVersion,
                  int16_t& partVersion, trPartInfo& info, std::string* error);

// Text blocks of format 6.
std::vector<uint8_t> EncodeWideTextBlock(const std::u16string& text);   // 32-bit length, units, 0
std::vector<uint8_t> EncodeMtkNameBlock(const std::string& name);       // 16-bit length, bytes, 0

// Everything the writer appends after the resource part.
struct PartFileContent {
  std::vector<uint8_t> solidData;   // empty: the part has no solids (solid offset 0)
  std::u16string comment;
  std::u16string notes;
  std::string mtkFileName;
  std::vector<uint8_t> preview;     // empty: no preview was made (preview size 0, no block)
  trPartInfo info{};
};

// Builds a whole part file of format 6 and the given part version from a complete resource
// file image. False with a message when the resource part is not an "RFIL" file or a block does
// not fit the format's fields.
bool BuildPartFile(const uint8_t* resPart, size_t resLen, const PartFileContent& content,
                   int16_t partVersion, std::vector<uint8_t>& out, std::string* error);

// Builds a part file of an older trailer format (2 to 5) from a resource part (written when saving as an older version): no text blocks;
// the comment (line feeds removed, cut to 255 bytes) in the trailer; a 32-bit solid offset.
bool BuildOldPartFile(const uint8_t* resPart, size_t resLen, const PartFileContent& content,
                      int8_t formatVersion, int16_t partVersion, std::vector<uint8_t>& out,
                      std::string* error);

// Where the regions of a part file lie, and what its blocks hold.
struct PartFileLayout {
  int16_t kind = kPartSigNone;
  int8_t formatVersion = 0;
  int16_t partVersion = 0;
  trPartInfo info{};
  uint64_t resourceEnd = 0;     // the resource part is [0, resourceEnd)
  uint64_t solidOffset = 0;     // 0: none; else solid data is [solidOffset, solidEnd)
  uint64_t solidEnd = 0;
  uint64_t previewOffset = 0;   // the preview block is [previewOffset, trailer start)
  uint32_t previewSize = 0;
  std::u16string comment;       // format 6: the text up to its first zero unit
  std::u16string notes;
  std::string mtkFileName;
  std::string legacyComment;    // formats 2 to 5: the zero-terminated text at trailer offset 6
  bool previewDropped = false;  // the preview size did not fit: read as no preview
};

// Locates and checks every region of a "DOS" part file of formats 2 to 6 held in memory.
// Refused with a message: no trailer (format 0 and non-part files), format 1, a "MAC" file (it
// is never opened without conversion), a format newer than this program's, and any offset or
// length that does not fit the file or its field. With `previewOptional`, a preview size that
// does not fit is not damage to the part: the file reads as having no preview.
bool ParsePartFile(const uint8_t* data, size_t len, PartFileLayout& out, std::string* error,
                   bool previewOptional = false);
