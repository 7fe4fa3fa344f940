/*
 * Writes the spreadsheet's state as readable text: one dump covers the rows of the open sheet, the
 * other the entries of the SWDB store with their items. Both open their output through CreateDump,
 * which logs a failure, and turn stored numbers into names through the tables below. Sheet and
 * store are only read, through their access functions. The row dump needs an open SpreadWalker,
 * while the store dump makes no such check and reports success or failure to its caller.
 */
#include "ui/spreadsheet/sheet_dumps.h"

#include "geometry/entity_access.h"
#include "platform/files.h"
#include "services/log.h"
#include "ui/spreadsheet/row_links.h"
#include "ui/spreadsheet/row_states.h"
#include "ui/spreadsheet/spread_cells.h"
#include "ui/spreadsheet/spread_rows.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The tables are indexed directly by the stored value, so their order must follow the enum values
// from 0 up. A value added to an enum needs its name at the same position, or the dump shows wrong
// names.
const char* const kTypeNames[] = {"eSprLine", "eSprCham", "eSprFillet", "eSprCWArc", "eSprCCWArc", "eSprDone", "eSprMacro"};
const char* const kStateNames[] = {"eInit_RS",     "eInitLPt_RS", "eInitLA_RS",  "ePt_RS",      "ePtLnNoD_RS",
                                   "ePtCFl_RS",    "ePtCFlLPt_RS", "ePtCFlLA_RS", "eLn_RS",      "eLLPt_RS",
                                   "eLLA_RS",      "eLCFl_RS",    "eLCFlLPt_RS", "eLCFlLA_RS",  "eCir_RS",
                                   "eCLNoD_RS",    "eCCFl_RS",    "eCCFlLPt_RS", "eCCFlLA_RS",  "eDone_RS",
                                   "eNone_RS"};
const char* const kFeatNames[] = {"eP_FS", "eA_FS", "ePA_FS", "eN_FS", "eR_FS", "eCPR_FS"};
const char* const kSectNames[] = {"eUNDEFINED", "eLEFT", "eRIGHT", "eTANGENT", "eNEEDPOSTTARGET"};
const char* const kBornNames[] = {"eCAD",  "eGE1line", "eGEline", "eGE1cham", "eGEcham", "eGE1cw",
                                  "eGEcw", "eGE1ccw",  "eGEccw",  "eGE1fill", "eGEfill"};
// The label column has no entry here, so field 1 sits at index 0. A fieldID of 3 is looked up at
// index 2 and prints kAng_Rad.
const char* const kFieldNames[] = {"kEPX", "kEPY", "kAng_Rad", "kLength", "kLP_CPX", "kLP_CPY"};

// The array length is deduced, so the range check follows the table when names are added. Negative
// or too large values give null, which callers must test before printing: with seven type names, 5
// gives eSprDone and 7 gives null.
template <size_t N>
const char* NameOf(const char* const (&names)[N], int64_t value) {
  return value >= 0 && size_t(value) < N ? names[value] : nullptr;
}

// Str255 holds its length in byte 0 and the characters from byte 1, with no terminator to rely on,
// so the string is built from pointer and length. An invalid reference gives an empty label.
std::string Label(const GeoRef& ref) {
  if (!IsValidGeo(ref)) return "";
  Str255 text;
  FormatGeoRefText(text, ref);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Created (or truncated) in the current folder, text mode; null with the reason logged.
FILE* CreateDump(const char* name) {
  // The caller owns the returned file and has to close it.
  FILE* f = std::fopen(name, "w");
  if (!f) {
    char folder[1024] = "";
    OSKGetCurrentDirectory(folder, sizeof folder);
    KvLogInfo("%s: cannot create it in \"%s\": %s; nothing written", name, folder, std::strerror(errno));
  }
  return f;
}

void DumpRow(FILE* f, int16_t r) {
  SpreadRowRec rec;
  GetSpreadRowRecord(r, rec);
  // A closing row gets only a ruler line in place of label, entity, connections and born status;
  // the fields further down are printed for it too.
  if (rec.rowFeatType == eSprDone) {
    std::fprintf(f, "\t\trow # = %d %s\n", r, std::string(85, '#').c_str());
  } else {
    char label[256];
    GetSpreadCellText(r, 0, label);
    // A blank cell holds a single space, which is turned into an empty label here.
    if (std::strcmp(label, " ") == 0) label[0] = '\0';
    const GeoRef ref = GetSpreadRowEntity(r);
    trLine line{};
    trCircle circle{};
    // The record is read only for a valid reference of the matching type. A row whose record
    // cannot be read is treated as having no entity, so its kind stays empty and its number 0.
    const bool isLine = ref.type == kGeoLine && IsValidGeo(ref) && GetLineRecord(ref.slot, false, line);
    const bool isCircle = !isLine && ref.type == kGeoCircle && IsValidGeo(ref) && GetCircleRecord(ref.slot, false, circle);
    const char* kind = "";
    double number = 0;  // a row without a line or circle prints 0
    if (isLine) {
      kind = " angle =";
      number = line.angle;
    } else if (isCircle) {
      // Direction 0 is clockwise and 1 counter-clockwise; for another value the radius is printed
      // without a caption.
      kind = circle.dir == 0 ? " CW, rad =" : circle.dir == 1 ? "CCW, rad =" : "";
      number = circle.radius;
    }
    std::fprintf(f, "\t\trow # = %d, %4s, %s %10.5f %s\n", r, label, kind, number, std::string(50, '-').c_str());
    const bool entity = isLine || isCircle;
    // Connections are asked for only when a line or circle record was read; otherwise both labels
    // stay empty.
    const std::string c1 = entity ? Label(GetGeoConnect(ref, 1)) : "";
    const std::string c2 = entity ? Label(GetGeoConnect(ref, 2)) : "";
    std::fprintf(f, "\t\trCon1Ref = %4s, rCon2Ref = %4s\n", c1.c_str(), c2.c_str());
    SpreadMemo memo;
    // A row without an entity, or an entity without a memo, is reported as eCAD, the same as
    // geometry whose memo says so.
    const int32_t born = entity && GetEntityMemo(ref, memo) ? memo.bornStatus : eCAD;
    if (const char* name = NameOf(kBornNames, born)) std::fprintf(f, "\t\teBornStatus = %s\n", name);
    else std::fprintf(f, "\t\teBornStatus = UNKNOWEN\n");
  }
  if (const char* n = NameOf(kTypeNames, rec.rowFeatType)) std::fprintf(f, "\t\t\trow type = %s\n", n);
  else std::fprintf(f, "\t\t\trow type not defined !!!\n");
  if (const char* n = NameOf(kStateNames, rec.rowFeatState)) std::fprintf(f, "\t\t\trow state = %s\n", n);
  else std::fprintf(f, "\t\t\trow state not defined !!!\n");
  if (const char* n = NameOf(kStateNames, rec.rowExitState)) std::fprintf(f, "\t\t\trow exit-state = %s\n", n);
  else std::fprintf(f, "\t\t\trow exit-state not defined !!!\n");
  int32_t fs = featStateNone;
  // Only lines and arcs have a feature state. For other types the call is skipped and the line
  // says not defined, but the table index is printed either way.
  const bool hasFeature = rec.rowFeatType == eSprLine || rec.rowFeatType == eSprCWArc || rec.rowFeatType == eSprCCWArc;
  if (hasFeature) GetRowFeatureState(&fs, rec.rowFeatType, r);
  const int16_t table = SpreadTableIndex(r);
  if (const char* n = hasFeature ? NameOf(kFeatNames, fs) : nullptr)
    std::fprintf(f, "\t\t\tfeature state = %s, table index = %d\n", n, table);
  else std::fprintf(f, "\t\t\tfeature state not defined, table index = %d\n", table);
  if (const char* n = NameOf(kSectNames, rec.sectMode)) std::fprintf(f, "\t\t\tsectMode = %s\n", n);
  else std::fprintf(f, "\t\t\tsectMode  not defined !!!\n");
  // A reference counts as set only if its slot is not negative and it differs from kNoGeoRef.
  if (rec.geoFeatRef.slot >= 0 && rec.geoFeatRef != kNoGeoRef)
    std::fprintf(f, "\t\t\tgeoFeatRef = %4s\n", Label(rec.geoFeatRef).c_str());
  else std::fprintf(f, "\t\t\tgeoFeatRef NOT DEFINED !!!\n");
  if (rec.geoFeatCon2.slot >= 0 && rec.geoFeatCon2 != kNoGeoRef)
    std::fprintf(f, "\t\t\tgeoFeatCon2 = %4s\n", Label(rec.geoFeatCon2).c_str());
  else std::fprintf(f, "\t\t\tgeoFeatCon2 NOT DEFINED !!!\n");
  // A value outside these three prints no line at all, unlike the fields above, which say not
  // defined.
  switch (rec.rowDirty) {
    case eRowClean: std::fprintf(f, "\t\t\tthe row is CLEAN\n"); break;
    case eRowUserDirty: std::fprintf(f, "\t\t\tthe row is USER-DIRTY\n"); break;
    case eRowEditScanDirty: std::fprintf(f, "\t\t\tthe row is EDIT-SCAN-DIRTY\n"); break;
    default: break;
  }
  // Both flags are two-way: a row without the feed flag is reported as rapid, and one without the
  // wall flag as air.
  std::fprintf(f, TestSpreadRowMoveFlag(r, kRowFeedFlag) ? "\t\t\tthe row is in FEED move\n" : "\t\t\tthe row is in RAPID move\n");
  std::fprintf(f, TestSpreadRowMoveFlag(r, kRowWallFlag) ? "\t\t\tthe row is a WALL feature\n" : "\t\t\tthe row is a AIR feature\n");
  std::fprintf(f, "\n");
}

}  // namespace

// With the sheet closed nothing is created, so a dump from an earlier call stays as it was.
void DumpSpreadRows() {
  if (!IsSpreadWalkerOpen()) return;
  FILE* f = CreateDump(kSpreadRowDumpFile);
  if (!f) return;
  const int16_t count = GetSpreadRowCount();
  std::fprintf(f, "\nrowsCount = %d\n\n", count);
  for (int16_t r = 0; r < count; ++r) DumpRow(f, r);
  std::fclose(f);
}

// Returns 0 when the dump was written and closed, -1 when the file could not be created or closed.
int32_t DumpSpreadStore() {
  FILE* f = CreateDump(kSpreadStoreDumpFile);
  if (!f) return -1;
  const std::string rule(75, '=');
  const int16_t count = SWDBcount();
  std::fprintf(f, "\n\t\tSizeof(strcOneItem) = %ld\n", long(sizeof(strcOneItem)));
  std::fprintf(f, "\t\tSizeof(strcSWDBline) = %ld\n\n%s\n\n", long(kSWDBLineSize), rule.c_str());
  std::fprintf(f, "\t\tSizeof(SWDBcount) = %ld\n", long(sizeof(int16_t)));
  std::fprintf(f, "\t\tSWDBcount = %d\n", count);
  // The size is calculated as entries times line size, not measured, and is 0 while no buffer
  // exists.
  std::fprintf(f, "\t\tSizeof(SWDBbuffer) = %ld\n", long(SWDBBufferExists() ? count * kSWDBLineSize : 0));
  std::fprintf(f, "\n%s\n\n", rule.c_str());
  for (int16_t i = 0; i < count; ++i) {
    // The defaults are set anew for each entry, so values from the entry before cannot carry over
    // into this one.
    GeoRef ref = kNoGeoRef;
    int32_t type = 0, state = 0;
    int16_t mode = 0, items = 0;
    SWDBRead(i, &ref, &type, &mode, &state, &items);
    std::fprintf(f, "\t\t\t\tSWDBbuffer's ENTRY = %d\n", i);
    std::fprintf(f, "\t\t\t\t\t\tgeoFeature.iFeatNum = %d\n", ref.slot);
    const char* kinds[] = {"ePoint", "eLine", "eCircle"};
    std::fprintf(f, "\t\t\t\t\t\tgeoFeature.eFeatType = %s\n",
                 ref.type >= 0 && ref.type <= 2 ? kinds[ref.type] : "not defined !!!");
    const char* tn = NameOf(kTypeNames, type);
    std::fprintf(f, "\t\t\t\t\t\trowFeatType = %s\n", tn ? tn : "not defined !!!");
    // A side without a name leaves its line out, whereas type and state print not defined.
    if (const char* sn = NameOf(kSectNames, mode)) std::fprintf(f, "\t\t\t\t\t\tsectMode = %s\n", sn);
    const char* st = NameOf(kStateNames, state);
    std::fprintf(f, "\t\t\t\t\t\trowFeatState = %s\n", st ? st : "not defined !!!");
    std::fprintf(f, "\t\t\t\t\t\tnumOfItems = %d\n", items);
    if (items > 0) std::fprintf(f, "\t\t\t\t\t\tSizeof(itemsBuffer) = %ld\n", long(items) * long(sizeof(strcOneItem)));
    else std::fprintf(f, "\t\t\t\t\t\tSizeof(itemsBuffer) = %s\n", "0");
    for (int16_t k = 0; k < items; ++k) {
      strcOneItem item{};
      // A failed read ends this entry's item list, so fewer items may follow than numOfItems
      // announces; the next entry is still dumped.
      if (SWDBReadItemAt(i, k, &item) != 0) break;
      std::fprintf(f, "\t\t\t\t\t\t\t\titemsBuffer's index = %d\n", k);
      if (const char* fn = NameOf(kFieldNames, item.fieldID - 1)) std::fprintf(f, "\t\t\t\t\t\t\t\t\t\tfieldID = %s\n", fn);
      // The text may fill the whole field, so the last byte of this local copy is set to zero
      // before it is printed with %s.
      item.fieldSTR[sizeof item.fieldSTR - 1] = '\0';
      // The dollar signs mark where the text begins and ends, which makes blank cells and trailing
      // spaces visible.
      std::fprintf(f, "\t\t\t\t\t\t\t\t\t\tfieldSTR = $%s$\n", item.fieldSTR);
    }
    std::fprintf(f, "\n\t\t\t\t%s\n\n", std::string(47, '-').c_str());
  }
  std::fprintf(f, "%s\n", rule.c_str());
  // Buffered text may reach the disk only on closing, so a failed close also counts as a failed
  // dump.
  return std::fclose(f) == 0 ? 0 : -1;
}
