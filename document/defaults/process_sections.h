#pragma once
// The process defaults sections: the values a new process of each kind starts from. Each of the
// 38 numbered sections is a record of the defaults file ('EngC' in inch parts, 'MetC' in metric
// parts, id = section number) that holds either a whole information record of one process kind
// or a byte range of one (an entry move, walls, a surfacing pattern, a lathe sub-dialog).
// Section 14 is not kept there: it is the part's lathe clearance table (lathe_clearance_table.h).
// Sections 22 to 24 are other names of 4 to 6 whose bytes sit at info 3184 in the record.
#include "platform/types.h"

#include <cstdint>

struct trOpInfo;

constexpr int16_t kSurfaceProcessSection = 17;
constexpr int16_t kLatheClearanceSection = 14;

// One section's record: its names, its size and where its bytes sit in the information record.
// count bytes from record offset 0 correspond to info bytes infoAt on; a whole record has
// infoAt 0 and count 3827. Record bytes past count (the lathe advanced entries and exits) are
// kept in the section only.
struct ProcessSectionLayout {
  int16_t section;
  const char* inchName;
  const char* metricName;
  int32_t size;
  int32_t infoAt;
  int32_t count;
  bool whole() const { return count == 3827; }
};
// The layout of a stored section (0 to 37 except 14 and 22 to 24), null otherwise.
const ProcessSectionLayout* FindProcessSectionLayout(int16_t section);
// The section a number is kept in: 22, 23 and 24 are kept in 4, 5 and 6.
int16_t StoredProcessSection(int16_t section);

// What the sections need of the layers above. Empty entries: the machine offers neither
// capability (so a lathe record loses its negative-side turning and its fourth cut side), the
// tool angle is not known (a loaded lathe plunge keeps its stored angle), no lathe contour
// dialog module shows a clearance page, and work piece 1 has neither stock nor offset.
struct ProcessDefaultsHooks {
  // Byte 1303 (negative-side turning) or 1304 (the fourth cut side) of the machine definition.
  bool (*machineCapability)(int32_t byte) = nullptr;
  // The angle of a tool, in degrees, in the work piece of the current operation CS; false when
  // it cannot be computed.
  bool (*toolAngleInWorkpiece)(int32_t tool, double* degrees) = nullptr;
  // The lathe contour dialog module shows its clearance page for the process.
  bool (*clearancePageShown)(int16_t process) = nullptr;
  // Work piece 1: its part offset along an axis (0 X, 2 Z) and its stock box.
  double (*partOffset)(int32_t axis) = nullptr;
  bool (*stockBox)(double* minX, double* minZ, double* maxZ) = nullptr;
};
void SetProcessDefaultsHooks(const ProcessDefaultsHooks& hooks);
const ProcessDefaultsHooks& GetProcessDefaultsHooks();

// Makes the section's record current and answers its handle (null without a defaults file).
// A record that is missing, or whose size is not the section's, starts the factory build of
// the unit system in force, which replaces it and every other such record and keeps the rest.
// Section 1 also loads 15 and 16 (and for a process list of class 2 sets byte 81 of 16), 2
// loads 15. The lathe records (7, 8, 9, 10, 26) are then fitted to the machine: the I32 at 422
// cleared without capability 1303, an I32 at 113 of 4 made 3 without capability 1304.
Handle LoadProcessDefaultsSection(int16_t section);
// The handle the section's slot holds since its last load (null before). Valid while the
// defaults file stays open; every load fetches the record again.
Handle ProcessDefaultsSlot(int16_t section);

// Stores the section's part of the record and gives the section the deferred mark. Whole
// records are stored with byte 13, byte 117 and the I32 at 373 cleared; the lathe contour
// (7) and rough (8) records keep the turning values of section 11; saving the walls (15) saves
// the walls of contours (16) too; section 14 writes the part's clearance table; section 26 is
// not stored. Answers 1 when something was stored, 0 otherwise (numbers outside the table).
int32_t SaveProcessDefaults(const trOpInfo& info, int16_t section);
// Fills the record from its section, with the fix-ups of each kind (walls for contours and
// pockets, the surfacing pattern's sub-block, the lathe plunge's tool angle). 0 when loaded;
// -1 for numbers outside the table, 14, or without a defaults file (the record is unchanged
// and the log says so).
int32_t LoadProcessDefaults(trOpInfo& info, int16_t section);
