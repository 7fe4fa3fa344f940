#include "exchange/iges/iges_groups.h"

#include <cmath>
#include <cstring>

#include "exchange/iges/iges_curves.h"
#include "exchange/iges/iges_entity.h"
#include "geometry/coord_systems.h"
#include "exchange/iges/iges_reader.h"
#include "services/user_abort.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

// The n member pointers at the current line; false, with the entity failed, when the count or a
// pointer does not fit the file.
bool ReadPointers(int32_t n, std::vector<int32_t>& members) {
  members.clear();
  if (n < 0 || !IgesCountFits(n, 1)) {
    IgesEntityFailed(9);
    return false;
  }
  members.reserve(size_t(n));
  for (int32_t k = 0; k < n; ++k) {
    const int32_t pointer = IgesReadInt();
    if (!IgesDirPointerValid(pointer)) {
      IgesEntityFailed(7);
      members.clear();
      return false;
    }
    members.push_back(pointer);
  }
  return true;
}

}  // namespace

bool IgesReadGroupMembers(int16_t form, std::vector<int32_t>& members) {
  IgesReadInt();
  if (form == 16) IgesReadInt();  // the entry count
  const int32_t n = IgesReadInt();
  if (form == 16) IgesReadInt();  // the matrix pointer
  return ReadPointers(n, members);
}

namespace {

TPt3d UnitOr(const TPt3d& v, const TPt3d& fallback) {
  const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return l > 1e-15 ? TPt3d{v.x / l, v.y / l, v.z / l} : fallback;
}

}  // namespace

bool IgesReadTarvexCS(const IgesDirRecord& group) {
  if (IgesReadInt() != 402) return true;
  if (IgesReadInt() != 3) return true;
  int32_t axes[3];
  for (int32_t& a : axes) a = IgesReadInt();
  const int32_t back = IgesReadInt();
  if (back < 0 || !IgesCountFits(back, 1)) return true;
  for (int32_t k = 0; k < back; ++k) IgesReadInt();
  char name[256];
  std::snprintf(name, sizeof name, "%s", group.label);
  const int32_t props = IgesReadInt();
  if (props < 0 || !IgesCountFits(props, 1)) return true;
  std::vector<int32_t> properties;
  for (int32_t k = 0; k < props; ++k) properties.push_back(IgesReadInt());
  for (int32_t p : properties) {
    if (p == 0 || !IgesDirPointerValid(p)) continue;
    IgesLoadLine(IgesDirectoryLine(p));
    IgesDirRecord d;
    IgesReadDirEntry(d);
    if (d.type != 406 || d.form != 15 || !IgesParamPointerValid(d.paramPointer)) continue;
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    if (IgesReadInt() != 406 || IgesReadInt() != 1) continue;
    IgesReadString(name, sizeof name);
  }
  TPt3d start[3], end[3];
  for (int k = 0; k < 3; ++k) {
    if (!IgesDirPointerValid(axes[k])) return true;
    IgesLoadLine(IgesDirectoryLine(axes[k]));
    IgesDirRecord d;
    IgesReadDirEntry(d);
    if (d.type != 110 || !IgesParamPointerValid(d.paramPointer)) return true;
    IgesLoadLine(IgesParameterLine(d.paramPointer));
    IgesReadLine(start[k], end[k]);
  }
  const TPt3d x = UnitOr(end[0] - start[0], TPt3d{1, 0, 0});
  const TPt3d z = UnitOr(end[2] - start[2], TPt3d{1, 0, 0});
  trMatrix m;
  MatrixFromAxes(m, z, &x, &start[0]);
  ClassifyMatrix(m);
  NewCSFromMatrix(m, GetCSWorkpiece(GetCurCS()), name);
  return true;
}

namespace {

IgesEntityResult IgesReadGroup(const IgesEntityCall& call) {
  const int16_t form = call.dir.form;
  if (form == 14 || form == 15) {
    if (GetIgesReader().tarvexSender) IgesReadTarvexCS(call.dir);
    return {};
  }
  if (form != 1 && form != 7 && form != 16) return {};
  std::vector<int32_t> members;
  if (!IgesReadGroupMembers(form, members)) return {};
  const IgesTransforms saved = IgesSaveTransforms();
  IgesEntityResult result;
  for (int32_t pointer : members) {
    // Members that are not dependent come, or came, in at top level.
    const bool go = IgesImportEntity((pointer + 1) / 2, false, true, true);
    IgesRestoreTransforms(saved);
    if (!go) {
      result.keepGoing = false;
      break;
    }
  }
  IgesRestoreTransforms(saved);
  return result;
}


// Each member nested, from the transforms of the collecting entity; false when a member stopped
// the import. A subfigure definition polls for a stop and skips a member repeated at once.
bool ImportMembers(const std::vector<int32_t>& members, bool topMatrix, bool subfigure) {
  const IgesTransforms saved = IgesSaveTransforms();
  bool go = true;
  int32_t previous = 0;
  for (int32_t pointer : members) {
    if (subfigure) {
      if (TickIntervalElapsed(20) && CheckUserAbort(0)) {
        go = false;
        break;
      }
      if (pointer == previous) continue;
      previous = pointer;
    }
    go = IgesImportEntity((pointer + 1) / 2, true, false, topMatrix);
    IgesRestoreTransforms(saved);
    if (!go) break;
  }
  IgesRestoreTransforms(saved);
  return go;
}

IgesEntityResult IgesReadComposite(const IgesEntityCall&) {
  IgesReadInt();
  std::vector<int32_t> members;
  if (!ReadPointers(IgesReadInt(), members)) return {};
  return {ImportMembers(members, false, false), 0};
}

// 308 and 320 alike up to their member pointers; the fields after them are not read.
IgesEntityResult ReadDefinition(const IgesEntityCall& call) {
  IgesReadInt();
  IgesReadInt();  // depth
  char name[256];
  IgesReadString(name, sizeof name);
  std::vector<int32_t> members;
  if (!ReadPointers(IgesReadInt(), members)) return {};
  return {ImportMembers(members, true, call.dir.type == 308), 0};
}

// 408 (one scale) and 420 (one scale per axis): the definition placed by the instance transform,
// scaled first, then moved.
IgesEntityResult ReadInstance(const IgesEntityCall& call) {
  IgesReadInt();
  const int32_t definition = IgesReadInt();
  if (!IgesDirPointerValid(definition)) {
    IgesEntityFailed(7);
    return {};
  }
  TPt3d move;
  move.x = IgesReadReal();
  move.y = IgesReadReal();
  move.z = IgesReadReal();
  TPt3d scale;
  scale.x = IgesReadScale();
  if (call.dir.type == 408) {
    scale.y = scale.z = scale.x;
  } else {
    scale.y = IgesReadScale();
    scale.z = IgesReadScale();
  }
  const IgesTransforms saved = IgesSaveTransforms();
  IgesTransforms placed = saved;
  trMatrix t, s;
  TranslationMatrix(t, move);
  GetIdentityMatrix(s);
  s.m[0][0] = scale.x;
  s.m[1][1] = scale.y;
  s.m[2][2] = scale.z;
  ClassifyMatrix(s);
  ConcatMatrices(placed.instance, t);
  ConcatMatrices(placed.instance, s);
  ClassifyMatrix(placed.instance);
  IgesRestoreTransforms(placed);
  const bool go = IgesImportEntity((definition + 1) / 2, true, false, false);
  IgesRestoreTransforms(saved);
  return {go, 0};
}

// A subfigure and a network subfigure are read alike, and so are their instances.
IgesEntityResult IgesReadSubfigureDef(const IgesEntityCall& call) { return ReadDefinition(call); }
IgesEntityResult IgesReadNetworkDef(const IgesEntityCall& call) { return ReadDefinition(call); }
IgesEntityResult IgesReadSingularInstance(const IgesEntityCall& call) { return ReadInstance(call); }
IgesEntityResult IgesReadNetworkInstance(const IgesEntityCall& call) { return ReadInstance(call); }

}  // namespace

void RegisterIgesGroupReaders() {
  RegisterIgesEntityReader(402, IgesReadGroup);
  RegisterIgesEntityReader(102, IgesReadComposite);
  RegisterIgesEntityReader(308, IgesReadSubfigureDef);
  RegisterIgesEntityReader(320, IgesReadNetworkDef);
  RegisterIgesEntityReader(408, IgesReadSingularInstance);
  RegisterIgesEntityReader(420, IgesReadNetworkInstance);
}
