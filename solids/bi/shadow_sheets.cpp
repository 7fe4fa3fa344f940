// Shadow sheets and single-body blocks. The sheet of a stock's top seen along a direction and
// that sheet split by a body's shadow are the modeller's geometry; the interface checks what it
// hands back and applies the id rule. A body put into a memory block and received back keeps
// its ids, so that face lists kept by id still name its faces.
#include <cmath>
#include <memory>

#include "solids/bi/body_store.h"

namespace bi {
namespace {

Body* SolidBody(CBiId id) {
  Body* b = TheStore().body(id);
  if (!b) return Fail(id ? kBiErrNoSuchBody : kBiErrBadArgument), nullptr;
  if (b->flags & kBodyFacet) return Fail(kBiErrWrongKind), nullptr;
  return b;
}

}  // namespace
}  // namespace bi

using namespace bi;

CBiId BiBodyToSheetBodyByShadow(CBiId body, const CBiUnitVector& direction) {
  Kernel* k = Modeller();
  if (!k) return CBiId{};
  Body* b = SolidBody(body);
  if (!b) return CBiId{};
  if (!UnitDirection(direction)) return Fail(kBiErrBadArgument), CBiId{};
  std::unique_ptr<Shape> made;
  try {
    made = k->shadowSheet(*b->shape, direction);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
    made.reset();
  }
  if (!made) return FailKernel(kBiErrNotDone), CBiId{};
  if (made->topology().count(kFace) == 0) return Fail(kBiErrEmptyResult), CBiId{};
  Body* r = AddFreshBody(std::move(made));
  Succeed();
  return CBiId{r->id};
}

CBiIdPair BiBodyMakeShadowOnSheet(CBiId body, CBiId sheet, const CBiUnitVector& direction, int32_t* count,
                                  std::vector<UBiEntity>* entities, bool allFaces) {
  if (count) *count = 0;
  if (entities) entities->clear();
  Kernel* k = Modeller();
  if (!k) return {};
  Body* b = SolidBody(body);
  Body* s = b ? SolidBody(sheet) : nullptr;
  if (!s) return {};
  if (!UnitDirection(direction)) return Fail(kBiErrBadArgument), CBiIdPair{};
  History h;
  std::vector<int> faces;
  std::unique_ptr<Shape> split, copy;
  try {
    split = k->shadowOnSheet(*b->shape, *s->shape, direction, h, faces);
    if (split) copy = k->copy(*b->shape);
  } catch (const std::exception&) {
    k->setError(kBiErrModellerFailure);
    split.reset();
    copy.reset();
  }
  if (!split || !copy) return FailKernel(kBiErrNotDone), CBiIdPair{};
  const Topology& t = split->topology();
  for (int f : faces)
    if (f < 0 || size_t(f) >= t.count(kFace)) return Fail(kBiErrModellerFailure), CBiIdPair{};
  if (allFaces) {
    faces.clear();
    for (size_t f = 0; f < t.count(kFace); ++f) faces.push_back(int(f));
  }
  const History same = History::Identity(b->shape->topology());
  Body* first = AddDerivedBody(std::move(copy), same, {b});
  if (!first) return FailKernel(kBiErrNotDone), CBiIdPair{};
  Body* second = AddDerivedBody(std::move(split), h, {s});
  if (!second) {
    TheStore().bodies.erase(first->id);
    return FailKernel(kBiErrNotDone), CBiIdPair{};
  }
  if (entities)
    for (int f : faces) entities->push_back(TheStore().tagOf(second->id, kFace, second->attrs[kFace][size_t(f)].id));
  if (count) *count = int32_t(faces.size());
  Succeed();
  return {CBiId{first->id}, CBiId{second->id}};
}

int BiBodyTransmitToMemBlk(CBiId body, std::vector<uint8_t>& out) {
  if (!Modeller()) return BiError();
  Body* b = TheStore().body(body);
  if (!b) return Fail(body ? kBiErrNoSuchBody : kBiErrBadArgument);
  std::vector<uint8_t> block;
  if (!WriteContainer({b}, 0, TheStore().nextId, block)) return FailKernel(kBiErrModellerFailure);
  out.insert(out.end(), block.begin(), block.end());
  Succeed();
  return 0;
}

CBiId BiBodyReceiveFromMemBlk(const uint8_t* data, size_t len) {
  if (!Modeller()) return CBiId{};
  uint64_t next = 0;
  std::vector<std::unique_ptr<Body>> read;
  if (!data || !ReadContainer(data, len, next, read)) return CBiId{};
  if (read.size() != 1) return Fail(kBiErrBadArgument), CBiId{};
  Store& s = TheStore();
  std::unique_ptr<Body> b = std::move(read.front());
  // Ids only grow: the block's ids all lie below the counter it was written with.
  s.nextId = std::max(s.nextId, next);
  if (s.bodies.count(b->id)) {
    b->id = s.newId();
    b->self.id = b->id;
  }
  b->reindex();
  const uint64_t id = b->id;
  s.bodies.emplace(id, std::move(b));
  Succeed();
  return CBiId{id};
}
