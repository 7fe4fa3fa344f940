#pragma once
// A scratch part for the benchmarks that machine wireframe geometry: a language file with the
// texts the workgroups and coordinate systems ask for, the part with its path tables, a "Top"
// coordinate system current for geometry and operations, the operation table and the process
// list.
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "document/processes.h"
#include "geometry/coord_systems.h"
#include "geometry/geo_services.h"
#include "geometry/workgroups.h"
#include "platform/memory.h"
#include "platform/resource_records.h"
#include "services/text_files.h"

namespace bench {

// A 'STR#' list of the texts.
inline Handle StrList(const std::vector<std::string>& items) {
  const std::vector<uint8_t> data = EncodeStrList(items);
  Handle h = NewHandle(Size(data.size()));
  std::memcpy(*h, data.data(), data.size());
  return h;
}

// Opens the part in dir and answers the coordinate system made current.
inline int16_t OpenWireframePart(const std::string& dir, const char* program) {
  SetGeoServiceHooks(GeoServiceHooks{});
  const std::string lang = dir + "/strings.LOC";
  createresfile(lang.c_str());
  refnums.lumStrRefNum = openresfile(lang.c_str(), fsRdWrPerm);
  if (refnums.lumStrRefNum <= 0) Fail(program, "opening the language file");
  addresource(StrList({"Workgroup"}), FourCC("STR#"), 15, "");
  std::vector<std::string> s14(32);
  s14[0] = " Plane";
  s14[1] = "New CS";
  s14[31] = "CS ";
  addresource(StrList(s14), FourCC("STR#"), 14, "");
  gTextFileRefs = TextFileRefs{};
  OpenScratchPart(dir + "/bench.kvx", program);
  if (!LoadWorkgroupTable()) Fail(program, "loading the workgroups");
  LoadCSList();
  trMatrix identity;
  const int16_t cs = NewCSFromMatrix(identity, 1, "Top");
  if (cs <= 0) Fail(program, "making a coordinate system");
  SetCurCS(cs, false);
  SetCurOpCS(uint16_t(cs));
  if (!LoadOpList()) Fail(program, "loading the operation table");
  InitProcessList();
  InstallOpAccessHooks();
  return cs;
}

// Process 1, valid, with tool 3 and the record, as the only process of the part.
inline void MakeOnlyProcess(const trOpInfo& info) {
  for (int16_t p = 1; p <= kMaxProcesses; ++p)
    if (GetProcessStatus(p) != 0) DeleteProcess(p);
  NewProcessSlot(1);
  SetProcessStatus(1, 2);
  SetProcessTool(1, 3);
  SetProcessOpInfo(1, info);
}

}  // namespace bench
