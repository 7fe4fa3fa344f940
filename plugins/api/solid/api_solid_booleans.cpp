// Solid functions for plug-ins: putting a solid into the stash, booleans between two solids,
// buffering the faces of solids by their selection mark and writing a buffer as binary STL.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <set>
#include <system_error>

#include "plugins/api/qv_plugin.h"
#include "exchange/stl/binary_stl.h"
#include "plugins/api/solid/api_face_buffer.h"
#include "solids/bi/body_interface.h"
#include "solids/build/solid_booleans.h"
#include "solids/exchange/stl_files.h"
#include "solids/selection/solid_list.h"
#include "solids/table/modeller_boxes.h"
#include "solids/table/modeller_startup.h"
#include "solids/table/solid_table.h"
#include "solids/windows/body_bag.h"

namespace {

constexpr int32_t kAnyMark = 100;

// The face's mark in the selection entry of its solid, when it is listed there.
bool Listed(CSolidListBody* entry, UBiEntity face, int32_t* mark) {
  int at = 0;
  if (!entry || !entry->Find(int32_t(face), &at)) return false;
  *mark = entry->GetValue(at);
  return true;
}

bool Wanted(CSolidListBody* entry, UBiEntity face, int32_t type) {
  int32_t mark = 0;
  return Listed(entry, face, &mark) && (type == kAnyMark || mark == type);
}

// The facet count at offset 80 of a binary STL file and its length, when it has a header.
bool StlState(const char* path, uint32_t* count, uintmax_t* size) {
  std::error_code ec;
  *size = std::filesystem::file_size(path, ec);
  if (ec || *size < 84) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  uint8_t b[4];
  const bool ok = std::fseek(f, 80, SEEK_SET) == 0 && std::fread(b, 1, 4, f) == 4;
  std::fclose(f);
  *count = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return ok;
}

// Puts a file back to the length and count it had before a failed append, so that its count
// still matches the triangles it holds.
void RollBack(const char* path, uint32_t count, uintmax_t size) {
  std::error_code ec;
  std::filesystem::resize_file(path, size, ec);
  if (std::FILE* f = std::fopen(path, "r+b")) {
    const uint8_t b[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    if (std::fseek(f, 80, SEEK_SET) == 0) std::fwrite(b, 1, 4, f);
    std::fclose(f);
  }
}

// One facet body after the triangles already at the path (a new file when there is none).
bool AppendFacetBody(const char* path, const char header[80], CBiId body, const trMatrix& m,
                     double scale) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec))
    return WriteBodyBinaryStl(path, header, CBiBody(body), m, scale, false);
  uint32_t count = 0;
  uintmax_t size = 0;
  if (!StlState(path, &count, &size)) return false;  // not a file of ours to add to
  if (WriteBodyBinaryStl(path, header, CBiBody(body), m, scale, true)) return true;
  RollBack(path, count, size);
  return false;
}

}  // namespace

extern "C" {

int32_t qv_BagSolidEx(int32_t solid, int32_t flag) {
  if (solid < 1 || solid > SolidCount()) return -1;
  if (!IsSolidLive(solid)) return -2;
  const SolidRec* r = GetSolidRecPtr(solid);
  if (!r || r->stashed) return 0;
  BagSolid(solid, flag != 0);
  return 0;
}

int32_t qv_BagSolid(int32_t solid) { return qv_BagSolidEx(solid, 1); }

int32_t qv_BodyBoolean(int32_t kind, int32_t a, int32_t b, int32_t* solid) {
  if (solid) *solid = 0;
  // A number that names no live solid is refused as a facet body is: nothing reaches the modeller.
  if (!IsSolidLive(a) || !IsSolidLive(b) || IsFacetSolid(a) || IsFacetSolid(b)) return -1;
  BiErrorSet(0);
  const int silent = BiErrorSilent(1);
  const int32_t made = BooleanSolids(kind, a, b);
  const int32_t error = BiError();
  BiErrorSilent(silent);
  if (solid) *solid = made;
  // A solid that did not come out is a failure even when the modeller named no reason.
  return error != 0 || made != 0 ? error : -1;
}

int32_t qv_BufferSolidFacesOfType(int32_t solid, int32_t type, int32_t cs, void** buffer) {
  if (!buffer) return -1;
  if (solid < 1 || solid > SolidCount() || !IsSolidLive(solid)) return -2;
  ApiFaceBuffer* made = new (std::nothrow) ApiFaceBuffer;
  if (!made) return -1;
  try {
    made->markType = type;
    const CBiBody body(GetSolidBiId(solid));
    // The list's search hands back its nearest entry when the solid has none: only its own counts.
    CSolidListBody* entry = nullptr;
    if (!GetSolidSelectList().FindBody(solid, &entry)) entry = nullptr;
    trMatrix m;
    ModellerToCSMatrix(GetSolidCS(solid), int16_t(cs), m);
    if (body.is() && body.is_facet_body()) {
      bool take = !entry && type == kAnyMark;
      for (CBiTopology t = body.first_topology(); !take && t.is(); t = t.next())
        for (CBiFace f = t.first_face(); !take && f.is(); f = f.next()) {
          int32_t mark = 0;
          take = Listed(entry, f.entity(), &mark) && mark == type;
        }
      if (take) {
        made->transforms.push_back(m);
        made->facetBodies.push_back(GetSolidBiId(solid));
        made->facetTransform.push_back(0);
      }
    } else if (body.is()) {
      made->transforms.push_back(m);
      made->bodies.push_back(GetSolidBiId(solid));
      made->bodyTransform.push_back(0);
      for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
        for (CBiFace f = t.first_face(); f.is(); f = f.next()) {
          made->all.push_back(f.entity());
          made->allTransform.push_back(0);
          if (Wanted(entry, f.entity(), type)) made->wanted.push_back(f.entity());
        }
    }
    if (ApiFaceBuffer* held = static_cast<ApiFaceBuffer*>(*buffer)) {
      const int32_t shift = int32_t(held->transforms.size());
      held->transforms.insert(held->transforms.end(), made->transforms.begin(), made->transforms.end());
      for (CBiId id : made->bodies) held->bodies.push_back(id);
      for (int32_t p : made->bodyTransform) held->bodyTransform.push_back(p + shift);
      for (CBiId id : made->facetBodies) held->facetBodies.push_back(id);
      for (int32_t p : made->facetTransform) held->facetTransform.push_back(p + shift);
      held->wanted.insert(held->wanted.end(), made->wanted.begin(), made->wanted.end());
      held->all.insert(held->all.end(), made->all.begin(), made->all.end());
      for (int32_t p : made->allTransform) held->allTransform.push_back(p + shift);
      delete made;
      return 0;
    }
    const bool handOut = !made->facetBodies.empty() ||
                         (type == kAnyMark ? made->wanted.size() != made->all.size() : !made->wanted.empty());
    if (handOut)
      *buffer = made;
    else
      delete made;
    return 0;
  } catch (const std::bad_alloc&) {
    delete made;
    return -1;
  }
}

int32_t qv_DeleteBufferedFaces(void* buffer) {
  delete static_cast<ApiFaceBuffer*>(buffer);
  return 0;
}

int32_t qv_BufferedFacesToSTL(void* buffer, const char* path, const char* header, double scale) {
  const ApiFaceBuffer* fb = static_cast<const ApiFaceBuffer*>(buffer);
  if (!fb) return -1;
  if (!path || !*path) return -2;
  char h[80];
  StlHeaderFromText(header, h);
  std::vector<trMatrix> scaled = fb->transforms;
  for (trMatrix& m : scaled) {
    for (auto& row : m.m)
      for (double& v : row) v *= scale;
    ClassifyMatrix(m);
  }
  if (!fb->bodies.empty()) {
    const std::set<UBiEntity> chosen(fb->wanted.begin(), fb->wanted.end());
    for (CBiId id : fb->bodies) {
      CBiBody b(id);
      b.deselect(1);
      for (CBiTopology t = b.first_topology(); t.is(); t = t.next())
        for (CBiFace f = t.first_face(); f.is(); f = f.next())
          if (chosen.count(f.entity())) f.select(0);
    }
    const bool any = fb->markType == kAnyMark;
    if (!(any ? fb->all.empty() : fb->wanted.empty())) {
      double tolerance = 0;
      const double metres = GetDefaultFacetTolerance(&tolerance);
      const int written = BiTessSolidToSTL2(
          fb->all.data(), int32_t(fb->all.size()), fb->wanted.empty() ? nullptr : fb->wanted.data(),
          int32_t(fb->wanted.size()), fb->allTransform.data(), metres, scaled.data(), false,
          any ? nullptr : path, any ? nullptr : h, any ? path : nullptr, any ? h : nullptr, nullptr,
          -1, 0);
      if (written != 0) return written;
    }
  }
  for (size_t i = 0; i < fb->facetBodies.size(); ++i)
    if (!AppendFacetBody(path, h, fb->facetBodies[i], fb->transforms[size_t(fb->facetTransform[i])], scale))
      return -1;
  return 0;
}

}  // extern "C"
