#include "pathdata/xform/path_descend.h"

#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"

bool PathRise(CPath& path, double* d) {
  TPt3d first{}, last{};
  if (d) *d = 0;
  if (!path.first_point(&first, nullptr) || !path.last_point(&last, nullptr)) return false;
  const double rise = last.y - first.y;
  if (d) *d = rise;
  return rise > 0;
}

void MakePathDescend(CPath& path) {
  double d = 0;
  if (!PathRise(path, &d) || d <= 0) return;
  // Reversed, the path starts where it ended, d higher: moved down by d it starts where it did.
  if (!path.reverse()) return;
  trMatrix move;
  TranslationMatrix(move, TPt3d{0, -d, 0});
  path.transform(move);
}
