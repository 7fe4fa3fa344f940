/*
 * Writes a number on each face of a body, reselects faces by it or removes it.
 */
#include "toolpaths/solidsupport/face_marks.h"

namespace {
template <class Fn>
void EachFace(CBiId body, Fn fn) {
  for (CBiTopology t = CBiBody(body).first_topology(); t.is(); t = t.next())
    for (CBiFace f = t.first_face(); f.is(); f = f.next()) fn(f);
}
}  // namespace

CBiId MarkFaceSelections(CBiId body, bool selection) {
  EachFace(body, [&](CBiFace& f) { f.mark_attach(selection ? (f.selected() ? 1 : 0) : int32_t(f.entity())); });
  return body;
}

void RemoveFaceMarks(CBiId body) {
  EachFace(body, [](CBiFace& f) { f.mark_remove(); });
}

void ReselectMarkedFaces(CBiId body) {
  EachFace(body, [](CBiFace& f) {
    int32_t mark = 0;
    // A face with mark 0 or no mark keeps its selection state; nothing is deselected here.
    if (f.mark_attached(&mark) && mark != 0) f.select();
  });
}
