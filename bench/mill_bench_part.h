#pragma once
// A milling part for the benchmarks that replay or post: the open scratch part with the shipped
// 3-axis mill, tool 1 and operation 1, whose stored toolpath is a zig-zag of short lines.
#include "bench/bench_support.h"
#include "document/op_info.h"
#include "document/op_link_queries.h"
#include "document/op_persist.h"
#include "document/operations.h"
#include "geometry/plane_geom.h"
#include "machine/def/mach_def.h"
#include "machine/def/mach_queries.h"
#include "machine/interop/interop_install.h"
#include "machine/workpieces/tg_table.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/part/tool_table.h"

#include <cstring>
#include <string>

namespace bench {

// The operation table and the services a replay reads, then the shipped machine of that file
// name, in the scratch part opened before.
inline void SetUpReplayPart(const char* program, const char* machineFile) {
  if (!LoadOpList()) Fail(program, "loading the operation table");
  InstallOpAccessHooks();
  InstallOpLinkQueries();
  SetPartUnits(true);
  InstallMachineTableServices();
  QVTools::RegisterToolKinds();
  InstallToolTableServices();
  InstallInterOpMachineServices();

  CMachDef def;
  const std::string machine = std::string(KV_MACHINES_DIR) + "/" + machineFile;
  if (!def.read_from_file(machine.c_str())) Fail(program, "reading the machine");
  SetCurrentMachineDef(def);
}

// The services, the machine, tool 1 and operation 1 (a mill contour record with this spindle
// speed and feed, no toolpath yet) in the scratch part opened before.
inline void SetUpMillPart(const char* program, double rpm, double feed) {
  SetUpReplayPart(program, "mill_3axis.mtk");
  if (QVTools::CreateMarskTool(1, QVTools::ToolType(1), "", nullptr) != 0) Fail(program, "making the tool");
  QVTools::GetTool(1)->SetTG(1);
  QVTools::GetTool(1)->SetTGPos(1);
  SetToolStatus(1, 2);

  trOpInfo info;
  std::memset(info.bytes, 0, sizeof info.bytes);
  info.setMachineType(0);
  info.setKind(1);
  if (rpm > 0) info.set(OpInfoCommon::kSpindleSpeed, rpm);
  info.set(OpInfoCut::kEntryFeed, feed);
  info.set(OpInfoCut::kFeed, feed);
  if (!NewOp(1)) Fail(program, "making the operation");
  SetOpStatus(1, 2);
  SetOpInfo(1, info);
  SetOpTool(1, 1);
}

// Operation 1's stored toolpath: `count` features, a zig-zag of short lines over a 100 x 100
// field at Z -0.1; with a plunge, the first feature is a rapid down to the field's corner.
inline void WriteZigZagPath(const char* program, int32_t count, bool plunge) {
  CPath p;
  if (!p.open_ex(0, int16_t(OpSlotPathIndex(0, GetOpDataIndex(1))), false, 1, 0))
    Fail(program, "opening the toolpath");
  CFeature f;
  int32_t i = 0;
  if (plunge) {
    f.set_type(kFeatRapid);
    f.set_start(TPt3d{0, 0, 1});
    f.set_end(TPt3d{0, 0, -0.1});
    p.append(f);
    ++i;
  }
  f.set_type(kFeatLine);
  for (; i < count; ++i) {
    const double x = (i % 1000) * 0.1, y = (i / 1000) * 0.1;
    f.set_start(TPt3d{x, y, -0.1});
    f.set_end(TPt3d{x + 0.1, y + ((i % 1000) == 999 ? 0.1 : 0.0), -0.1});
    p.append(f);
  }
  p.close();
}

}  // namespace bench
