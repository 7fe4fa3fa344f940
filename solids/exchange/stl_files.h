#pragma once
// The tessellation of one solid written to a file: ASCII STL, binary STL and our own binary
// facet file (the solids clipboard's faceted copy). Coordinates are part units in the base CS
// of the solid's work piece; the strips are the body's own at its facet tolerance.
//
// ASCII lines end with CR LF on every system, as the files have always been written; numbers
// use "%#g" (the program runs in the "C" numeric locale).
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/vecmat.h"
#include "solids/bi/body_interface.h"

// Triangle k (0 .. n-3) of a strip of points: a, b, c in the order to write them and the unit
// normal that goes with that order. For odd k the points are reversed (k+2, k+1, k) and the
// normal negated component by component, so that a zero component is written as -0. A triangle
// whose cross product is 1e-15 long or less has the normal (1, 0, 0) (negated for odd k).
void StlStripTriangle(const TPt3d* points, int32_t k, TPt3d& a, TPt3d& b, TPt3d& c, TPt3d& normal);

// The triangles of one strip of transformed points; each returns how many it wrote.
int32_t WriteStlStripText(std::FILE* f, const TPt3d* points, int32_t n);
int32_t WriteStlStripBinary(std::FILE* f, const TPt3d* points, int32_t n);

// One 50-byte binary STL record: the normal, the three points (32-bit floats, little-endian)
// and the zero attribute word.
void WriteStlFacetRecord(std::FILE* f, const TPt3d& normal, const TPt3d& a, const TPt3d& b, const TPt3d& c);

// A binary STL file being written: the 80-byte header and a count that is patched in when the
// last facet is out. Every write is checked, so the caller learns whether the file is whole.
class BinaryStlFile {
 public:
  BinaryStlFile() = default;
  ~BinaryStlFile();  // a file never finished is closed, and removed when this made it
  BinaryStlFile(const BinaryStlFile&) = delete;
  BinaryStlFile& operator=(const BinaryStlFile&) = delete;
  // A new file (an existing one truncated) with the header (80 blanks for null) and a zero
  // count. False when it cannot be created or written.
  bool Create(const char* path, const char* header80);
  // An existing binary STL file opened to add facets after its own: its count is read from
  // offset 80. False when it cannot be opened or is shorter than 84 bytes.
  bool Append(const char* path);
  void Facet(const TPt3d& normal, const TPt3d& a, const TPt3d& b, const TPt3d& c);
  void Strip(const TPt3d* points, int32_t n);  // n - 2 triangles by StlStripTriangle
  std::FILE* file() const { return f_; }
  uint32_t count() const { return count_; }
  // The count rewritten at offset 80 and the file closed. True when every byte reached the
  // file; otherwise false, and a file this object created is removed.
  bool Finish();

 private:
  std::FILE* f_ = nullptr;
  std::string path_;
  uint32_t count_ = 0;
  bool created_ = false;
};

// The body's facet strips as binary STL, each point moved by the matrix and then multiplied by
// scale. append false: a new file with the header; true: after the facets of an existing file,
// whose count grows by the new ones. True when the file was written whole.
bool WriteBodyBinaryStl(const char* path, const char* header80, const CBiBody& body, const trMatrix& matrix,
                        double scale, bool append);

// The writers take an open file and close it. cs is the solid's CS (the body's placement).
// True when every byte reached the file (false for a null file).
bool WriteBodyStl(std::FILE* f, int32_t solid, int16_t cs, const CBiBody& body);
bool WriteBodyStlBinary(std::FILE* f, int32_t solid, int16_t cs, const CBiBody& body);

// The one selected solid to a file; with no or several selected solids the alert "select
// exactly one solid" (string 10 of list 56) and false; false when the file cannot be created.
bool ExportSolidStl(const char* path);
bool ExportSolidStlBinary(const char* path);
// A copy of the solid's body tessellated at the tolerance (part units) is written; the solid's
// own body and facets are left as they were. False when the file cannot be created or written
// whole (a file it made is then removed) or the solid has no body.
bool ExportSolidStlWithTolerance(const char* path, int32_t solid, double tolerance);
bool ExportSolidStlBinaryWithTolerance(const char* path, int32_t solid, double tolerance);

// Facet file: a signed 32-bit triangle count, then per triangle three vertices in the STL
// triangle order, each position and normal as six little-endian doubles (144 bytes a triangle).
bool WriteFacetBodyFile(const char* path);

// The part's only solid as an ASCII STL file. False, with an alert, when the part holds no
// solid or several; false when the file cannot be written whole (a file it made is removed).
bool WriteSingleSolidAsciiSTL(const char* path);
