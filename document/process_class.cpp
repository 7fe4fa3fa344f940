#include "document/process_class.h"

#include "document/op_queries.h"
#include "document/op_services.h"
#include "document/processes.h"
#include "geometry/plane_geom.h"
#include "services/run_mode.h"

#include <cmath>

namespace {
bool (*gPaletteShown)() = nullptr;
bool ProcessPaletteShown() { return !gPaletteShown || gPaletteShown(); }
}  // namespace

void SetProcessPaletteShownQuery(bool (*query)()) { gPaletteShown = query; }

int16_t ClassifyProcessInfos(const std::vector<trOpInfo>& infos) {
  enum Cat { kLRough, kLContour, kLDrill, kLThread, kSurface, kSlicePocket, kContour,
             kSliceGeoPocket, kPlainPocket, kDrill, kLUtility, kCats };
  static const int16_t kClassOf[kCats] = {7, 6, 9, 8, 10, 2, 1, 4, 3, 0, 11};
  bool present[kCats] = {};
  for (const trOpInfo& info : infos) {
    const int32_t k = info.kind();
    if (info.machineType() == 1) {
      static const Cat kLathe[] = {kLContour, kLRough, kLThread, kLDrill, kLUtility};
      if (k >= 0 && k <= 4) present[kLathe[k]] = true;
      continue;
    }
    switch (k) {
      case 0:
      case 3: present[kDrill] = true; break;
      case 1: present[kContour] = true; break;
      case 2: {
        const int32_t style = info.get(OpInfoCut::kPocketType);
        if (style == 1 || style == 3)
          present[kSlicePocket] = true;
        else if (info.get(OpInfoField<uint8_t>{3206}) != 0)
          present[kSliceGeoPocket] = true;
        else
          present[kPlainPocket] = true;
        break;
      }
      case 4: present[kSurface] = true; break;
      default: break;
    }
  }
  for (int c = 0; c < kCats; ++c)
    if (present[c]) return kClassOf[c];
  return 12;
}

int16_t GetProcessListClass() {
  if (!qvi_GetSilent() && !ProcessPaletteShown()) return 12;
  const int16_t cached = GetProcessListClassCache();
  if (cached >= 0) return cached;
  std::vector<trOpInfo> infos;
  for (int16_t n = 1; n <= kMaxProcesses; ++n) {
    if (GetProcessStatus(n) != 2) continue;
    trOpInfo info;
    GetProcessOpInfo(&info, n);
    infos.push_back(info);
  }
  const int16_t cls = ClassifyProcessInfos(infos);
  SetProcessListClassCache(cls);
  return cls;
}

bool IsInfoStdMillDrill(const trOpInfo& info) {
  return IsDrillInfo(info) && !IsSpecialDrillCycle(info.get(OpInfoDrill::kCycle));
}

bool IsInfoDrillLike(const trOpInfo& info) {
  return (info.machineType() == 1 && info.kind() == 3) || IsInfoStdMillDrill(info);
}

bool IsInfoHelixBore(const trOpInfo& info) {
  return IsDrillInfo(info) && info.get(OpInfoDrill::kCycle) == 15;
}

bool IsInfoBallSurface(const trOpInfo& info, int32_t tool) {
  if (!IsSurfaceInfo(info) || info.get(OpInfoSurface::kBallOptionGate) != 0) return false;
  return tool <= 0 || std::fabs(GetMTlRad(tool) - GetMTlCornerRad(tool)) <= xAccuracy;
}
