/*
 * Moves process defaults between the records of the defaults file and a process information
 * record. A table gives each section's size and place; LoadProcessDefaultsSection fetches a
 * record, has missing ones built, and keeps its handle in a slot. SaveProcessDefaults and
 * LoadProcessDefaults both go through it, then copy either the whole record or a byte range and
 * apply the rules of each kind. Numbers 22 to 24 must be mapped by StoredProcessSection before the
 * table is searched. Loading a section can build others and move memory, so pointers into a handle
 * are taken again after such a call.
 */
#include "document/defaults/process_sections.h"

#include "document/defaults/factory_process_defaults.h"
#include "document/defaults/lathe_clearance_table.h"
#include "document/op_info.h"
#include "document/partio/defaults_store.h"
#include "document/process_class.h"
#include "document/processes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/log.h"
#include "services/res_access.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// ProcessSectionLayout::whole() compares count with the literal 3827, so kOpInfoSize has to stay
// equal to it; otherwise the whole records would be handled as byte ranges.
constexpr int32_t kWhole = kOpInfoSize;
// Sections 22 to 24: the entry moves kept at info 3184 onward.
constexpr int32_t kSecondEntryAt = 3184;
constexpr int32_t kWallsAt = 3238;
constexpr int32_t kWallsSize = 88;
constexpr int32_t kPatternAt = 3336;

// Sections are fetched by number, not by name, so 5 and 35 are separate records although their
// names match. Where count is below size, as in 31 to 34, a save replaces only the first 34 bytes
// and leaves the last 10 of the stored record as they were.
const ProcessSectionLayout kLayouts[] = {
    {0, "CAM Drill.Eng", "CAM Drill.Met", kWhole, 0, kWhole},
    {1, "CAM ContPock.Eng", "CAM ContPock.Met", kWhole, 0, kWhole},
    {2, "CAM PocketOnly.Eng", "CAM PocketOnly.Met", kWhole, 0, kWhole},
    {3, "CAM ThrdMillOnly.Eng", "CAM ThrdMillOnly.Met", kWhole, 0, kWhole},
    {4, "CAM Plunge.Eng", "CAM Plunge.Met", 24, 3708, 24},
    {5, "CAM Ramp.Eng", "CAM Ramp.Met", 44, 3708, 44},
    {6, "CAM Helix.Eng", "CAM Helix.Met", 60, 3708, 60},
    {7, "CAM Lathe Contour.Eng", "CAM Lathe Contour.Met", kWhole, 0, kWhole},
    {8, "CAM Lathe Rough.Eng", "CAM Lathe Rough.Met", kWhole, 0, kWhole},
    {9, "CAM Lathe Thread.Eng", "CAM Lathe Thread.Met", kWhole, 0, kWhole},
    {10, "CAM Lathe Drill.Eng", "CAM Lathe Drill.Met", kWhole, 0, kWhole},
    {11, "CAM Lathe Turn.Eng", "CAM Lathe Turn.Met", 27, 767, 27},
    {12, "CAM Lathe Plunge.Eng", "CAM Lathe Plunge.Met", 51, 767, 51},
    {13, "CAM Lathe Pattern Shift.Eng", "CAM Lathe Pattern Shift.Met", 44, 767, 44},
    {15, "CAM Walls.Eng", "CAM Walls.Met", kWallsSize, kWallsAt, kWallsSize},
    {16, "CAM cntr Walls.Eng", "CAM cntr. Walls.Met", kWallsSize, kWallsAt, kWallsSize},
    {17, "CAM Surface Process.Eng", "CAM Surface Process.Met", kWhole, 0, kWhole},
    {18, "CAM Surface Lace.Eng", "CAM Surface Lace.Met", 44, kPatternAt, 44},
    {19, "CAM Surface 2CurveFlow.Eng", "CAM Surface 2CurveFlow.Met", 5, kPatternAt, 5},
    {20, "CAM Surface Flow.Eng", "CAM Surface Flow.Met", 18, kPatternAt, 18},
    {21, "CAM Surface Intersection.Eng", "CAM Surface Intersection.Met", 34, kPatternAt, 34},
    {25, "CAM Periphery Ramp.Eng", "CAM Periphery Ramp.Met", 16, 3708, 16},
    {26, "CAM Lathe Utility Eng", "CAM Lathe Utility.Met", kWhole, 0, kWhole},
    {27, "CAM Advanced Arc Entry.Eng", "CAM Advanced Arc Entry.Met", 44, 3592, 44},
    {28, "CAM Advanced Line Entry.Eng", "CAM Advanced Line Entry.Met", 44, 3592, 44},
    {29, "CAM Advanced Arc Exit.Eng", "CAM Advanced Arc Exit.Met", 44, 3664, 44},
    {30, "CAM Advanced Line Exit.Eng", "CAM Advanced Line Exit.Met", 44, 3664, 44},
    // The lathe entries and exits: record +0 to +33 are info 587 to 620 (659 to 692), the same
    // fields in the same order; +34 to +43 have no place in a lathe record.
    {31, "CAM Advanced Arc Entry.Eng", "CAM Advanced Arc Entry.Met", 44, 587, 34},
    {32, "CAM Advanced Line Entry.Eng", "CAM Advanced Line Entry.Met", 44, 587, 34},
    {33, "CAM Advanced Arc Exit.Eng", "CAM Advanced Arc Exit.Met", 44, 659, 34},
    {34, "CAM Advanced Line Exit.Eng", "CAM Advanced Line Exit.Met", 44, 659, 34},
    {35, "CAM Ramp.Eng", "CAM Ramp.Met", 44, 3708, 44},
    {36, "CAM Helix.Eng", "CAM Helix.Met", 60, 3708, 60},
    {37, "CAM Lathe Offset Rough.Eng", "CAM Lathe Offset Rough.Met", 8, 767, 8},
};

ProcessDefaultsHooks gHooks;
std::array<Handle, kProcessDefaultsSlots> gSlots{};

bool DefaultsFileOpen() { return refnums.defaultRefNum > 0; }
ResType SectionType() { return DefaultsResType(FourCC("EngC"), FourCC("MetC")); }

// Many fields sit at odd offsets such as 113 or 425, so they are copied with memcpy rather than
// read through a cast pointer, which could be misaligned.
int32_t GetI32(const uint8_t* p, int32_t at) {
  int32_t v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
void PutI32(uint8_t* p, int32_t at, int32_t v) { std::memcpy(p + at, &v, sizeof v); }
void PutR(uint8_t* p, int32_t at, double v) { std::memcpy(p + at, &v, sizeof v); }

uint8_t* Bytes(Handle h) { return reinterpret_cast<uint8_t*>(*h); }

// The stored record of a section when it has the section's size; null otherwise.
Handle FetchSection(const ProcessSectionLayout& layout) {
  Handle h = nullptr;
  // Missing, empty and wrongly sized records all give null, which is what makes the caller start
  // the factory build.
  if (GetResFromFile(refnums.defaultRefNum, SectionType(), layout.section, true, &h) != noErr || !h ||
      !*h)
    return nullptr;
  if (GetHandleSize(h) != layout.size) return nullptr;
  return h;
}

bool IsLatheRecordSection(int16_t s) { return (s >= 7 && s <= 10) || s == 26; }

// The turning values of section 11 that the lathe contour and rough records keep: its bytes
// 18 to 26 are info 785 to 793, its bytes 0 to 7 and 17 info 767 to 774 and 784.
void CopyTurnValues(Handle into, bool withRoughValues) {
  // Section 11 starts at info 767, which gives the offsets below: its byte 17 belongs at 767 + 17
  // = 784 and its byte 18 at 785. If it cannot be loaded, the record keeps the values it already
  // has.
  Handle turn = LoadProcessDefaultsSection(11);
  if (!turn) return;
  // Read after the load: building missing sections may have moved memory.
  uint8_t* rec = Bytes(into);
  const uint8_t* t = Bytes(turn);
  if (withRoughValues) {
    std::memcpy(rec + 767, t + 0, 8);
    rec[784] = t[17];
  }
  std::memcpy(rec + 785, t + 18, 8);
  rec[793] = t[26];
}

// Clears the fields that must not carry over from one process into the defaults. It has to run
// after the whole record has been copied in, or the copy would bring them back.
void ClearStoredMarks(uint8_t* rec) {
  rec[13] = 0;
  rec[117] = 0;
  PutI32(rec, 373, 0);
}

}  // namespace

const ProcessSectionLayout* FindProcessSectionLayout(int16_t section) {
  for (const ProcessSectionLayout& l : kLayouts)
    if (l.section == section) return &l;
  return nullptr;
}

// Subtracting 18 turns 22, 23 and 24 into 4, 5 and 6; other numbers, even invalid ones, come back
// unchanged, so callers still check the range.
int16_t StoredProcessSection(int16_t section) {
  return section >= 22 && section <= 24 ? int16_t(section - 18) : section;
}

void SetProcessDefaultsHooks(const ProcessDefaultsHooks& hooks) { gHooks = hooks; }
const ProcessDefaultsHooks& GetProcessDefaultsHooks() { return gHooks; }

Handle ProcessDefaultsSlot(int16_t section) {
  const int16_t s = StoredProcessSection(section);
  return s >= 0 && s < kProcessDefaultsSlots ? gSlots[size_t(s)] : nullptr;
}

Handle LoadProcessDefaultsSection(int16_t section) {
  const int16_t s = StoredProcessSection(section);
  const ProcessSectionLayout* layout = FindProcessSectionLayout(s);
  if (!layout || !DefaultsFileOpen()) return nullptr;
  // A failed fetch is retried once after the factory build. If the record is still unusable the
  // answer is null and the slot keeps its former handle.
  Handle h = FetchSection(*layout);
  if (!h) {
    BuildFactoryProcessDefaults();
    h = FetchSection(*layout);
    if (!h) return nullptr;
  }
  // The slot holds on to this handle, so the record must not be purged from memory.
  HNoPurge(h);
  gSlots[size_t(s)] = h;
  // Loads the wall sections along with the kinds that use them. The nested calls go no deeper,
  // because 15 and 16 load nothing further.
  if (s == 1) {
    LoadProcessDefaultsSection(15);
    Handle walls = LoadProcessDefaultsSection(16);
    if (walls && GetProcessListClass() == 2) Bytes(walls)[81] = 1;
  } else if (s == 2) {
    LoadProcessDefaultsSection(15);
  }
  // Fits the record in memory to the machine without marking it as changed. Without capability
  // 1304, a 4 at 113 becomes 3 while 0 to 3 stay as they are. An absent hook counts as no
  // capability.
  if (IsLatheRecordSection(s)) {
    const auto capable = [](int32_t byte) {
      return gHooks.machineCapability && gHooks.machineCapability(byte);
    };
    uint8_t* rec = Bytes(h);
    if (!capable(1303)) PutI32(rec, 422, 0);
    if (!capable(1304) && GetI32(rec, 113) == 4) PutI32(rec, 113, 3);
  }
  return h;
}

int32_t SaveProcessDefaults(const trOpInfo& info, int16_t section) {
  if (section < 0 || section >= kProcessDefaultsSlots) return 0;
  // Section 14 has no layout and would be refused below, so it is passed on before the lookup.
  if (section == kLatheClearanceSection) return SaveLatheClearanceDefaults(info);
  const int16_t s = StoredProcessSection(section);
  // The lathe utility section keeps its factory values.
  if (s == 26) return 0;
  const ProcessSectionLayout* layout = FindProcessSectionLayout(s);
  if (!layout) return 0;
  // Loading first gives a record of the right size to overwrite, so the copies below cannot run
  // past its end.
  Handle h = LoadProcessDefaultsSection(s);
  if (!h) return 0;
  // The number was 22, 23 or 24: the bytes come from the second entry position at 3184 instead of
  // the layout's own place, and go into the same stored record as 4, 5 or 6.
  if (s != section) {
    std::memcpy(Bytes(h), info.bytes + kSecondEntryAt, size_t(layout->size));
  } else if (layout->whole()) {
    std::memcpy(Bytes(h), info.bytes, kOpInfoSize);
    // Runs after the whole copy so that section 11's values replace those of the process. A rough
    // record takes them only when its I32 at 483 is not 0, and that field is then stored as 0.
    if (s == 7) {
      CopyTurnValues(h, false);
    } else if (s == 8 && GetI32(Bytes(h), 483) != 0) {
      PutI32(Bytes(h), 483, 0);
      CopyTurnValues(h, true);
    }
    ClearStoredMarks(Bytes(h));
  } else {
    std::memcpy(Bytes(h), info.bytes + layout->infoAt, size_t(layout->count));
  }
  // The mark uses the stored number, so saving 23 marks section 5.
  MarkProcessDefaultsChanged(s, h);
  if (s == 15) {
    // The walls of contours follow the walls.
    if (Handle contours = LoadProcessDefaultsSection(16)) {
      std::memcpy(Bytes(contours), info.bytes + kWallsAt, kWallsSize);
      MarkProcessDefaultsChanged(16, contours);
    }
  }
  return 1;
}

int32_t LoadProcessDefaults(trOpInfo& info, int16_t section) {
  const int16_t s = StoredProcessSection(section);
  const ProcessSectionLayout* layout = FindProcessSectionLayout(s);
  if (!layout) return -1;
  if (!DefaultsFileOpen()) {
    KvLogInfo("Process defaults: section %d cannot be read without a defaults file; the record "
              "keeps its values",
              int(section));
    return -1;
  }
  Handle h = LoadProcessDefaultsSection(s);
  if (!h) {
    KvLogInfo("Process defaults: section %d could not be read or built; the record keeps its values",
              int(section));
    return -1;
  }
  // The counterpart of the save: 22 to 24 fill the bytes from 3184 on and need none of the fix-ups
  // below.
  if (s != section) {
    std::memcpy(info.bytes + kSecondEntryAt, Bytes(h), size_t(layout->size));
    return 0;
  }
  if (!layout->whole()) {
    std::memcpy(info.bytes + layout->infoAt, Bytes(h), size_t(layout->count));
    if (s == 12) {
      // The plunge angle follows the tool of the current process.
      double angle = 0;
      const int32_t tool = GetProcessTool(GetCurrentProcess());
      // Has to follow the copy above, which has just written the stored angle over the same bytes.
      // Without the hook, or with an angle that is not finite, the stored one stands.
      if (gHooks.toolAngleInWorkpiece && gHooks.toolAngleInWorkpiece(tool, &angle) &&
          std::isfinite(angle)) {
        // Brings the angle into the range above -180 up to 180: 270 becomes -90, and -200 becomes
        // 160.
        angle = std::fmod(angle, 360.0);
        if (angle < 0) angle += 360.0;
        if (angle > 180.0) angle -= 360.0;
        PutR(info.bytes, 774, angle);
      }
    }
    return 0;
  }
  std::memcpy(info.bytes, Bytes(h), kOpInfoSize);
  info.bytes[13] = 0;
  // If the wall section cannot be loaded, the walls that came with the whole record remain.
  const auto copyWalls = [&info](int16_t from) {
    if (Handle w = LoadProcessDefaultsSection(from))
      std::memcpy(info.bytes + kWallsAt, Bytes(w), kWallsSize);
  };
  const auto entryFourToOne = [&info] {
    if (GetI32(info.bytes, 545) == 4) PutI32(info.bytes, 545, 1);
  };
  switch (s) {
    case 1: {
      PutI32(info.bytes, 3208, 1);
      entryFourToOne();
      // List class 1 takes the contour walls (16) and class 2 the plain walls (15); any other
      // class keeps the walls stored in section 1 itself.
      const int16_t cls = GetProcessListClass();
      if (cls == 1) copyWalls(16);
      else if (cls == 2) copyWalls(15);
      break;
    }
    case 2:
      PutI32(info.bytes, 3208, 1);
      copyWalls(15);
      entryFourToOne();
      break;
    case 8:
      info.bytes[711] = 0;
      info.bytes[712] = 0;
      break;
    case 9: PutI32(info.bytes, 437, 18); break;
    case kSurfaceProcessSection: {
      // The pattern's own block: lace, two-curve flow, intersection, flow.
      static const int16_t kPatterns[4] = {18, 19, 21, 20};
      const int32_t pattern = GetI32(info.bytes, 425);
      if (pattern >= 0 && pattern < 4) {
        const ProcessSectionLayout* p = FindProcessSectionLayout(kPatterns[pattern]);
        if (Handle ph = LoadProcessDefaultsSection(p->section))
          std::memcpy(info.bytes + p->infoAt, Bytes(ph), size_t(p->count));
      }
      entryFourToOne();
      break;
    }
    default: break;
  }
  return 0;
}
