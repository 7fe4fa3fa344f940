#pragma once
// Body files: the modeller's own container of bodies (solids/bi/FORMAT.md) brought into the
// part as solids, named, placed in the part's import CS, optionally united by groups and
// selected.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

// Names block of a body file: NUL-terminated texts read in triples (name, comment, count as
// decimal text). Triple g names the next `count` bodies of the file, in file order. False when
// the block holds no triple g.
bool ReadImportGroup(Handle names, int32_t group, std::string& name, std::string& comment,
                     int32_t& count);

// Unites solids[first..last] one after the other; on success the operands go dormant, the
// result is named and commented and put into *out: 0. -1 when a union fails (a union made
// before the failure stays, nothing is deleted).
int32_t UniteImportGroup(const std::vector<int32_t>& solids, size_t first, size_t last,
                         const char* name, const char* comment, int32_t* out);

// Adds every body of the file as a solid (file kind 0: our body file). A file that is not one
// of ours, and the other file kinds, tell the user that the format is not available here and
// change nothing. Always true; added (when given) gets how many solids the file gave, so that
// the clean-up after it never touches a selection the import did not make. A refused import
// leaves the modeller's error state set (BiError): kBiErrNotAvailable for the other kinds,
// kBiErrDatabaseForeign for a file not of ours, kBiErrBadArgument for no path or a file that
// cannot be read, else the modeller's own number.
bool ImportBodyFile(const char* path, int32_t fileKind, Handle names, int32_t* added = nullptr);

// Where imported bodies go: read in the base CS of work piece 1, placed in the import CS.
struct ImportBodyPlacement {
  int16_t base = 0, target = 0;
  trMatrix move;       // base to target
  bool moves = false;  // move is not the identity
};
ImportBodyPlacement GetImportBodyPlacement();
// A body read from a file (in the base CS) as a new solid of that name, placed: its index, 0
// when no solid could be made (the body is then destroyed). fileImport: recorded as an import
// with a names block (else as a plain import).
int32_t AddImportedBody(CBiId body, const char* name, const ImportBodyPlacement& placement,
                        bool fileImport);

// The name an imported body's solid gets when nothing names it (string 12 of list 41).
std::string DefaultImportedBodyName();

// The part's import CS: the CS like the base CS of work piece 1 (its lathe base CS on a lathe
// work piece), else the first CS that may not be modified.
int16_t ImportBodyTargetCS();
// Tells the user once that a format cannot be read on this system (the script error file
// while a script runs).
void ReportFormatNotAvailable(const char* format);
