#pragma once
// Text and small images handed to OpenGL: one-bit text bitmaps for glBitmap (the label cache)
// and RGBA textures of texts and pixel maps (the texture cache). Texts are rasterised by the
// toolbox's own text (FreeType through the port layer), so sizes and boxes come from the same
// font metrics as the port's text.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/quickdraw.h"

// Our font handle: the port's font, size and face; one handle per distinct font, kept for the
// process, so that its value can key the caches as a font object's would.
struct GLFont {
  int16_t font = 0;
  int16_t size = 0;
  uint8_t face = 0;
};
using GLFontHandle = const GLFont*;
GLFontHandle GetGLFont(int16_t font, int16_t size, uint8_t face);
GLFontHandle GetPortGLFont(GrafPtr port);

// h = h x 64 + c over the signed bytes, in 32-bit unsigned arithmetic.
uint32_t TextHash(const std::string& text);
uint32_t LabelKey(const std::string& text, const int32_t size[2]);
uint32_t StringTextureKey(const std::string& text, GLFontHandle font);
uint32_t BitmapTextureKey(const void* bitmap);
inline uint32_t KeyBucket(uint32_t key) { return key & 0x7F; }

// One-bit bitmaps of texts: rows bottom-up, each row padded to an even number of bytes.
class CLabelBitmapCache {
 public:
  virtual ~CLabelBitmapCache() { Clear(); }
  const std::vector<uint8_t>* Find(const std::string& text, const int32_t size[2]) const;
  void Insert(const std::string& text, const int32_t size[2], const uint8_t* bits, int32_t length);
  void Clear();
  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }

 private:
  struct LabelEntry {
    std::string text;
    std::vector<uint8_t> bits;
    uint32_t key = 0;
    int32_t width = 0, height = 0;
  };
  int32_t capacity_ = 1024;
  std::map<uint32_t, std::list<std::unique_ptr<LabelEntry>>> buckets_;
  int32_t count_ = 0;
};

// The smallest powers of two (at least 1) not below the sizes.
int32_t PowerOfTwoAtLeast(int32_t n);
// A pixel map's pixels (0x00RRGGBB words) in the top rows of a power-of-two BGRA canvas, rows
// bottom-up; the key colour's pixels get alpha 0, the others 255, and the rest of the canvas
// is the key colour. size and pow2 receive the image's and the canvas's sizes.
std::vector<uint8_t> BitmapToRGBA(const PixMap& bitmap, uint32_t keyColour, int32_t size[2], int32_t pow2[2]);

class CFontStringTextureCache {
 public:
  virtual ~CFontStringTextureCache();
  struct Extent {
    double x = 0, y = 0;
  };
  // The texture of a text in a font at a box size; made (rasterised, uploaded) when new.
  bool FindOrCreateString(const std::string& text, GLFontHandle font, uint32_t* texture, Extent* extent,
                          const int32_t size[2]);
  // The texture of a pixel map, its key colour transparent.
  bool FindOrCreateBitmap(const PixMap* bitmap, uint32_t keyColour, uint32_t* texture, Extent* extent);
  void Clear();
  int32_t Count() const { return count_; }

 private:
  struct TextureEntry {
    uint32_t texture = 0;
    std::string text;
    GLFontHandle font = nullptr;
    int32_t texW = 0, texH = 0, imageW = 0, imageH = 0;
    const void* bitmap = nullptr;
    uint64_t key = 0;
  };
  TextureEntry* Make(uint32_t key, const std::vector<uint8_t>& pixels, const int32_t size[2], const int32_t pow2[2]);
  int32_t capacity_ = 1024;
  std::map<uint32_t, std::list<TextureEntry>> buckets_;
  int32_t count_ = 0;
};

// The text and texture caches of one device's context.
class CGLBitmapRenderer : public CFontStringTextureCache {
 public:
  CLabelBitmapCache& Labels() { return labels_; }
  // The one reusable texture of drawn images: remade larger when an image does not fit, else
  // its top rows refilled. Returns its name.
  uint32_t UpdateTexture(int32_t width, int32_t height, const uint8_t* pixels);

 private:
  CLabelBitmapCache labels_;
  uint32_t texture_ = 0;
  int32_t textureW_ = 0, textureH_ = 0;
};
// The renderer of the current device (made with it; its caches go when the context is remade).
CGLBitmapRenderer* CurrentBitmapRenderer();

// A text as a one-bit bitmap of the toolbox's own glyphs in a font (box: the text's width by
// the font's ascent + descent), from the label cache when it is there. Empty when it cannot be made.
std::vector<uint8_t> RenderStringBits(CLabelBitmapCache& cache, GLFontHandle font, const std::string& text,
                                      int32_t size[2], int32_t* ascent);
// Formats into the 8,192-character buffer of the text drawing, at most 8,191 characters: texts
// reach it as the argument of "%s", never as the format.
std::string FormatGLText(const char* format, ...) __attribute__((format(printf, 1, 2)));
