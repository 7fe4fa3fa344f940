// Attributes for plug-ins, both kinds: the part's own (definitions by name and type, the lists
// of operations, tools, workgroups and solids, and typed values set in place) and the solid
// modeller's (the standard colour, import id, layer and name of bodies, faces and edges, the
// attributes of the modeller's definitions on them, and those definitions and values directly).
// Faces and edges are named by the solid and their 64-bit id passed as the pointer-sized value.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/attr_lists.h"
#include "pathdata/curves/modeller_units.h"
#include "plugins/api/qv_plugin.h"
#include "plugins/api/solid/solid_checks.h"
#include "solids/bi/bi_errors.h"
#include "solids/table/solid_table.h"

namespace {

Attribute* Att(void* a) { return static_cast<Attribute*>(a); }

// A value the setters may write: set (a definition of the part) and of one of the types.
bool Settable(void* a, int32_t type1, int32_t type2 = -1) {
  const int32_t t = AttrTypeOf(Att(a));
  return AttrDefNumber(Att(a)) >= 0 && t != 0 && (t == type1 || t == type2);
}

void PutList(AttList* list, void** out) {
  if (out) *out = list;
}

// The modeller entity a standard or modeller-attribute function works on: the solid's body, or
// its face or edge of that id. -1 a solid that is not live, -2 no such entity of its body.
int32_t Body(int32_t solid, CBiEntity* out) {
  if (!apisolid::Valid(solid)) return -1;
  const CBiBody b(GetSolidBiId(solid));
  if (!b.is()) return -2;
  *out = b;
  return 0;
}
int32_t Part(int32_t solid, void* handle, int kind, CBiEntity* out) {
  if (!apisolid::Valid(solid)) return -1;
  const CBiEntity e = apisolid::EntityOf(solid, uint64_t(reinterpret_cast<uintptr_t>(handle)));
  if (!e.is() || e.entity_type() != 2 || e.geometry_type() != kind) return -2;
  *out = e;
  return 0;
}
constexpr int kEdge = 1, kFace = 2;

// The colour and layer calls answer 1 for done and 0 for not (the error in BiError); the
// interface answers as the other standard attributes do: 0 done, else the error number.
int32_t Status(int done) {
  if (done) return 0;
  const int error = BiError();
  return error ? error : kBiErrNoAttribute;
}
int32_t GetColor(const CBiEntity& e, double* colour) {
  double c[3] = {0, 0, 0};
  BiErrorSet(0);
  const int32_t r = Status(e.get_color(&c[0], &c[1], &c[2]));
  if (r == 0 && colour) std::memcpy(colour, c, sizeof c);
  return r;
}
int32_t SetColor(CBiEntity& e, const double* colour) {
  if (!colour) return kBiErrBadArgument;
  BiErrorSet(0);
  return Status(e.set_color(colour[0], colour[1], colour[2]));
}
int32_t SetLayer(CBiEntity& e, const char* layer) {
  BiErrorSet(0);
  return Status(e.set_layer(layer));
}
int32_t GetLayer(const CBiEntity& e, char** layer) {
  const char* t = nullptr;
  const int r = e.get_layer(&t);
  if (r == 0 && layer) *layer = const_cast<char*>(t);
  return r;
}
int32_t GetName(const CBiEntity& e, char** name) {
  const char* t = nullptr;
  const int r = e.get_name(&t);
  if (r == 0 && name) *name = const_cast<char*>(t);
  return r;
}

int32_t AttrCount(const CBiEntity& e, int32_t* count) {
  if (count) *count = e.count_attributes();
  return 0;
}
int32_t AttrCreate(CBiEntity& e, const char* def, int32_t* a, void** b, int32_t* id) {
  const BiAttrDef d = def ? BiAttributeDefFind(def) : 0;
  const int r = e.create_attribute(d, a, const_cast<const void* const*>(b));
  if (r != 0) return r;
  if (id) *id = int32_t(e.find_attribute(d));
  return 0;
}
int32_t AttrFind(const CBiEntity& e, const char* def, int32_t* id) {
  if (id) *id = int32_t(e.find_attribute(def ? BiAttributeDefFind(def) : 0));
  return 0;
}
int32_t AttrDelete(CBiEntity& e, const char* def) { return e.delete_attribute(def ? BiAttributeDefFind(def) : 0); }
int32_t AttrList(const CBiEntity& e, int32_t* ids) {
  if (!ids) return -3;
  std::vector<BiAttr> handles(size_t(std::max(e.count_attributes(), 0)));
  const int n = e.list_attributes(handles.data());
  for (int i = 0; i < n && size_t(i) < handles.size(); ++i) ids[i] = int32_t(handles[size_t(i)]);
  return n;
}

}  // namespace

extern "C" {

// ---- The part's definitions ----

int32_t qv_InstallAttDef(const char* name, int32_t type) { return name && InstallAttDef(name, type) ? 0 : -1; }

int32_t qv_UnInstallAttDef(const char* name) { return name && UnInstallAttDef(name) ? 0 : -1; }

int32_t qv_GetPartAttDef(const char* name, int32_t* index) {
  if (index) *index = name ? FindAttrDefKey(name) : -1;
  return 0;
}

int32_t qv_GetPartAttDefCount(int32_t* count) {
  if (count) *count = GetPartAttDefCount();
  return 0;
}

int32_t qv_GetPartAttDefName(int32_t index, char* name) {
  if (!name) return 0;
  const char* n = index >= 0 && index < GetPartAttDefCount() ? GetPartAttDefName(index) : nullptr;
  std::strncpy(name, n ? n : "", size_t(kAttrNameSize) - 1);
  name[kAttrNameSize - 1] = 0;
  return 0;
}

int32_t qv_GetPartAttDefType(int32_t index, int32_t* type) {
  if (type) *type = index >= 0 && index < GetPartAttDefCount() ? GetPartAttDefType(index) : 0;
  return 0;
}

int32_t qv_SetAttribTransformCallBack(const char* name, void* callback) {
  if (name) SetAttribTransformCallBack(name, reinterpret_cast<AttribTransformFn>(callback));
  return 0;
}

// ---- The lists of the part's things ----

int32_t qv_GetOpAttList(int32_t op, void** list) {
  PutList(op >= 1 && op <= INT16_MAX ? GetOpAttList(int16_t(op)) : nullptr, list);
  return 0;
}
int32_t qv_GetToolAttList(int32_t tool, void** list) {
  PutList(GetToolAttList(tool), list);
  return 0;
}
int32_t qv_GetWGAttList(int32_t wg, void** list) {
  PutList(wg >= 0 && wg <= INT16_MAX ? GetWGAttList(int16_t(wg)) : nullptr, list);
  return 0;
}
int32_t qv_GetSolidAttList(int32_t solid, void** list) {
  PutList(apisolid::InRange(solid) ? GetSolidAttList(solid) : nullptr, list);
  return 0;
}

// ---- Typed values ----

int32_t qv_SetAttributeInt(void* attribute, int32_t value) {
  if (!attribute) return -1;
  if (!Settable(attribute, kAttrInt)) return -2;
  return SetAttrInt(Att(attribute), value) ? 0 : -2;
}
int32_t qv_SetAttributeDouble(void* attribute, double value) {
  if (!attribute) return -1;
  if (!Settable(attribute, kAttrReal)) return -2;
  return SetAttrReal(Att(attribute), value) ? 0 : -2;
}
int32_t qv_SetAttributePoint(void* attribute, const double* point) {
  if (!attribute || !point) return -1;
  if (!Settable(attribute, kAttrPoint, kAttrVector)) return -2;
  return SetAttrPoint(Att(attribute), point) ? 0 : -2;
}
int32_t qv_SetAttributeText(void* attribute, const char* text) {
  if (!attribute || !text) return -1;
  if (!Settable(attribute, kAttrText)) return -2;
  return SetAttrText(Att(attribute), text) ? 0 : -2;
}
int32_t qv_SetAttributeBinary(void* attribute, int32_t length, const void* data) {
  if (!attribute || (length > 0 && !data)) return -1;
  if (length < 0 || !Settable(attribute, kAttrBinary)) return -2;
  return SetAttrBinary(Att(attribute), data, size_t(length)) ? 0 : -2;
}

// ---- The modeller's standard attributes ----

#define KV_STANDARD_ATTRS(Kind, Args, Find)                                                       \
  int32_t qv_GetSolid##Kind##ColorAttr(Args, double* colour) {                                     \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return GetColor(e, colour);                                                                   \
  }                                                                                               \
  int32_t qv_SetSolid##Kind##ColorAttr(Args, double* colour) {                                     \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return SetColor(e, colour);                                                                   \
  }                                                                                               \
  int32_t qv_GetSolid##Kind##ImportIDAttr(Args, int32_t* id) {                                     \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return e.get_import_id(id);                                                                   \
  }                                                                                               \
  int32_t qv_SetSolid##Kind##ImportIDAttr(Args, int32_t id) {                                      \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return e.set_import_id(id);                                                                   \
  }                                                                                               \
  int32_t qv_GetSolid##Kind##LayerAttr(Args, char** layer) {                                       \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return GetLayer(e, layer);                                                                    \
  }                                                                                               \
  int32_t qv_SetSolid##Kind##LayerAttr(Args, char* layer) {                                        \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return SetLayer(e, layer);                                                                    \
  }                                                                                               \
  int32_t qv_GetSolid##Kind##NameAttr(Args, char** name) {                                         \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return GetName(e, name);                                                                      \
  }                                                                                               \
  int32_t qv_SetSolid##Kind##NameAttr(Args, char* name) {                                          \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return e.set_name(name);                                                                      \
  }                                                                                               \
  int32_t qv_Solid##Kind##AttributeCount(Args, int32_t* count) {                                   \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return AttrCount(e, count);                                                                   \
  }                                                                                               \
  int32_t qv_Solid##Kind##AttributeCreate(Args, char* definition, int32_t* a, void** b, int32_t* id) { \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return AttrCreate(e, definition, a, b, id);                                                   \
  }                                                                                               \
  int32_t qv_Solid##Kind##AttributeFind(Args, char* definition, int32_t* id) {                     \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return AttrFind(e, definition, id);                                                           \
  }                                                                                               \
  int32_t qv_Solid##Kind##AttributeDelete(Args, char* definition) {                                \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return AttrDelete(e, definition);                                                             \
  }                                                                                               \
  int32_t qv_Solid##Kind##AttributeList(Args, int32_t* ids) {                                      \
    CBiEntity e;                                                                                  \
    if (int32_t r = Find) return r;                                                               \
    return AttrList(e, ids);                                                                      \
  }

#define KV_COMMA ,
KV_STANDARD_ATTRS(Body, int32_t solid, Body(solid, &e))
KV_STANDARD_ATTRS(Face, int32_t solid KV_COMMA void* face, Part(solid, face, kFace, &e))
KV_STANDARD_ATTRS(Edge, int32_t solid KV_COMMA void* edge, Part(solid, edge, kEdge, &e))
#undef KV_COMMA
#undef KV_STANDARD_ATTRS

// ---- The modeller's definitions and values ----

int32_t qv_SolidAttributeDefCount(int32_t* count) {
  if (!count) return -1;
  *count = BiAttributeDefCount();
  return 0;
}
int32_t qv_SolidAttributeDefCreate(char* name, int32_t fields, int32_t* types, int32_t* id) {
  if (!name) return -1;
  const BiAttrDef d = BiAttributeDefCreate(name, fields, types);
  if (id) *id = int32_t(d);
  return 0;
}
int32_t qv_SolidAttributeDefDelete(char* name) {
  if (!name) return -1;
  return BiAttributeDefDelete(static_cast<const char*>(name));
}
int32_t qv_SolidAttributeDefFind(char* name, int32_t* id) {
  if (!name) return -1;
  if (id) *id = int32_t(BiAttributeDefFind(name));
  return 0;
}
int32_t qv_SolidAttributeDefFields(int32_t definition, int32_t* types) {
  if (definition == 0) return -1;
  if (!types) return -2;
  std::vector<int> t;
  const int r = BiAttributeDefFields(BiAttrDef(definition), t);
  for (size_t i = 0; i < t.size(); ++i) types[i] = t[i];
  return r;
}
int32_t qv_SolidAttributeDefInfo(int32_t definition, char* name, int32_t* fields) {
  if (definition == 0) return -1;
  if (!name) return -2;
  if (!fields) return -3;
  std::string n;
  int count = 0;
  const int r = BiAttributeDefInfo(BiAttrDef(definition), n, count);
  std::strcpy(name, n.c_str());
  *fields = count;
  return r;
}
// The ids of every definition, in the modeller's order; the count.
int32_t qv_SolidAttributeDefList(int32_t* ids) {
  if (!ids) return -1;
  std::vector<std::string> names;
  const int r = BiAttributeDefList(names);
  for (size_t i = 0; i < names.size(); ++i) ids[i] = int32_t(BiAttributeDefFind(names[i].c_str()));
  return r;
}
int32_t qv_SolidAttributeGetDef(int32_t attribute, int32_t* definition) {
  if (attribute == 0) return -1;
  if (!definition) return -2;
  *definition = int32_t(BiAttributeGetDef(BiAttr(attribute)));
  return 0;
}
int32_t qv_SolidAttributeGetItemCount(int32_t attribute, int32_t field, int32_t* count) {
  if (attribute == 0) return -1;
  if (field < 0) return -2;
  if (!count) return -3;
  *count = BiAttributeGetItemCount(BiAttr(attribute), field);
  return 0;
}
int32_t qv_SolidAttributeGetInt(int32_t attribute, int32_t field, int32_t item, int32_t* value) {
  return BiAttributeGetInt(BiAttr(attribute), field, item, value);
}
int32_t qv_SolidAttributeSetInt(int32_t attribute, int32_t field, int32_t item, int32_t value) {
  return BiAttributeSetInt(BiAttr(attribute), field, item, value);
}
int32_t qv_SolidAttributeGetDouble(int32_t attribute, int32_t field, int32_t item, double* value) {
  return BiAttributeGetDouble(BiAttr(attribute), field, item, value);
}
int32_t qv_SolidAttributeSetDouble(int32_t attribute, int32_t field, int32_t item, double value) {
  return BiAttributeSetDouble(BiAttr(attribute), field, item, value);
}
int32_t qv_SolidAttributeGetPointer(int32_t attribute, int32_t field, int32_t item, void** value) {
  return BiAttributeGetPointer(BiAttr(attribute), field, item, value);
}
int32_t qv_SolidAttributeSetPointer(int32_t attribute, int32_t field, int32_t item, void* value) {
  return BiAttributeSetPointer(BiAttr(attribute), field, item, value);
}
int32_t qv_SolidAttributeGetString(int32_t attribute, int32_t field, char** value) {
  const char* t = nullptr;
  const int r = BiAttributeGetString(BiAttr(attribute), field, &t);
  if (r == 0 && value) *value = const_cast<char*>(t);
  return r;
}
int32_t qv_SolidAttributeSetString(int32_t attribute, int32_t field, char* value) {
  return BiAttributeSetString(BiAttr(attribute), field, value);
}
int32_t qv_SolidAttributeGetWString(int32_t attribute, int32_t field, wchar_t** value) {
  const wchar_t* t = nullptr;
  const int r = BiAttributeGetWString(BiAttr(attribute), field, &t);
  if (r == 0 && value) *value = const_cast<wchar_t*>(t);
  return r;
}
int32_t qv_SolidAttributeSetWString(int32_t attribute, int32_t field, wchar_t* value) {
  return BiAttributeSetWString(BiAttr(attribute), field, value);
}
// Points are kept in modeller units: part units on the way out, modeller units on the way in.
int32_t qv_SolidAttributeGetPoint(int32_t attribute, int32_t field, int32_t item, double* point) {
  CBiPoint p;
  const int r = BiAttributeGetPoint(BiAttr(attribute), field, item, &p);
  if (r == 0 && point) {
    const double f = ModellerFromFactor();
    point[0] = p.x * f, point[1] = p.y * f, point[2] = p.z * f;
  }
  return r;
}
int32_t qv_SolidAttributeSetPoint(int32_t attribute, int32_t field, int32_t item, const double* point) {
  if (!point) return kBiErrBadArgument;
  const double f = ModellerToFactor();
  return BiAttributeSetPoint(BiAttr(attribute), field, item, CBiPoint(point[0] * f, point[1] * f, point[2] * f));
}
int32_t qv_SolidAttributeGetVector(int32_t attribute, int32_t field, int32_t item, double* vector) {
  CBiVector v;
  const int r = BiAttributeGetVector(BiAttr(attribute), field, item, &v);
  if (r == 0 && vector) vector[0] = v.x, vector[1] = v.y, vector[2] = v.z;
  return r;
}
int32_t qv_SolidAttributeSetVector(int32_t attribute, int32_t field, int32_t item, const double* vector) {
  if (!vector) return kBiErrBadArgument;
  return BiAttributeSetVector(BiAttr(attribute), field, item, CBiVector(vector[0], vector[1], vector[2]));
}

}  // extern "C"
