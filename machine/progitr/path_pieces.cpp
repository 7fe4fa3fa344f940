#include "machine/progitr/path_pieces.h"

#include "machine/interop/interop_writers.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"

bool IsParkFeature(const CFeature& f) {
  return f.type == kFeatInitAxisState || f.type == kFeatInitNodePos || f.is_marker(kMrkParkLoc);
}

int32_t FindMarker(CPathReader& reader, const char* name) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (reader.current(f).is_marker(name)) return reader.index();
  }
  return -1;
}

int32_t FindAfterRetractEnd(CPathReader& reader, bool noRetract) {
  if (noRetract) return reader.at_end() ? -1 : reader.index();
  if (FindMarker(reader, kMrkRetractEnd) < 0) return -1;
  reader.next();
  return reader.at_end() ? -1 : reader.index();
}

void CopyNonMotion(CPathReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!IsReplayMotion(f.type)) path.append(f);
  }
}

void CopyParkBlock(CPathReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    if (!IsParkFeature(reader.current(f))) return;
    path.append(f);
  }
}

namespace {

void AppendRange(CPath& from, int32_t first, int32_t last, CPath& to) {
  CFeature f;
  for (int32_t i = first; i <= last; ++i) {
    if (from.get(i, f)) to.append(f);
  }
}

// The index of the first "Approach Start" marker at or after first; -1 when none.
int32_t ApproachStartFrom(CPath& link, int32_t first) {
  if (first < 0) return -1;
  CPathReader r(&link, first, link.count() - 1);
  return FindMarker(r, kMrkApproachStart);
}

int32_t MiddleStart(CPath& link, bool noRetract) {
  CPathReader r(&link, 0, link.count() - 1);
  return FindAfterRetractEnd(r, noRetract);
}

}  // namespace

bool CopyRetractPiece(CPath& link, CPath& working) {
  if (!link.is_open() || !working.is_open()) return false;
  const int32_t n = link.count();
  CPathReader r(&link, 0, n - 1);
  const int32_t end = FindMarker(r, kMrkRetractEnd);
  AppendRange(link, 0, end < 0 ? n - 1 : end, working);
  return true;
}

bool CopyMiddlePiece(CPath& link, bool noRetract, CPath& working) {
  if (!link.is_open() || !working.is_open()) return false;
  const int32_t first = MiddleStart(link, noRetract);
  if (first < 0) return true;
  const int32_t approach = ApproachStartFrom(link, first);
  AppendRange(link, first, approach < 0 ? link.count() - 1 : approach - 1, working);
  return true;
}

bool CopyApproachPiece(CPath& link, bool noRetract, CPath& working) {
  if (!link.is_open() || !working.is_open()) return false;
  const int32_t approach = ApproachStartFrom(link, MiddleStart(link, noRetract));
  if (approach >= 0) AppendRange(link, approach, link.count() - 1, working);
  return true;
}
