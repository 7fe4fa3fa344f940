#pragma once
// The control block of the stand-in surfacing module: what each test loads into it (the cuts
// to answer per plane, the side check's answer, the status) and what it records (every call with
// its request, every cut array handed out and freed). The test reaches it through the module's
// extra entry "StandInControl".
#include <cstdint>
#include <string>
#include <vector>

#include "toolpaths/surfacepasses/toolpath_core_api.h"

struct StandInCall {
  std::string entry;
  VSCutRequest request{};
  std::vector<double> spacings;  // planeCount - 1 of them (1 with constant spacing)
  SBiTesselEntry* tessel = nullptr;
  // HS_OffsetSurf
  double normal[3] = {0, 0, 0};
  double distance = 0, radiusDiff = 0;
  int32_t sideFlag = -1;
};

// A plane's answer: fixed cuts; the chords of the section of a sphere grown by the request's
// cutter radius (the path of a ball's centre over it), `chords` chords along its upper half; or
// (flat) the path of a bull nose's corner centre over a horizontal rectangle at `height`: the
// plane's line across the rectangle {min x, min y, max x, max y} at height + corner radius, in
// `chords` equal chords.
struct StandInPlane {
  std::vector<VSCut> cuts;
  bool sphere = false;
  double centre[3] = {0, 0, 0};
  double radius = 0;
  int32_t chords = 8;
  bool flat = false;
  double height = 0;
  double rect[4] = {0, 0, 0, 0};
};

struct StandInControl {
  std::vector<StandInPlane> planes;  // plane j of a request answers planes[j] (none: no cuts)
  int16_t status = 0;
  // With failFromCall n > 0 the cut calls before the n-th (counted from 1) answer as usual and
  // the n-th and later return status; with 0 every cut call returns a non-zero status.
  int32_t failFromCall = 0;
  int32_t cutCalls = 0;  // cut calls made so far
  int32_t checkSideA = 0, checkSideB = 0;  // HS_CheckSurfSide's answer
  // HS_OffsetSurf hangs module data with these sides present.
  bool offsetSideA = true, offsetSideB = true;
  std::string version = "ToolpathCore stand-in 1.0";
  std::vector<StandInCall> calls;
  std::vector<const VSCut*> handedOut, freed;
  int32_t liveModuleEntries = 0;  // kind-8 entries hung and not yet freed

  void reset() { *this = StandInControl{}; }
  int count(const std::string& entry) const {
    int n = 0;
    for (const StandInCall& c : calls) n += c.entry == entry;
    return n;
  }
};

using StandInControlProc = StandInControl* (*)();
