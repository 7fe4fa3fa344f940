#pragma once
// Tool list files (".tlst") and the tool clipboard: a part document written with only the
// chosen tools in its tool table, carrying each tool's holder record, saved attributes and
// holder solid beside its tool object.
#include <cstdint>
#include <vector>

// The tool records of a tool file, into the open part's resource file that the document writer
// then copies: the tool table as 'tcel' 0 "tool cell list" (with selectedOnly every tool not
// selected in the tool list has status 0, cells kept), then for each written tool its 'tlat',
// 'stab' and 'hsol' (records of numbers not written are taken out), then the tool objects and
// the stored-path tables. The part's own table is unchanged. True.
bool WriteToolsToFile(int16_t file, bool selectedOnly);
// After the write: the file's tool table is the part's whole table again and its holder solid
// bodies go (the open part does not keep them).
void RestoreToolFileRecords(int16_t file);

// The tool table as 'tcel' stores it: 16-bit little-endian entries by tool number; with
// selectedOnly the entries of tools not selected carry status 0.
std::vector<uint8_t> ToolTableBytes(bool selectedOnly);
