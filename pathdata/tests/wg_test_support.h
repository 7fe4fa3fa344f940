#pragma once
// Part document set-up for the operation path tests: a language file with the default
// workgroup name, a part file as the document, the workgroup store and the path tables.
// Kept apart from the element record's header, whose source reference type is its own.
#include <cstdint>
#include <string>
#include <vector>

namespace wgtest {

struct PointSpec {
  double x, y, z;
  int32_t kind = 0;      // 0 an ordinary point
  bool deleted = false;
};

// dir must exist. False when a file could not be made or a table not loaded.
bool OpenDocument(const std::string& dir);
void CloseDocument();
// A new workgroup holding the points in order; the current workgroup is left as it was.
int16_t NewWorkgroupWithPoints(const std::vector<PointSpec>& points);
int16_t CurrentWorkgroup();

}  // namespace wgtest
