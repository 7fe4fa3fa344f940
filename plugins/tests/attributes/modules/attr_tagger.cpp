// A module tagging the faces of the part's solids through the program's UATR functions, as the
// attribute manager does: dispatch 1 defines the colour attribute ":Attr-Color:1" ("Face
// colour", blue in the global table) and writes red onto each solid's top face (the face whose
// box lies wholly above the solid's middle height) and green onto every other face, each as the
// face's own value. What it wrote is recorded, one line each. Dispatch 3 plays an import instead:
// it puts the modeller's colour attribute "ZOV/TYSA_COLOUR" (three reals) onto the faces, red on
// the top face and green on the others, maps it with UATR::MapSystemAttrs into the user colour
// attribute ":Attr-Color:2" with a feature per colour (label "Colour"), and lists the features
// made in the QA log: name, colour and the number of faces. Dispatch 2 records the display mode.
// Dispatch 4 follows the opening of a part saved after dispatch 1: it defines ":Attr-Color:1"
// in the global table again, as the attribute manager does from its own store once a part is
// loaded, and records the own colour each face was read back with. Dispatch 5 records the
// display mode, the colour tables and the colour the display gives each face, through the
// interface's display functions.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plugins/attributes/attr_colors.h"
#include "plugins/attributes/uatr.hpp"
#include "plugins/internal/pxa.h"
#include "plugins/tests/host/plugins/record.h"
#include "services/qa_log.h"
#include "solids/bi/body_interface.h"

namespace {

UATR::Attr FaceColour(double r, double g, double b) {
  UATR::Attr a;
  a.key = ":Attr-Color:1";
  a.name = u"Face colour";
  a.type = UATR::eAttColor;
  a.SetColor(r, g, b);
  return a;
}

// Faces of the part's solids with whether each is its solid's top face.
std::vector<std::pair<UATR::Geos, bool>> FacesWithTop() {
  UATR::GeoListFilter every;
  every.flags = 0;
  const UATR::GeosTable things = UATR::GetGeoss(every, UATR::AttrTable());
  std::map<int32_t, std::pair<double, double>> heights;
  for (const UATR::Geos& g : things) {
    PxaBox box;
    if (g.kind != UATR::GEOS_FACE || pxa_GetFaceBBox(g.entity, &box) != 0) continue;
    auto [it, added] = heights.emplace(g.owner, std::make_pair(box.minpnt.z, box.maxpnt.z));
    if (!added) it->second = {std::min(it->second.first, box.minpnt.z), std::max(it->second.second, box.maxpnt.z)};
  }
  std::vector<std::pair<UATR::Geos, bool>> out;
  for (const UATR::Geos& g : things) {
    PxaBox box;
    if (g.kind != UATR::GEOS_FACE || pxa_GetFaceBBox(g.entity, &box) != 0) continue;
    const auto& [low, high] = heights[g.owner];
    out.push_back({g, box.minpnt.z > (low + high) / 2});
  }
  return out;
}

int32_t MapImportedColours() {
  const char* source = "ZOV/TYSA_COLOUR";
  BiAttrDef def = BiAttributeDefFind(source);
  if (!def) {
    const int fields[] = {kBiFieldDouble};
    def = BiAttributeDefCreate(source, 1, fields);
  }
  if (!def) return -1;
  for (const auto& [g, top] : FacesWithTop()) {
    const double rgb[3] = {top ? 1.0 : 0.0, top ? 0.0 : 1.0, 0.0};
    const int counts[] = {3};
    const void* values[] = {rgb};
    CBiEntity(UBiEntity(g.entity)).create_attribute(def, counts, values);
  }
  UATR::AttrMapDef entry;
  entry.label = "Colour";
  entry.sourceName = source;
  entry.sourceKind = 2;
  entry.attr.key = ":Attr-Color:2";
  entry.attr.type = UATR::eAttColor;
  entry.makeFeatures = true;
  record("map rc=%d", int(UATR::MapSystemAttrs({{int32_t(def), entry}})));
  char line[256];
  for (const UATR::Attr& f : UATR::GetGlobalAttrs(nullptr, UATR::eAttMaskFeature)) {
    std::string name;
    for (char16_t c : f.name) name.push_back(c < 128 ? char(c) : '?');
    double colour[3] = {-1, -1, -1};
    int32_t id = 0;
    if (f.data.size() >= 56) {
      std::memcpy(colour, f.data.data() + 8, sizeof colour);
      std::memcpy(&id, f.data.data() + 48, 4);
    }
    std::vector<UATR::Geos> geos;
    UATR::GetFeatureGeoList(id, geos);
    int faces = 0;
    for (const UATR::Geos& g : geos) faces += g.kind == UATR::GEOS_FACE;
    std::snprintf(line, sizeof line, "Feature \"%s\": colour %.2f %.2f %.2f, faces %d\n", name.c_str(), colour[0],
                  colour[1], colour[2], faces);
    qv_Log_Append(line);
  }
  return 0;
}

// "red", "green", another colour or "none": the face's own value of ":Attr-Color:1".
const char* OwnColour(UATR::Geos g) {
  for (const UATR::Attr& a : UATR::GetGeosAttrs(g)) {
    if (a.key != ":Attr-Color:1" || a.data.size() < 24) continue;
    double c[3];
    std::memcpy(c, a.data.data(), sizeof c);
    if (c[0] == 1 && c[1] == 0 && c[2] == 0) return "red";
    if (c[0] == 0 && c[1] == 1 && c[2] == 0) return "green";
    return "other";
  }
  return "none";
}

void RecordDisplayedColours() {
  record("display mode %d", int(UATR::GetDisplayMode()));
  for (const auto& [key, table] : UATR::GetGlobalColorTableMap(false)) {
    int carriers = 0;
    for (const auto& [value, slot] : table.values) carriers += slot.count;
    record("colour table %s: %d values on %d carriers", key.c_str(), int(table.values.size()), carriers);
  }
  for (const auto& [g, top] : FacesWithTop()) {
    UATR::MaterialAttr m;
    const int32_t rc = UATR::GetGeosActiveColor(g, m);
    record("solid %d face %s shows %.2f %.2f %.2f rc=%d", int(g.owner), top ? "top" : "side", rc ? -1.0 : m.red,
           rc ? -1.0 : m.green, rc ? -1.0 : m.blue, int(rc));
  }
}

}  // namespace

extern "C" {

int32_t init_plugin(char* title) {
  std::strcpy(title, "Attribute tagger");
  return 0;
}

int32_t dispatch(int32_t command) {
  if (command == 2) {
    record("mode %d of %d", int(SetMode(-1)), int(ModeCount()));
    return 0;
  }
  if (command == 3) return MapImportedColours();
  if (command == 4) {
    record("define again rc=%d", int(UATR::AddAttr(FaceColour(0, 0, 1))));
    for (const auto& [g, top] : FacesWithTop())
      record("solid %d face %s reads %s", int(g.owner), top ? "top" : "side", OwnColour(g));
    return 0;
  }
  if (command == 5) {
    RecordDisplayedColours();
    return 0;
  }
  if (command != 1) return -1;
  record("define rc=%d", int(UATR::AddAttr(FaceColour(0, 0, 1))));
  for (const auto& [g, top] : FacesWithTop()) {
    const int32_t rc = UATR::SetGeosAttrs(g, {top ? FaceColour(1, 0, 0) : FaceColour(0, 1, 0)}, false, false, true);
    record("solid %d face %s rc=%d", int(g.owner), top ? "top red" : "green", int(rc));
  }
  return 0;
}

}  // extern "C"
