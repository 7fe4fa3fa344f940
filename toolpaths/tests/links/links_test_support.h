#pragma once
// Small builders shared by the link and depth-pass tests: mill contour records with the fields
// the links read, and a readable listing of a path.
#include <cstdio>
#include <string>
#include <vector>

#include "document/op_info.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"

namespace linktest {

// A mill contour record: clearance plane, retract plane, depth step and passes, rapid-in flag
// and distance; the depth block off and several depth cuts on.
inline trOpInfo ContourInfo(double clearance, double retract, double step, int passes,
                            bool rapidIn = false, double rapidDist = 0.0) {
  trOpInfo info{};
  info.setMachineType(0);
  info.setKind(1);
  info.set(OpInfoCommon::kClearance0, clearance);
  info.set(OpInfoCommon::kClearance1, retract);
  info.set(OpInfoCut::kDepthStep, step);
  info.set(OpInfoCut::kDepthCuts, uint16_t(passes));
  info.set(OpInfoCut::kDepthBlockMode, int32_t(0));
  info.set(OpInfoCut::kSeveralDepths, uint8_t(1));
  info.set(OpInfoCut::kRapidIn, uint8_t(rapidIn ? 1 : 0));
  info.set(OpInfoField<double>{3547}, rapidDist);  // kind parameter C: the rapid-in distance
  return info;
}

inline std::vector<CFeature> Elements(CPath& p) {
  std::vector<CFeature> out;
  CFeature f;
  for (int32_t i = 0; i < p.count(); ++i) {
    p.get(i, f);
    out.push_back(f);
  }
  return out;
}

// "L" line, "R" rapid, "C<code>" control marker, "?" anything else; one letter per element.
inline std::string Kinds(CPath& p) {
  std::string s;
  for (const CFeature& f : Elements(p)) {
    if (!s.empty()) s += ' ';
    if (f.type == kFeatLine) s += 'L';
    else if (f.type == kFeatRapid) s += 'R';
    else if (f.type == kFeatCTool) s += "C" + std::to_string(f.u.ctool.code);
    else s += '?';
  }
  return s;
}

}  // namespace linktest
