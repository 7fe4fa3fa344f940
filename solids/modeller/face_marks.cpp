#include "solids/modeller/face_marks.h"

namespace {
template <class Fn>
void EachFace(const CBiBody& body, Fn fn) {
  for (CBiTopology t = body.first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) fn(f);
}
}  // namespace

CBiBody* AttachFaceMarks(CBiBody* out, const CBiBody& body, bool useSelection) {
  if (!out) return out;
  *out = body;
  EachFace(body, [&](CBiFace& f) {
    f.mark_attach(useSelection ? (f.selected() ? 1 : 0) : int32_t(f.entity()));
  });
  return out;
}

void SelectMarkedFaces(const CBiBody& body) {
  EachFace(body, [](CBiFace& f) {
    int32_t mark = 0;
    if (f.mark_attached(&mark) && mark != 0) f.select(0);
  });
}

void RemoveFaceMarks(CBiBody* body) {
  if (!body) return;
  EachFace(*body, [](CBiFace& f) { f.mark_remove(); });
  *body = CBiBody();
}

CBiId MarkFaceSelections(CBiId body, bool selection) {
  CBiBody b;
  AttachFaceMarks(&b, CBiBody(body), selection);
  return body;
}

void ReselectMarkedFaces(CBiId body) { SelectMarkedFaces(CBiBody(body)); }

void RemoveFaceMarks(CBiId body) {
  CBiBody b(body);
  RemoveFaceMarks(&b);
}
