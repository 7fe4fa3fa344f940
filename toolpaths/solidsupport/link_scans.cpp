#include "toolpaths/solidsupport/link_scans.h"

#include "pathdata/elements/feature.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/path_writer.h"
#include "pathdata/store/stored_path.h"
#include "toolpaths/solidsupport/pass_links.h"

bool IsLinkScanMotion(int32_t t) {
  return (t >= 0 && t <= 3) || t == 5 || t == 12 || (t >= 16 && t <= 19) || (t >= 32 && t <= 38) || t == 44;
}

CPath& CopyUntilLinkStart(CPathReader& reader, CPath& path) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (IsLinkStart(f)) break;
    path.append(f);
  }
  return path;
}

int32_t FindLinkEnd(CPathReader& reader) {
  CFeature f;
  for (; !reader.at_end(); reader.next())
    if (IsLinkEnd(reader.current(f))) return reader.index();
  return -1;
}

int32_t FindMotionOrLinkStart(CPathReader& reader) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (IsLinkScanMotion(f.type) || IsLinkStart(f)) return reader.index();
  }
  return -1;
}

void ForEachFeature(CPathReader& reader, void (*callback)(const CFeature&, void*), void* user) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) callback(reader.current(f), user);
}

void CopyToBuffer3Axis(CPathReader& reader, PathBuffer& sink) {
  CFeature f;
  for (; !reader.at_end(); reader.next()) {
    reader.current(f);
    if (f.type == kFeatLineIJK) f.set_type(kFeatLine);
    sink.add(f);
  }
}
