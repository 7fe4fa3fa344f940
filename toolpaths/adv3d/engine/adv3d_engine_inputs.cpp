/*
 * Loads STL triangles into a mesh and a containment script into closed loops of points. Both
 * readers take the whole file into memory, tell a missing file from a damaged one, and collect
 * their results in local vectors. The caller's mesh or loops are extended only after the last
 * check has passed, so a refused file leaves them as they were. Arcs in the script are flattened
 * to chords on the way, and loops end without repeating their first point.
 */
#include "toolpaths/adv3d/engine/adv3d_engine_inputs.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace Adv3DEngine {

namespace {

// Added to an entry's own position to mark it as an arc centre: a clockwise centre at entry 1 is
// written 0x4000001.
constexpr int64_t kClockwiseCentre = 0x4000000;
constexpr int64_t kCounterClockwiseCentre = 0x5000000;
constexpr size_t kStlHeader = 80;
constexpr size_t kStlFacet = 50;

bool ReadWhole(const std::string& path, std::string& out, bool* missing) {
  // The stat call comes first so that a path that is not there can be told from a file that will
  // not open.
  struct stat st {};
  *missing = ::stat(path.c_str(), &st) != 0;
  if (*missing) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The numbers of one bracketed list "[r: 1.5, 2, ...]" from pos, which is left after the "]".
bool ReadList(const std::string& s, size_t& pos, const char* tag, std::vector<double>& out) {
  // Anything before the next bracket is skipped, so the lists must be asked for in the order they
  // are written. On failure pos stays put, but out may already hold some numbers.
  const size_t open = s.find('[', pos);
  if (open == std::string::npos) return false;
  size_t i = open + 1;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  const size_t tagLen = std::strlen(tag);
  if (s.compare(i, tagLen, tag) != 0) return false;
  i += tagLen;
  const size_t close = s.find(']', i);
  if (close == std::string::npos) return false;
  const std::string body = s.substr(i, close - i);
  const char* c = body.c_str();
  while (true) {
    while (*c && (std::isspace(static_cast<unsigned char>(*c)))) ++c;
    if (!*c) break;
    char* end = nullptr;
    const double v = std::strtod(c, &end);
    // strtod also accepts words such as "inf" and "nan", hence the finiteness test.
    if (end == c || !std::isfinite(v)) return false;
    out.push_back(v);
    c = end;
    while (*c && std::isspace(static_cast<unsigned char>(*c))) ++c;
    // Numbers must be separated by commas; a comma after the last one is accepted.
    if (*c == ',') ++c;
    else if (*c) return false;
  }
  pos = close + 1;
  return true;
}

// Appends the points after from, which the loop already holds, up to and including to. from may
// refer to an element of the loop, so it must be read before the first push_back, which can move
// the storage.
void AddArc(Loop& loop, const XY& from, const XY& centre, const XY& to, bool clockwise,
            double chordTol) {
  const double r = std::hypot(from.x - centre.x, from.y - centre.y);
  double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
  double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
  // Angles from atan2 jump at 180 degrees: counter-clockwise from 170 to -170 gives -340, which
  // becomes 20. Equal ends give a full turn.
  double sweep = clockwise ? a0 - a1 : a1 - a0;
  while (sweep <= 0) sweep += 2 * M_PI;
  while (sweep > 2 * M_PI) sweep -= 2 * M_PI;
  int n = 1;
  if (r > chordTol && chordTol > 0) {
    // The largest angle whose chord stays within chordTol of the arc. For radius 10 and tolerance
    // 0.01 it is 0.0894 radians, so a quarter turn takes 18 chords.
    const double step = 2 * std::acos(1 - chordTol / r);
    n = std::max(1, int(std::ceil(sweep / step)));
  }
  n = std::min(n, 4096);
  for (int i = 1; i < n; ++i) {
    const double t = a0 + (clockwise ? -1 : 1) * sweep * i / n;
    loop.push_back({centre.x + r * std::cos(t), centre.y + r * std::sin(t)});
  }
  // The given end point is used instead of a computed one, because the loop's closing test
  // compares coordinates exactly.
  loop.push_back(to);
}

}  // namespace

// The vertices of an ASCII file ("solid", then per facet "facet normal", "outer loop", three
// "vertex x y z", "endloop", "endfacet", then "endsolid"): false for any other word, a facet
// without three vertices, a number that does not parse or is not finite, or a missing end.
bool ReadAsciiStl(const std::string& text, std::vector<TPt3d>& vertices) {
  // Vertices are appended as they are read, so after a false result the vector may hold part of
  // the file; the caller passes a scratch vector.
  const char* c = text.c_str();
  const char* end = c + text.size();
  auto word = [&](std::string& w) {
    while (c < end && std::isspace(static_cast<unsigned char>(*c))) ++c;
    const char* s = c;
    while (c < end && !std::isspace(static_cast<unsigned char>(*c))) ++c;
    w.assign(s, c);
    return !w.empty();
  };
  auto number = [&](double& v) {
    std::string w;
    if (!word(w)) return false;
    char* stop = nullptr;
    v = std::strtod(w.c_str(), &stop);
    // The whole word must be consumed, so "1.5x" is refused.
    return *stop == 0 && std::isfinite(v);
  };
  auto skipLine = [&] {
    while (c < end && *c != '\n') ++c;
  };
  std::string w;
  if (!word(w) || w != "solid") return false;
  // The name may hold several words, which would otherwise be taken for keywords.
  skipLine();  // the solid's name
  while (word(w)) {
    // Reading stops here and later text is ignored. A solid without facets is accepted.
    if (w == "endsolid") return true;
    // The normal has to parse, but its values are not used.
    double n[3];
    if (w != "facet" || !word(w) || w != "normal" || !number(n[0]) || !number(n[1]) || !number(n[2]))
      return false;
    if (!word(w) || w != "outer" || !word(w) || w != "loop") return false;
    for (int k = 0; k < 3; ++k) {
      TPt3d p;
      if (!word(w) || w != "vertex" || !number(p.x) || !number(p.y) || !number(p.z)) return false;
      vertices.push_back(p);
    }
    if (!word(w) || w != "endloop" || !word(w) || w != "endfacet") return false;
  }
  // The text ran out before "endsolid", as in a file cut short.
  return false;
}

ReadResult AppendStl(const std::string& path, SurfEngine::DropMesh& mesh) {
  std::string bytes;
  bool missing = false;
  if (!ReadWhole(path, bytes, &missing)) return missing ? ReadResult::kMissing : ReadResult::kDamaged;
  uint32_t count = 0;
  if (bytes.size() >= kStlHeader + 4) std::memcpy(&count, bytes.data() + kStlHeader, 4);
  // The size must match the count exactly: 12 triangles need 84 + 600 = 684 bytes. Widening count
  // before the multiplication keeps a large value from wrapping in 32 bits.
  const bool binary = bytes.size() >= kStlHeader + 4 && bytes.size() == kStlHeader + 4 + size_t(count) * kStlFacet;
  if (!binary) {
    // A binary header may start with "solid" too: the text form is only tried when the sizes
    // do not fit.
    std::vector<TPt3d> vertices;
    if (!ReadAsciiStl(bytes, vertices)) return ReadResult::kDamaged;
    // Indices continue from the vertices already in the mesh, so base is taken before the new ones
    // are added. This lets several files share one mesh.
    const uint32_t base = uint32_t(mesh.vertices.size());
    for (uint32_t i = 0; i < uint32_t(vertices.size()); ++i) mesh.indices.push_back(base + i);
    mesh.faces.insert(mesh.faces.end(), vertices.size() / 3, 0);
    mesh.vertices.insert(mesh.vertices.end(), vertices.begin(), vertices.end());
    return ReadResult::kOk;
  }
  std::vector<TPt3d> vertices;
  vertices.reserve(size_t(count) * 3);
  for (uint32_t t = 0; t < count; ++t) {
    // Each record holds a 12-byte normal, three 12-byte points and 2 more bytes. The points of
    // triangle 1 start at 84 + 50 + 12 = 146.
    const char* f = bytes.data() + kStlHeader + 4 + size_t(t) * kStlFacet + 12;  // past the normal
    for (int k = 0; k < 3; ++k) {
      float c[3];
      std::memcpy(c, f + 12 * k, sizeof c);
      if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
        return ReadResult::kDamaged;
      vertices.push_back({c[0], c[1], c[2]});
    }
  }
  const uint32_t base = uint32_t(mesh.vertices.size());
  for (uint32_t i = 0; i < uint32_t(vertices.size()); ++i) mesh.indices.push_back(base + i);
  mesh.faces.insert(mesh.faces.end(), count, 0);
  mesh.vertices.insert(mesh.vertices.end(), vertices.begin(), vertices.end());
  return ReadResult::kOk;
}

// Each call in the script gives one loop, from a list of coordinate pairs and a list with one
// index per pair.
ReadResult ReadBoundaryScript(const std::string& path, int32_t expected, double chordTol,
                              std::vector<Loop>& loops) {
  std::string text;
  bool missing = false;
  if (!ReadWhole(path, text, &missing)) return missing ? ReadResult::kMissing : ReadResult::kDamaged;
  std::vector<Loop> found;
  size_t pos = 0;
  static const char kCall[] = "Create2DBoundary(";
  while ((pos = text.find(kCall, pos)) != std::string::npos) {
    // The array's size includes its terminating zero, which is not in the text.
    pos += sizeof kCall - 1;
    std::vector<double> coords, indices;
    if (!ReadList(text, pos, "r:", coords) || !ReadList(text, pos, "i:", indices))
      return ReadResult::kDamaged;
    if (coords.size() % 2 != 0 || coords.size() / 2 != indices.size() || indices.size() < 2)
      return ReadResult::kDamaged;
    Loop loop;
    bool centrePending = false, clockwise = false;
    XY centre;
    for (size_t i = 0; i < indices.size(); ++i) {
      const double raw = indices[i];
      if (raw != std::floor(raw)) return ReadResult::kDamaged;
      const int64_t v = int64_t(raw);
      const XY q{coords[2 * i], coords[2 * i + 1]};
      int64_t kind = 0;
      // An index must equal its own position, alone or with a centre mark. The entries 0,
      // 0x5000001, 2 read as a start point, a counter-clockwise centre and the arc's end point.
      if (v - kClockwiseCentre == int64_t(i)) kind = kClockwiseCentre;
      else if (v - kCounterClockwiseCentre == int64_t(i)) kind = kCounterClockwiseCentre;
      else if (v != int64_t(i)) return ReadResult::kDamaged;
      if (kind != 0) {
        // A centre comes after a point and before the arc's end point.
        if (loop.empty() || centrePending) return ReadResult::kDamaged;
        centrePending = true;
        clockwise = kind == kClockwiseCentre;
        centre = q;
        continue;
      }
      if (centrePending) {
        AddArc(loop, loop.back(), centre, q, clockwise, chordTol);
        centrePending = false;
      } else {
        loop.push_back(q);
      }
    }
    // A centre as the last entry has no end point for its arc.
    if (centrePending) return ReadResult::kDamaged;
    // The closing point repeats the first.
    if (loop.size() > 1 && loop.front().x == loop.back().x && loop.front().y == loop.back().y)
      loop.pop_back();
    found.push_back(std::move(loop));
  }
  // The number of loops must be the one the caller expects, so a script with calls missing is
  // refused.
  if (int32_t(found.size()) != expected) return ReadResult::kDamaged;
  loops.insert(loops.end(), found.begin(), found.end());
  return ReadResult::kOk;
}

}  // namespace Adv3DEngine
