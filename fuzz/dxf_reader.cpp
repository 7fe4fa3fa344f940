// The DXF reader on arbitrary bytes of known length: it must never crash, hang or read past the
// bytes it is given (the buffer is exactly their size), whatever sections, blocks, INSERTs or
// cut entities they hold. The filter keeps nothing, so no part is needed behind the sink.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "exchange/dxf/dxf_reader.h"
#include "services/run_mode.h"
#include "solids/exchange/import_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qvi_SetSilent(1);
  ImportFilter f;
  f.ImportPoints = f.ImportLines = f.ImportArcs = f.ImportConics = f.ImportCurves = 0;
  f.ImportSolids = 0;
  f.LayersToWorkgroups = 0;
  f.WorkgroupPerCS = 0;
  f.UseBaseCS = 1;
  f.FoldWorkgroupFrames = 0;
  f.WriteErrorLog = 0;
  ImportPlacementFilter() = f;
  SetHonourHeaderUnits(1);
  std::unique_ptr<char[]> exact(new char[size ? size : 1]);
  if (size) std::memcpy(exact.get(), data, size);
  DxfReadBytes(exact.get(), size, nullptr);
  return 0;
}
