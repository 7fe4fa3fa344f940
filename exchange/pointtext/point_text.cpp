#include "exchange/pointtext/point_text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_records.h"
#include "geometry/machine_cs.h"
#include "geometry/workgroups.h"
#include "services/log.h"
#include "solids/exchange/export_filter.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_joins.h"
#include "solids/exchange/import_progress.h"
#include "solids/exchange/import_sink.h"

namespace {

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Exactly three finite numbers and nothing else.
bool ParseLine(const std::string& line, TPt3d& out) {
  double v[3];
  int n = 0;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    if (i >= line.size()) break;
    if (n == 3) return false;
    size_t j = i;
    while (j < line.size() && !IsSeparator(line[j])) ++j;
    const std::string word = line.substr(i, j - i);
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || word.empty() || !std::isfinite(d)) return false;
    v[n++] = d;
    i = j;
  }
  if (n != 3) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

}  // namespace

PointTextResult ParsePointText(const char* data, size_t len) {
  PointTextResult r;
  size_t i = 0;
  while (i < len) {
    size_t j = i;
    while (j < len && data[j] != '\n' && data[j] != '\r') ++j;
    const std::string line(data + i, j - i);
    TPt3d p;
    if (ParseLine(line, p)) r.points.push_back(p);
    else if (line.find_first_not_of(" \t,") != std::string::npos) ++r.skipped;
    if (j < len && data[j] == '\r' && j + 1 < len && data[j + 1] == '\n') ++j;
    i = j + 1;
  }
  return r;
}

bool ReadPointTextFile(const char* path) {
  if (!path) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  const PointTextResult parsed = ParsePointText(bytes.data(), bytes.size());

  // The file holds nothing but points: the filter's point switch, which sorts the entities of
  // mixed files, would otherwise leave it empty.
  ImportFilter& filter = ImportPlacementFilter();
  LoadImportFilter(filter);
  const uint8_t keepPoints = filter.ImportPoints;
  filter.ImportPoints = 1;
  BeginImport();
  OpenImportProgress();
  ResetImportMatrices();
  const size_t n = parsed.points.size();
  for (size_t k = 0; k < n; ++k) {
    ImportAddPoint(parsed.points[k], nullptr);
    SetImportProgress(2, double(k + 1) / double(n), false);
  }
  ResetImportCounterDisplay();
  JoinImportedEnds();
  CloseImportProgress();
  FinishImport();
  filter.ImportPoints = keepPoints;
  if (parsed.skipped > 0) {
    KvLogInfo("%s: %d lines without a point were skipped", path, int(parsed.skipped));
  }
  return true;
}

bool WritePointTextFile(const char* path) {
  if (!path) return false;
  std::unique_ptr<TextFile> out = CreateTextFile(path);
  if (!out) return false;
  const int16_t base = WPStdCS(1, kStdXY);
  for (int16_t i = 1, n = GetWGListCount(); i <= n; ++i) {
    const int16_t wg = GetWGListEntry(i);
    const WGRec* r = wg > 0 ? GetWGRec(wg) : nullptr;
    if (!r || r->inUse == 0) continue;
    TempWGRec temp{GetCurWG(), 1};
    SwitchTempWG(temp, wg);
    for (int32_t k = 1, count = GetPointCount(false); k <= count; ++k) {
      trPoint p{};
      if (!GetPointRecord(k, false, p) || IsDeletedStatus(p.status)) continue;
      TPt3d q{p.x, p.y, p.z};
      if (p.cs > 0 && p.cs != base) TransformPosCS(q, p.cs, base, true);
      char line[96];
      std::snprintf(line, sizeof line, "%.10g %.10g %.10g", q.x, q.y, q.z);
      out->WriteTextLine(line);
    }
    RestoreTempWG(temp);
  }
  return out->Close();
}
