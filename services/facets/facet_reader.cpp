#include "services/facets/facet_reader.h"


#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

#include "platform/le_bytes.h"
#include "platform/file_bytes.h"

namespace {

constexpr size_t kStlHeader = 80;
constexpr size_t kStlFacetBytes = 50;
constexpr size_t kRawFacetBytes = 3 * 6 * 8;  // three corners of six doubles
constexpr int32_t kMaxRawBlock = 10000000;
// The ASCII reader takes lines in pieces of at most 1,023 characters, the kind test in pieces of
// at most 1,022: a longer line is taken as several lines, as a fixed line buffer reads it.
constexpr size_t kStlLineRoom = 1024;
constexpr size_t kKindLineRoom = 1023;
constexpr size_t kAsciiProbe = 1024;

float GetLEFloat(const uint8_t* p) {
  const uint32_t bits = uint32_t(GetLE32(p));
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

// A cursor over the bytes that never moves past their end.
struct ByteCursor {
  const uint8_t* p;
  size_t left;
  bool Int32(int32_t* v) {
    if (left < 4) return false;
    *v = GetLE32(p);
    p += 4;
    left -= 4;
    return true;
  }
  // Room for count elements of elemSize bytes each.
  bool Holds(int64_t count, size_t elemSize) const {
    return count >= 0 && uint64_t(count) <= left / elemSize;
  }
};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Lines as a fixed buffer of `room` bytes reads them: at most room - 1 characters, the line end
// included, then a zero; a NUL byte inside ends the piece's text where it stands.
class LinePieces {
 public:
  LinePieces(const char* text, size_t size, size_t room) : p_(text), left_(size), room_(room) {}
  bool Next(char* buf) {
    if (left_ == 0) return false;
    size_t n = 0;
    while (n + 1 < room_ && n < left_) {
      const char c = p_[n++];
      if (c == '\n') break;
    }
    std::memcpy(buf, p_, n);
    buf[n] = '\0';
    p_ += n;
    left_ -= n;
    return true;
  }

 private:
  const char* p_;
  size_t left_;
  size_t room_;
};

// The bytes as a text-mode read gives them: a CR before an LF is dropped.
std::vector<char> TextModeBytes(const uint8_t* bytes, size_t size) {
  std::vector<char> text;
  text.reserve(size);
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\r' && i + 1 < size && bytes[i + 1] == '\n') continue;
    text.push_back(char(bytes[i]));
  }
  return text;
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  return c;
}

// Three numbers as "%lf%lf%lf" scans them, in the C locale whatever the program's.
bool ScanThree(const char* s, double out[3]) {
  for (int i = 0; i < 3; ++i) {
    char* end = nullptr;
    out[i] = strtod_l(s, &end, CLocale());
    if (end == s) return false;
    s = end;
  }
  return true;
}

void AppendFacet(FacetFileReader& r, const double corners[3][3], const double normal[3]) {
  for (int c = 0; c < 3; ++c) {
    const int32_t number = int32_t(r.vertexIndices.size());
    r.positions.insert(r.positions.end(), corners[c], corners[c] + 3);
    r.normals.insert(r.normals.end(), normal, normal + 3);
    r.vertexIndices.push_back(number);
    r.normalIndices.push_back(number);
  }
  r.loopCounts.push_back(1);
  r.cornerCounts.push_back(3);
}

}  // namespace

void FacetFileReader::Clear() {
  facetValues.clear();
  vertexIndices.clear();
  loopCounts.clear();
  normalIndices.clear();
  cornerCounts.clear();
  positions.clear();
  normals.clear();
}

int32_t FacetFileReader::GetStlFileKind(const uint8_t* bytes, size_t size) {
  if (!bytes) return -1;
  if (size >= kStlHeader + 4) {
    const int64_t count = GetLE32(bytes + kStlHeader);
    if (int64_t(size) == int64_t(kStlHeader + 4) + int64_t(kStlFacetBytes) * count) return 2;
  }
  if (size < 15) return -1;
  static const char* const kWords[4] = {"solid", "facet", "vertex", "endfacet"};
  bool seen[4] = {};
  char buf[kKindLineRoom];
  LinePieces lines(reinterpret_cast<const char*>(bytes), size, sizeof buf);
  while (lines.Next(buf)) {
    for (char* c = buf; *c; ++c) *c = LowerAscii(*c);
    bool all = true;
    for (int w = 0; w < 4; ++w) {
      if (!seen[w] && std::strstr(buf, kWords[w])) seen[w] = true;
      all = all && seen[w];
    }
    if (all) return 1;
  }
  return -1;
}

int32_t FacetFileReader::ReadStlFile(const uint8_t* bytes, size_t size) {
  if (GetStlFileKind(bytes, size) == -1) return -1;
  const std::vector<char> text = TextModeBytes(bytes, size);
  char probe[kAsciiProbe + 1];
  const size_t probeLen = std::min(text.size(), kAsciiProbe);
  std::memcpy(probe, text.data(), probeLen);
  probe[probeLen] = '\0';  // the search stops at the first NUL byte
  for (char* c = probe; *c; ++c) *c = LowerAscii(*c);

  if (std::strstr(probe, "facet normal")) {
    // Number lines in groups of four: the facet normal, then its three corners. Only whole
    // facets are kept, so a file that ends inside a facet still has three corners a facet.
    char buf[kStlLineRoom];
    LinePieces lines(text.data(), text.size(), sizeof buf);
    double normal[3] = {}, corners[3][3] = {};
    int state = 0;  // 0: the next number line is a normal; 1 to 3: the corner it gives
    while (lines.Next(buf)) {
      for (char* c = buf; *c; ++c) *c = LowerAscii(*c);
      if (!std::strstr(buf, "facet") && !std::strstr(buf, "vertex")) continue;
      char* s = buf;
      for (; *s; ++s) {
        const unsigned char u = static_cast<unsigned char>(*s);
        if (u >= 32 && u < 127) break;  // printable: the leading run ends
        *s = ' ';
      }
      s = buf;
      while (*s == ' ' || IsAsciiLetter(*s)) ++s;
      double v[3];
      if (!ScanThree(s, v)) continue;
      if (state == 0) {
        std::memcpy(normal, v, sizeof v);
        state = 1;
        continue;
      }
      std::memcpy(corners[state - 1], v, sizeof v);
      if (++state == 4) {
        AppendFacet(*this, corners, normal);
        state = 0;
      }
    }
    return 0;
  }

  // Binary: the count must be backed by the bytes after it, whatever bytes it was read from.
  ByteCursor in{bytes, size};
  if (size < kStlHeader + 4) return -1;
  in.p += kStlHeader;
  in.left -= kStlHeader;
  int32_t count = 0;
  in.Int32(&count);
  if (count <= 0) return 0;
  if (!in.Holds(count, kStlFacetBytes)) return -1;
  positions.reserve(positions.size() + size_t(count) * 9);
  normals.reserve(normals.size() + size_t(count) * 9);
  for (int32_t f = 0; f < count; ++f) {
    const uint8_t* rec = in.p + size_t(f) * kStlFacetBytes;
    double normal[3], corners[3][3];
    for (int k = 0; k < 3; ++k) normal[k] = GetLEFloat(rec + 4 * k);
    for (int c = 0; c < 3; ++c)
      for (int k = 0; k < 3; ++k) corners[c][k] = GetLEFloat(rec + 12 + 12 * c + 4 * k);
    AppendFacet(*this, corners, normal);
  }
  return 0;
}

int32_t FacetFileReader::ReadFacetBodyFile(const uint8_t* bytes, size_t size) {
  if (ReadFBN2File(bytes, size) == 0) return 0;
  // The raw form starts afresh: what a failed "FBN2" read left must not mix with its corners.
  Clear();
  if (!bytes) return -1;
  ByteCursor in{bytes, size};
  int32_t count = 0;
  while (in.Int32(&count) && count > 0) {
    if (count > kMaxRawBlock || !in.Holds(count, kRawFacetBytes)) return -1;
    for (int32_t f = 0; f < count; ++f) {
      double corners[3][3], normal[3] = {};
      for (int c = 0; c < 3; ++c) {
        const uint8_t* corner = in.p + 48 * c;
        for (int k = 0; k < 3; ++k) corners[c][k] = GetLEDouble(corner + 8 * k);
        for (int k = 0; k < 3; ++k) normal[k] = GetLEDouble(corner + 24 + 8 * k);
        // Each corner carries its own normal: the one of the facet is not assumed.
        const int32_t number = int32_t(vertexIndices.size());
        positions.insert(positions.end(), corners[c], corners[c] + 3);
        normals.insert(normals.end(), normal, normal + 3);
        vertexIndices.push_back(number);
        normalIndices.push_back(number);
      }
      loopCounts.push_back(1);
      cornerCounts.push_back(3);
      in.p += kRawFacetBytes;
      in.left -= kRawFacetBytes;
    }
  }
  return 0;
}

int32_t FacetFileReader::ReadFBN2File(const uint8_t* bytes, size_t size) {
  Clear();
  if (!bytes) return -1;
  ByteCursor in{bytes, size};
  if (size < 4 || std::memcmp(bytes, "FBN2", 4) != 0) return -2;
  in.p += 4;
  in.left -= 4;
  int32_t version = 0;
  if (!in.Int32(&version) || version != 1) return -2;
  std::vector<int32_t>* ints[5] = {&facetValues, &vertexIndices, &loopCounts, &normalIndices,
                                   &cornerCounts};
  for (std::vector<int32_t>* list : ints) {
    int32_t n = 0;
    if (!in.Int32(&n) || !in.Holds(n, 4)) {
      Clear();
      return -1;
    }
    list->resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) (*list)[size_t(i)] = GetLE32(in.p + 4 * size_t(i));
    in.p += 4 * size_t(n);
    in.left -= 4 * size_t(n);
  }
  for (std::vector<double>* list : {&positions, &normals}) {
    int32_t n = 0;
    if (!in.Int32(&n) || !in.Holds(n, 8)) {
      Clear();
      return -1;
    }
    list->resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) (*list)[size_t(i)] = GetLEDouble(in.p + 8 * size_t(i));
    in.p += 8 * size_t(n);
    in.left -= 8 * size_t(n);
  }
  return 0;
}

int32_t FacetFileReader::ToFacetRep(FacetRep* rep) const {
  if (!rep) return -2;
  if (loopCounts.empty()) return -1;
  constexpr size_t kMax = size_t(std::numeric_limits<int32_t>::max());
  const size_t n = vertexIndices.size();
  if (loopCounts.size() > kMax || n > kMax / 3) return -1;
  // Every corner needs its vertex among the positions and a normal of its own.
  if (normals.size() / 3 < n) return -1;
  const size_t vertexCount = positions.size() / 3;
  for (int32_t v : vertexIndices)
    if (v < 0 || size_t(v) >= vertexCount) return -1;
  // The record carries no count of facet values: the caller reads one a facet.
  if (!facetValues.empty() && facetValues.size() < loopCounts.size()) return -1;

  const size_t room = n ? n : 1;
  int32_t* indices = static_cast<int32_t*>(std::malloc(room * sizeof(int32_t)));
  float* vertices = static_cast<float*>(std::malloc(3 * room * sizeof(float)));
  float* norms = static_cast<float*>(std::malloc(3 * room * sizeof(float)));
  int32_t* values = nullptr;
  bool ok = indices && vertices && norms;
  if (ok && !facetValues.empty()) {
    values = static_cast<int32_t*>(std::malloc(facetValues.size() * sizeof(int32_t)));
    ok = values != nullptr;
  }
  if (!ok) {
    std::free(indices);
    std::free(vertices);
    std::free(norms);
    std::free(values);
    return -1;
  }
  for (size_t j = 0; j < n; ++j) {
    const size_t v = size_t(vertexIndices[j]);
    for (int k = 0; k < 3; ++k) {
      vertices[3 * j + k] = float(positions[3 * v + k]);
      norms[3 * j + k] = float(normals[3 * j + k]);  // by corner order, not through its index list
    }
    indices[j] = int32_t(j);
  }
  if (values) {
    std::memcpy(values, facetValues.data(), facetValues.size() * sizeof(int32_t));
    rep->facetValues = values;
  }
  rep->numFacets = int32_t(loopCounts.size());
  rep->numVertices = int32_t(n);
  rep->numIndices = int32_t(n);
  rep->vertices = vertices;
  rep->indices = indices;
  rep->normals = norms;
  return 0;
}

int32_t FacetBytesToRep(const uint8_t* bytes, size_t size, FacetRep* rep, int32_t form) {
  if (!rep) return -2;
  FacetFileReader reader;
  switch (form) {
    case kFacetFormAuto:
      if (reader.ReadStlFile(bytes, size) == -1 || reader.loopCounts.empty()) {
        if (reader.ReadFacetBodyFile(bytes, size) != 0) return -1;
      }
      break;
    case kFacetFormStl:
      if (reader.ReadStlFile(bytes, size) != 0) return -1;
      break;
    case kFacetFormBody:
      if (reader.ReadFacetBodyFile(bytes, size) != 0) return -1;
      break;
    default:
      return -1;
  }
  return reader.ToFacetRep(rep);
}

int32_t FacetFileToRep(const char* path, FacetRep* rep, int32_t form) {
  if (!rep) return -2;
  std::vector<uint8_t> bytes;
  if (!path || !ReadWholeFile(path, &bytes)) return -1;
  return FacetBytesToRep(bytes.data(), bytes.size(), rep, form);
}

int32_t FreeFacetRep(FacetRep* rep) {
  if (!rep) return -1;
  std::free(rep->vertices);
  std::free(rep->indices);
  std::free(rep->normals);
  std::free(rep->facetValues);
  return 0;
}
