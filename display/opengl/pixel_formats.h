#pragma once
// Choosing the pixel format of a drawable. The rules rate format descriptions, so they run as
// pure functions over a table: the EGL (or GLX) configurations of the display, each described
// by its attributes, or any table a test writes.
#include <cstdint>

enum PixelFormatFlags : uint32_t {
  kPfdDrawToWindow = 0x4,
  kPfdDrawToBitmap = 0x8,
  kPfdSupportOpenGL = 0x20,
  kPfdGenericFormat = 0x40,
  kPfdDoubleBuffer = 0x1,
  kPfdSwapCopy = 0x400,
  kPfdGenericAccelerated = 0x1000,
};

struct PixelFormatDesc {
  uint32_t flags = 0;
  bool rgba = true;        // else a colour-index format
  int32_t colorBits = 0;   // without alpha, as the buffer size counts them
  int32_t alphaBits = 0;
  int32_t depthBits = 0;
  int32_t stencilBits = 0;
  int32_t layerType = 0;   // 0 the main plane
  int32_t reserved = 0;    // overlay and underlay planes
};

// The formats of one drawable, numbered from 1.
class PixelFormatTable {
 public:
  virtual ~PixelFormatTable() = default;
  virtual int32_t Count() const = 0;
  // False when format `index` cannot be described.
  virtual bool Describe(int32_t index, PixelFormatDesc* out) const = 0;
};

// 0 = unusable.
int32_t RatePixelFormat(const PixelFormatDesc& pfd, int32_t colorBits, bool toBitmap, bool softwareOnly);
// Format 1 when nothing qualifies; ties go to the higher index.
int32_t PickPixelFormat(const PixelFormatTable& table, int32_t colorBits, bool toBitmap, bool softwareOnly);
// The default for windows (colorBits takes no part): format 1 when nothing qualifies, ties keep
// the lower index, -1 when a format cannot be described.
int32_t PickWindowPixelFormat(const PixelFormatTable& table, int32_t colorBits, bool a, bool b);

// Once set, formats are chosen for software OpenGL for the rest of the run.
void SetForceSoftwareGL(bool on);
bool GetForceSoftwareGL();
