#pragma once
// The lists of the material database file, each a record of the record file:
//   type 1  the family list (`MaterialFamily`, 32 bytes), one line "%s\t%i" per family;
//   type 2  one alloy list per family (`MaterialAlloy`, 290 bytes), "%s\t%i\t%i\t%s";
//   type 3  one cutting-data row list per alloy (`CuttingDataRow`, 60 bytes), the rows' images;
//   type 4  raw bytes (pathdata/records/raw_records.h);
//   type 5  one row-comment list per alloy (services/record_notes.h).
// In memory every list of types 1, 2, 3 and 5 is a handle array (toolkit/handle_array.h) held as
// the record's data and released through its type's release procedure.
// Files of data version 3 hold alloys as "%s\t%i\t%s" and rows as text lines; their upgrade
// handlers rebuild the lists in the current form.
#include <cstdint>
#include <string>

#include "platform/types.h"

struct RecordFile;

inline constexpr int16_t kFamilyListType = 1;
inline constexpr int16_t kAlloyListType = 2;
inline constexpr int16_t kRowListType = 3;

#pragma pack(push, 1)
struct MaterialFamily {
  char name[30];       // NUL-terminated, at most 29 characters
  int16_t dataRecord;  // the family's alloy list (a type-2 record)
};
struct MaterialAlloy {
  char name[30];
  char description[256];  // the alloy's comment, at most 255 characters
  int16_t dataSection;    // the alloy's cutting-data rows (type 3)
  int16_t extraSection;   // its row comments (type 5), -1 when none
};
// Every field is text, NUL-terminated inside its width.
struct CuttingDataRow {
  char hardness[12];
  char label2[10];
  char kind[3];          // operation kind 0 to 11, "%2d"
  char depth[8];         // inches (a diameter class in rows of kind 11)
  char toolMaterial[3];  // 1 to 12, "%2d"
  char diameter[7];      // inches
  char speed[5];         // feet per minute
  char chipLoad[6];      // inches per tooth
  uint8_t commentFlag;   // 1 when the alloy's comment list holds a comment for the row
  uint8_t zero[5];
};
#pragma pack(pop)
static_assert(sizeof(MaterialFamily) == 32);
static_assert(sizeof(MaterialAlloy) == 290);
static_assert(sizeof(CuttingDataRow) == 60);
using MaterialEntry = MaterialFamily;  // the family list's element, by the name its operations use
using AlloyRecord = MaterialAlloy;

// Text of a fixed field: the bytes up to the first NUL inside it.
std::string FieldText(const char* field, size_t width);
// Copies at most width - 1 characters and a NUL, clearing the rest of the field.
void SetFieldText(char* field, size_t width, const std::string& text);

// The digits of |value| rounded to 8 decimals with the point in place, no digit before the point
// below 1, cut to width - 1 characters and NUL-padded to `width` (0.5 in 8 bytes: ".500000").
// Answers whether the digits before the point fit in width - 1 characters; digits cut off the end
// of the fraction are no fault.
bool FormatFixedNumber(double value, char* field, size_t width);
double FixedNumberValue(const char* field, size_t width);

// Names compare with letters lowered, byte by byte as unsigned; a prefix sorts first.
int CompareMaterialNames(const char* a, size_t aw, const char* b, size_t bw);
int CompareFamilies(const void* a, const void* b);
int CompareAlloys(const void* a, const void* b);
// Kind, hardness (letters lowered), tool material, depth, diameter; the rest never takes part.
int CompareCuttingDataRows(const void* a, const void* b);

// Line codecs (without the line end; the writer turns CR into 29).
std::string FormatFamilyLine(const MaterialFamily& f);
MaterialFamily ParseFamilyLine(const std::string& line);
std::string FormatAlloyLine(const MaterialAlloy& a);
MaterialAlloy ParseAlloyLine(const std::string& line);
std::string FormatOldAlloyLine(const MaterialAlloy& a);  // data version 3
MaterialAlloy ParseOldAlloyLine(const std::string& line);  // comment-list number -1
int32_t FamilyLineLength(const MaterialFamily& f);  // with CR LF
int32_t AlloyLineLength(const MaterialAlloy& a);

// A data-version-3 row line: eleven tab-separated fields. The row, and the length the line counts
// for (its fields re-printed with the version-3 writer's forms, plus 2). `cut` tells whether a
// number had to be cut to its field.
struct OldRowLine {
  CuttingDataRow row;
  int32_t length;
  bool cut;
};
OldRowLine ParseOldRowLine(const std::string& line);

// Handlers of types 1, 2 and 3, and the registration of all five types.
bool FamilyListNew(RecordFile* file, int16_t index);
bool FamilyListLoad(RecordFile* file, int16_t index);
bool FamilyListSave(RecordFile* file, int16_t index);
bool AlloyListNew(RecordFile* file, int16_t index);
bool AlloyListLoad(RecordFile* file, int16_t index);
bool AlloyListSave(RecordFile* file, int16_t index);
bool AlloyListUpgrade(RecordFile* file, int16_t index);
bool RowListNew(RecordFile* file, int16_t index);
bool RowListLoad(RecordFile* file, int16_t index);
bool RowListSave(RecordFile* file, int16_t index);
bool RowListUpgrade(RecordFile* file, int16_t index);
void RegisterMaterialListKinds(RecordFile* file);
