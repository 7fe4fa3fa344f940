// A stand-in for the surfacing engine module, built only for the tests: it answers the cut calls
// from the table a test loads, records every call, and hangs module data of its own on the
// tessellations it offsets. Built in three forms: whole; without "VS_get_cuts"
// (KV_STANDIN_WITHOUT_GET_CUTS); and with the cut calls alone (KV_STANDIN_CUTS_ONLY: no side check,
// offsets, frees, version, files or debug entries).
#define KV_TOOLPATH_CORE_MODULE
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "toolpaths/tests/surfacepasses/module/standin_control.h"

namespace {

StandInControl gControl;

// The module's record on a tessellation: the host reads the head, the rest is ours.
struct StandInModuleData {
  // Must stay the first member, because the host reads the entry's payload as an
  // SBiEntryModuleData while DataOf casts the same pointer to the whole record.
  SBiEntryModuleData head;
  bool tubesFreed;
};

// The number of doubles that may be read from r.spacings. Five planes give 4, or 1 with constant
// spacing; a single plane or a null array gives 0.
int32_t SpacingCount(const VSCutRequest& r) {
  if (r.planeCount <= 1 || !r.spacings) return 0;
  return r.constantSpacing ? 1 : r.planeCount - 1;
}

// The request copied here still points at the caller's spacings, so the values are copied apart
// and stay readable after the call has returned.
void Record(const char* entry, const VSCutRequest* request, SBiTesselEntry* tessel) {
  StandInCall c;
  c.entry = entry;
  if (request) {
    c.request = *request;
    c.spacings.assign(request->spacings, request->spacings + SpacingCount(*request));
  }
  c.tessel = tessel;
  gControl.calls.push_back(std::move(c));
}

// Cuts are given in the plane's own frame: u runs from P along d, the normal turned a quarter turn
// to the left, so a normal of (0, 1) has u growing towards -X. A plane without an entry in the
// table gets no cuts.
std::vector<VSCut> Answer(const VSCutRequest& r, int32_t plane) {
  if (plane < 0 || size_t(plane) >= gControl.planes.size()) return {};
  const StandInPlane& p = gControl.planes[size_t(plane)];
  if (!p.sphere && !p.flat) return p.cuts;
  // Plane j lies beyond the first by its spacing.
  double offset = 0;
  // Listed spacings are distances from the first plane, not gaps to be summed: with {0.1, 0.25}
  // plane 2 lies at 0.25. A constant spacing of 0.1 puts plane 3 at 0.3.
  if (plane > 0 && r.spacings) offset = r.constantSpacing ? plane * r.spacings[0] : r.spacings[plane - 1];
  const double* n = r.planeNormal;
  const double P[3] = {r.planePoint[0] + offset * n[0], r.planePoint[1] + offset * n[1], 0};
  const double d[2] = {-n[1], n[0]};
  if (p.flat) {
    // Narrows the line to the span of u inside the rectangle, one axis at a time. For rect {0, 0,
    // 4, 2}, normal (0, 1) and P (1, 1), d is (-1, 0): X gives 1 and -3, swapped to -3..1, and Y
    // leaves that span as it is.
    double lo = -1e300, hi = 1e300;
    for (int axis = 0; axis < 2; ++axis) {
      const double mn = p.rect[axis], mx = p.rect[axis + 2];
      // A line parallel to this axis's bounds would divide by nearly zero; it is either between
      // them all along or outside them all along.
      if (std::fabs(d[axis]) < 1e-12) {
        if (P[axis] < mn || P[axis] > mx) return {};
        continue;
      }
      double a = (mn - P[axis]) / d[axis], b = (mx - P[axis]) / d[axis];
      if (a > b) std::swap(a, b);
      lo = std::fmax(lo, a), hi = std::fmin(hi, b);
    }
    // A line that misses the rectangle or only touches a corner leaves no span of positive length.
    if (!(lo < hi) || p.chords < 1) return {};
    std::vector<VSCut> out;
    const double z = p.height + r.cornerRadius;
    for (int32_t k = 0; k < p.chords; ++k) {
      VSCut c{};
      c.attr = 256;
      c.u0 = lo + (hi - lo) * k / p.chords, c.u1 = lo + (hi - lo) * (k + 1) / p.chords;
      c.z0 = c.z1 = z;
      c.n0[1] = c.n1[1] = 1;
      out.push_back(c);
    }
    return out;
  }
  // The ball's centre keeps a distance g from the sphere's centre, so the plane cuts a circle of
  // radius rho. Radius 4, cutter radius 1 and a plane 3 away give g = 5 and rho = 4.
  const double g = p.radius + r.cutterRadius;
  const double delta = (p.centre[0] - P[0]) * n[0] + (p.centre[1] - P[1]) * n[1];
  // A plane that just touches the grown sphere counts as a miss, so rho is above zero below.
  if (std::fabs(delta) >= g || p.chords < 1) return {};
  const double rho = std::sqrt(g * g - delta * delta);
  const double uc = (p.centre[0] - P[0]) * d[0] + (p.centre[1] - P[1]) * d[1];
  std::vector<VSCut> out;
  for (int32_t k = 0; k < p.chords; ++k) {
    // The angle falls from pi to 0, so u rises from uc - rho to uc + rho. A chord's end uses the
    // same expression as the next one's start, which makes the ends meet exactly.
    const double a0 = M_PI * (1 - double(k) / p.chords), a1 = M_PI * (1 - double(k + 1) / p.chords);
    VSCut c{};
    c.attr = 256;
    c.u0 = uc + rho * std::cos(a0), c.z0 = p.centre[2] + rho * std::sin(a0);
    c.u1 = uc + rho * std::cos(a1), c.z1 = p.centre[2] + rho * std::sin(a1);
    // The unit normal from the sphere's centre to the ball's, as parts along d, upwards and along
    // the plane normal. With g = 5, rho = 4 and delta = 3 the top of the arc has (0, 0.8, -0.6).
    c.n0[0] = float(rho * std::cos(a0) / g), c.n0[1] = float(rho * std::sin(a0) / g), c.n0[2] = float(-delta / g);
    c.n1[0] = float(rho * std::cos(a1) / g), c.n1[1] = float(rho * std::sin(a1) / g), c.n1[2] = float(-delta / g);
    out.push_back(c);
  }
  return out;
}

// Both cut entries come through here and share one call counter. The caller's counts and cuts need
// room for planeCount elements, and for one even when planeCount is below 1.
int16_t Cuts(const char* entry, const VSCutRequest* request, SBiTesselEntry* tessel, int32_t* counts, VSCut** cuts) {
  Record(entry, request, tessel);
  ++gControl.cutCalls;
  // The call has already been counted, so failFromCall = 3 lets two calls answer and fails the
  // third. A failing call is recorded too, but leaves counts and cuts untouched.
  if (gControl.status != 0 && (gControl.failFromCall <= 0 || gControl.cutCalls >= gControl.failFromCall))
    return gControl.status;
  const int32_t planes = request->planeCount > 1 ? request->planeCount : 1;
  for (int32_t j = 0; j < planes; ++j) {
    const std::vector<VSCut> answer = Answer(*request, j);
    // The spare element keeps the size above zero, so a plane without cuts also gets a block of
    // its own to be handed out and freed.
    VSCut* array = static_cast<VSCut*>(std::malloc((answer.size() + 1) * sizeof(VSCut)));
    if (!answer.empty()) std::memcpy(array, answer.data(), answer.size() * sizeof(VSCut));
    counts[j] = int32_t(answer.size());
    cuts[j] = array;
    gControl.handedOut.push_back(array);
  }
  return 0;
}

#ifndef KV_STANDIN_CUTS_ONLY
// The search starts behind the head, which is never matched itself. On success `before` receives
// the predecessor, which Drop needs to unlink the entry; otherwise it is left unchanged.
StandInModuleData* DataOf(SBiTesselEntry* tessel, SBiTesselEntry** before) {
  for (SBiTesselEntry* prev = tessel; prev && prev->next; prev = prev->next)
    if (prev->next->kind == kBiEntryModuleData) {
      if (before) *before = prev;
      return static_cast<StandInModuleData*>(prev->next->payload);
    }
  return nullptr;
}

// Frees the entry once both its tubes and its offset surfaces are gone.
void Drop(SBiTesselEntry* tessel) {
  SBiTesselEntry* before = nullptr;
  StandInModuleData* d = DataOf(tessel, &before);
  // Both free calls end here, so they may come in either order: the first finds the other half
  // still present and returns, the second removes the entry.
  if (!d || !d->tubesFreed || d->head.sideA || d->head.sideB) return;
  SBiTesselEntry* entry = before->next;
  before->next = entry->next;
  std::free(d);
  std::free(entry);
  --gControl.liveModuleEntries;
}
#endif

}  // namespace

extern "C" KV_TOOLPATH_CORE_EXPORT StandInControl* GetStandInControl() { return &gControl; }

#ifndef KV_STANDIN_WITHOUT_GET_CUTS
int16_t VS_get_cuts(const VSCutRequest* request, SBiTesselEntry* tessel, int32_t* counts, VSCut** cuts) {
  return Cuts("VS_get_cuts", request, tessel, counts, cuts);
}
#endif

int16_t VS_get_cuts_bull(const VSCutRequest* request, SBiTesselEntry* tessel, int32_t* counts, VSCut** cuts) {
  return Cuts("VS_get_cuts_bull", request, tessel, counts, cuts);
}

#ifndef KV_STANDIN_CUTS_ONLY
void VS_free_cuts(VSCut* cuts) {
  // Noted before the free, since a pointer's value may not be relied on afterwards.
  gControl.freed.push_back(cuts);
  std::free(cuts);
}

void HS_CheckSurfSide(int32_t, SBiTesselEntry* tessel, int32_t* sideA, int32_t* sideB) {
  Record("HS_CheckSurfSide", nullptr, tessel);
  *sideA = gControl.checkSideA;
  *sideB = gControl.checkSideB;
}

void HS_OffsetSurf(void*, const double* normal, double distance, double radiusDiff, SBiTesselEntry* tessel,
                   int32_t sideFlag) {
  Record("HS_OffsetSurf", nullptr, tessel);
  StandInCall& c = gControl.calls.back();
  std::memcpy(c.normal, normal, sizeof c.normal);
  c.distance = distance, c.radiusDiff = radiusDiff, c.sideFlag = sideFlag;
  // A tessellation carries one module entry at most; offsetting it again is recorded but hangs
  // nothing more.
  if (!tessel || DataOf(tessel, nullptr)) return;
  // Zeroed memory starts tubesFreed as false.
  auto* d = static_cast<StandInModuleData*>(std::calloc(1, sizeof(StandInModuleData)));
  d->head.sideA = gControl.offsetSideA ? std::malloc(16) : nullptr;
  d->head.sideB = gControl.offsetSideB ? std::malloc(16) : nullptr;
  auto* entry = static_cast<SBiTesselEntry*>(std::calloc(1, sizeof(SBiTesselEntry)));
  entry->kind = kBiEntryModuleData;
  entry->payload = d;
  entry->next = tessel->next;  // behind the head, which stays the modeller's
  tessel->next = entry;
  ++gControl.liveModuleEntries;
}

void HS_FreeTubesFromTessel(SBiTesselEntry* tessel) {
  Record("HS_FreeTubesFromTessel", nullptr, tessel);
  if (StandInModuleData* d = DataOf(tessel, nullptr)) d->tubesFreed = true;
  Drop(tessel);
}

void HS_FreeOffsetSurf(SBiTesselEntry* tessel) {
  Record("HS_FreeOffsetSurf", nullptr, tessel);
  if (StandInModuleData* d = DataOf(tessel, nullptr)) {
    // The nulls set below are what Drop tests, and they keep a repeated call from freeing a side
    // twice.
    std::free(d->head.sideA);
    std::free(d->head.sideB);
    d->head.sideA = d->head.sideB = nullptr;
  }
  Drop(tessel);
}

const char* VS_GetVersion(int32_t) {
  Record("VS_GetVersion", nullptr, nullptr);
  // Points into the control block, so it holds only until the test changes the version or resets
  // the block.
  return gControl.version.c_str();
}

int32_t OpenTesselFile(const char*) { return 0; }
void CloseTesselFile(void) {}
void WriteTesselToFile(SBiTesselEntry*) {}
void ldDumpString(const char*) {}
void ldSetColor(int32_t) {}
void ldDumpPoint(const double*) {}
#endif
