// The attribute manager module as the program finds it ("CustomTagMgr.so" among the plug-ins):
// it writes every notice it gets, one line each, to the record file, and on the part-load notice
// reads line 1 of workgroup 1 and the global table through the program's UATR functions. When
// the line carries no real attribute yet, it defines one, writes 0.25 onto the line and puts
// the line into a new feature, as a module of its kind does when a part is first tagged.
#include <cstdint>
#include <cstring>
#include <string>

#include "plugins/attributes/uatr.hpp"
#include "plugins/tests/host/plugins/record.h"

namespace {

constexpr int64_t kLine1 = 1 * 20 + 1;  // slot 1, geometry type 1 (line)

UATR::Geos Line1() {
  UATR::Geos g;
  g.owner = 1;
  g.id = kLine1;
  g.kind = UATR::GEOS_GEOMETRY;
  return g;
}

std::string Describe(const UATR::Attr& a) {
  std::string s = a.key + " type " + std::to_string(a.type) + " bytes " + std::to_string(a.data.size());
  if (a.data.size() == 8 && a.type == UATR::eAttReal) {
    double v;
    std::memcpy(&v, a.data.data(), 8);
    char buf[64];
    std::snprintf(buf, sizeof buf, " value %.4f", v);
    s += buf;
  }
  return s;
}

// A feature entry of the global table: the 104-byte record of the module interface.
UATR::Attr NewFeature(int32_t id, const char16_t* name) {
  UATR::Attr f;
  f.key = ":Attr-Feature:" + std::to_string(id);
  f.name = name;
  f.type = UATR::eAttFeature;
  f.data.assign(104, 0);
  const int32_t header = 104, minusOne = -1, kind = 25, format = 2;
  const double white[4] = {1, 1, 1, 0};
  std::memcpy(f.data.data(), &header, 4);
  std::memcpy(f.data.data() + 8, white, 32);
  f.data[40] = 1;
  std::memcpy(f.data.data() + 48, &id, 4);
  std::memcpy(f.data.data() + 52, &minusOne, 4);
  std::memcpy(f.data.data() + 56, &kind, 4);
  std::memcpy(f.data.data() + 64, &format, 4);
  return f;
}

void OnPartLoaded() {
  const UATR::AttrTable global = UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskAll);
  record("load: global table %d", int(global.size()));
  UATR::Geos line = Line1();
  const UATR::AttrTable carried = UATR::GetGeosAttrs(line);
  bool tagged = false;
  for (const UATR::Attr& a : carried) {
    record("  line 1: %s", Describe(a).c_str());
    tagged = tagged || a.key == ":Attr-Real:1";
  }
  if (tagged) return;
  UATR::Attr depth;
  depth.key = ":Attr-Real:1";
  depth.name = u"Depth";
  depth.type = UATR::eAttReal;
  depth.SetReal(0.25);
  record("define %d", UATR::AddAttr(depth));
  record("write %d", UATR::SetGeosAttrs(line, {depth}, false, false, false));
  const UATR::Attr feature = NewFeature(1, u"Tagged lines");
  record("feature %d", UATR::AddAttr(feature));
  record("attach %d", UATR::SetGeosAttrs(line, {feature}, false, false, true));
  unsigned n = 0;
  UATR::GetNumFeatures(&n);
  char comment[256] = {};
  UATR::GetFeatureComment(1, comment);
  record("features %u: %s", n, comment);
}

}  // namespace

extern "C" {

int32_t init_plugin(char* title) {
  std::strcpy(title, "Custom Tag Manager");
  return 0;
}

int32_t dispatch(int32_t) { return 0; }

int32_t getinfo(int32_t, int32_t code, intptr_t a, intptr_t b) {
  switch (code) {
    case 1:
      if (a == 3) {
        const UATR::Geos* g = reinterpret_cast<const UATR::Geos*>(b);
        if (!g) return -1;
        UATR::Geos copy = *g;
        record("edit owner %d id %lld kind %#x attrs %d", g->owner, (long long)g->id, g->kind,
               int(UATR::GetGeosAttrs(copy).size()));
        return 3;
      }
      record("event %ld value %ld", long(a), long(b));
      return 0;
    case 2:
      record("reloaded %ld", long(a));
      return 0;
    case 3:
      record("workgroup %ld", long(a));
      return 0;
    case 4:
      OnPartLoaded();
      return 0;
    default:
      return 0;
  }
}

}  // extern "C"
