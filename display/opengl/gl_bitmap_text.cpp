/*
 * Turns strings and pixel maps into pixels OpenGL can draw, and caches the results.
 * RenderStringBits measures a text in an offscreen QuickDraw port, asks the label cache for that
 * text and size, and draws the text only on a miss. FindOrCreateString expands such bits into a
 * white RGBA canvas, and FindOrCreateBitmap converts a pixel map; Make uploads either one as a
 * texture. Cache keys are 32-bit hashes that may collide, so lookups also compare the stored
 * identity. The texture methods need the context that owns their textures to be current.
 */
#include "display/opengl/gl_bitmap_text.h"

#include "display/opengl/gl_check.h"
#include "display/opengl/opengl_render.h"
#include "display/opengl/opengl_render_device.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <tuple>

#define GLC(call)                           \
  do {                                      \
    call;                                   \
    CheckGLCall(#call, __LINE__, __FILE__); \
  } while (0)

// ---- Fonts and keys -----------------------------------------------------------------------------

GLFontHandle GetGLFont(int16_t font, int16_t size, uint8_t face) {
  // The map is never freed and each font is held by its own pointer, so a handle stays valid for
  // the life of the process. Equal font, size and face give the same handle, which lets the
  // texture cache compare fonts by address.
  static auto* fonts = new std::map<std::tuple<int16_t, int16_t, uint8_t>, std::unique_ptr<GLFont>>;
  auto& slot = (*fonts)[{font, size, face}];
  if (!slot) slot = std::make_unique<GLFont>(GLFont{font, size, face});
  return slot.get();
}

// A null port gives the font with number, size and face all 0, so the result is never null.
GLFontHandle GetPortGLFont(GrafPtr port) {
  return port ? GetGLFont(port->txFont, port->txSize, port->txFace) : GetGLFont(0, 0, 0);
}

// Base 64 modulo 2^32: "AB" gives 65 * 64 + 66 = 4226. Bytes above 127 count as negative. As 64^6
// is a multiple of 2^32, only the last six characters affect the result, so long texts with the
// same ending collide and callers must compare the text too.
uint32_t TextHash(const std::string& text) {
  uint32_t h = 0;
  for (char c : text) h = h * 64u + uint32_t(int32_t(static_cast<signed char>(c)));
  return h;
}

// The subtraction may wrap, which is harmless for a key. "AB" at 20 x 12 gives 12 * 65535 + 20 -
// 4226 = 782214. A null size counts as 0 here, but Find and Insert read the size and need it.
uint32_t LabelKey(const std::string& text, const int32_t size[2]) {
  const uint32_t part = size ? uint32_t(size[1]) * 65535u + uint32_t(size[0]) : 0u;
  return part - TextHash(text);
}

// Only the low 32 bits of the handle enter the key, so two fonts may share one; the lookup
// compares the full handle as well.
uint32_t StringTextureKey(const std::string& text, GLFontHandle font) {
  return uint32_t(reinterpret_cast<uintptr_t>(font)) - TextHash(text);
}

// The key comes from the map's address, not from its pixels.
uint32_t BitmapTextureKey(const void* bitmap) {
  return uint32_t(reinterpret_cast<uintptr_t>(bitmap)) - TextHash("BMPX");
}

// ---- The label cache ----------------------------------------------------------------------------

const std::vector<uint8_t>* CLabelBitmapCache::Find(const std::string& text, const int32_t size[2]) const {
  // The result points into the cache entry, so it holds only until that entry is replaced or the
  // cache is cleared; RenderStringBits copies it at once.
  const uint32_t key = LabelKey(text, size);
  auto it = buckets_.find(KeyBucket(key));
  if (it == buckets_.end()) return nullptr;
  for (const auto& e : it->second)
    if (e->key == key && e->width == size[0] && e->height == size[1] && e->text == text) return &e->bits;
  return nullptr;
}

void CLabelBitmapCache::Insert(const std::string& text, const int32_t size[2], const uint8_t* bits, int32_t length) {
  const uint32_t key = LabelKey(text, size);
  auto make = [&] {
    auto e = std::make_unique<LabelEntry>();
    e->text = text;
    e->bits.assign(bits, bits + std::max<int32_t>(length, 0));
    e->key = key;
    e->width = size[0];
    e->height = size[1];
    return e;
  };
  auto& bucket = buckets_[KeyBucket(key)];
  // An equal entry is replaced in place, so the count stays the same and no lookup can meet an
  // older duplicate.
  for (auto& e : bucket)
    if (e->key == key && e->width == size[0] && e->height == size[1] && e->text == text) {
      e = make();
      return;
    }
  // A full cache is emptied as a whole; there is no order of use to pick a single entry by.
  if (count_ >= capacity_) Clear();
  // The bucket is looked up again because Clear may just have destroyed the one that the reference
  // above names.
  buckets_[KeyBucket(key)].push_back(make());
  ++count_;
}

void CLabelBitmapCache::Clear() {
  buckets_.clear();
  count_ = 0;
}

// ---- Pixels -------------------------------------------------------------------------------------

int32_t PowerOfTwoAtLeast(int32_t n) {
  // 100 gives 128, 128 stays 128, and zero or a negative number gives 1. The bound at 2^30 keeps
  // the shift from overflowing.
  int32_t p = 1;
  while (p < n && p < (1 << 30)) p <<= 1;
  return p;
}

std::vector<uint8_t> BitmapToRGBA(const PixMap& bm, uint32_t keyColour, int32_t size[2], int32_t pow2[2]) {
  size[0] = bm.bounds.right - bm.bounds.left;
  size[1] = bm.bounds.bottom - bm.bounds.top;
  pow2[0] = PowerOfTwoAtLeast(size[0]);
  pow2[1] = PowerOfTwoAtLeast(size[1]);
  std::vector<uint8_t> out(size_t(pow2[0]) * size_t(pow2[1]) * 4);
  // Bytes go out as blue, green, red, alpha to match the GL_BGRA uploads: 0x112233 becomes 33 22
  // 11 FF, or 33 22 11 00 for the key colour.
  auto put = [&](size_t at, uint32_t rgb, bool key) {
    out[at] = uint8_t(rgb), out[at + 1] = uint8_t(rgb >> 8), out[at + 2] = uint8_t(rgb >> 16);
    out[at + 3] = key ? 0 : 255;
  };
  // The padding and any pixel not written below stay transparent, so a map that is not 32 bits
  // deep or has no pixels yields a wholly transparent canvas of the right size.
  for (size_t i = 0; i < out.size(); i += 4) put(i, keyColour, true);
  if (bm.pixelSize != 32 || !bm.baseAddr) return out;
  // In a QuickDraw pixel map the two high bits of rowBytes are flags, not part of the row length.
  const int32_t stride = bm.rowBytes & 0x3FFF;
  for (int32_t y = 0; y < size[1]; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(bm.baseAddr + size_t(y) * size_t(stride));
    // The image in the top rows of the canvas; rows bottom-up.
    const size_t line = size_t(pow2[1] - 1 - y) * size_t(pow2[0]) * 4;
    for (int32_t x = 0; x < size[0]; ++x) {
      const uint32_t rgb = row[x] & 0xFFFFFF;
      // The top byte of the source pixel is ignored, both in the comparison with the key colour
      // and in the stored alpha.
      put(line + size_t(x) * 4, rgb, rgb == (keyColour & 0xFFFFFF));
    }
  }
  return out;
}

std::vector<uint8_t> RenderStringBits(CLabelBitmapCache& cache, GLFontHandle font, const std::string& text,
                                      int32_t size[2], int32_t* ascent) {
  // The current port is saved because measuring and drawing both switch it; it is set again before
  // each return that follows a switch.
  GrafPtr saved = GetQDPort();
  const Rect one{0, 0, 1, 1};
  CGrafPtr measure = NewOffscreenPort(&one, 1);
  if (!measure) return {};
  SetPort(measure);
  TextFont(font->font);
  TextSize(font->size);
  TextFace(font->face);
  FontInfo fi{};
  GetFontInfo(&fi);
  // QuickDraw takes 16-bit character counts, so a longer text is cut rather than wrapped to a
  // negative count.
  const int16_t count = int16_t(std::min<size_t>(text.size(), 32767));
  size[0] = TextWidth(text.data(), 0, count);
  size[1] = fi.ascent + fi.descent;
  if (ascent) *ascent = fi.ascent;
  DisposeOffscreenPort(measure);
  SetPort(saved);
  if (size[0] <= 0 || size[1] <= 0) return {};
  // The lookup has to wait for the measuring, since the size is part of the key. A hit saves the
  // second port and the drawing.
  if (const std::vector<uint8_t>* hit = cache.Find(text, size)) return *hit;
  // A Rect is top, left, bottom, right, so the height comes before the width.
  const Rect r{0, 0, int16_t(size[1]), int16_t(size[0])};
  CGrafPtr ink = NewOffscreenPort(&r, 1);
  if (!ink) return {};
  SetPort(ink);
  TextFont(font->font);
  TextSize(font->size);
  TextFace(font->face);
  TextMode(srcOr);
  // The pen sits on the baseline: at y = ascent the glyphs' tops fall at row 0 and the descent
  // fills the rows below.
  MoveTo(0, fi.ascent);
  DrawText(text.data(), 0, count);
  SetPort(saved);
  const PixMap& pm = **ink->portPixMap;
  // Rows are padded to 16 bits: 16 pixels take 2 bytes and 17 take 4. The port's own rows may be
  // longer, so the copy below takes the shorter length of the two.
  const int32_t stride = ((size[0] + 15) / 16) * 2, from = pm.rowBytes & 0x3FFF;
  std::vector<uint8_t> bits(size_t(stride) * size_t(size[1]), 0);
  // QuickDraw's first row is the top and GL's is the bottom, so the rows are reversed. The copy
  // must end before the port is disposed, as pm refers to the port's pixels.
  for (int32_t y = 0; y < size[1]; ++y)
    std::memcpy(bits.data() + size_t(size[1] - 1 - y) * size_t(stride),
                reinterpret_cast<const uint8_t*>(pm.baseAddr) + size_t(y) * size_t(from),
                size_t(std::min(stride, from)));
  DisposeOffscreenPort(ink);
  cache.Insert(text, size, bits.data(), int32_t(bits.size()));
  return bits;
}

std::string FormatGLText(const char* format, ...) {
  if (!format) return {};
  char buffer[8192];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return {};
  // vsnprintf returns the length the whole text would have had, so it is limited to the 8191
  // characters that fit the buffer.
  return std::string(buffer, size_t(std::min(n, 8191)));
}

// ---- The texture cache --------------------------------------------------------------------------

CFontStringTextureCache::~CFontStringTextureCache() {
  // The textures went with their context when it is no longer current; nothing to delete then.
  buckets_.clear();
}

// Every texture name handed out earlier is deleted here, so a caller must bind and draw with a
// name before a later miss can empty the cache.
void CFontStringTextureCache::Clear() {
  for (auto& [bucket, entries] : buckets_)
    for (TextureEntry& e : entries)
      if (e.texture) GLC(glDeleteTextures(1, &e.texture));
  buckets_.clear();
  count_ = 0;
}

// The entry comes back without its text, font or bitmap, and the caller must fill these in at once
// for later lookups to match. The pointer leads into the bucket, so it should not be kept past the
// next insertion or Clear.
CFontStringTextureCache::TextureEntry* CFontStringTextureCache::Make(uint32_t key, const std::vector<uint8_t>& pixels,
                                                                     const int32_t size[2], const int32_t pow2[2]) {
  TextureEntry e;
  e.key = key;
  e.imageW = size[0], e.imageH = size[1], e.texW = pow2[0], e.texH = pow2[1];
  GLuint name = 0;
  GLC(glGenTextures(1, &name));
  GLC(glBindTexture(GL_TEXTURE_2D, name));
  GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
  // The default minifying filter expects mipmaps; with only level 0 uploaded the texture would be
  // incomplete and not be applied.
  GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
  GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
  GLC(glTexImage2D(GL_TEXTURE_2D, 0, 4, pow2[0], pow2[1], 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data()));
  e.texture = name;
  auto& bucket = buckets_[KeyBucket(key)];
  bucket.push_back(e);
  ++count_;
  return &bucket.back();
}

bool CFontStringTextureCache::FindOrCreateString(const std::string& text, GLFontHandle font, uint32_t* texture,
                                                 Extent* extent, const int32_t size[2]) {
  const uint32_t key = StringTextureKey(text, font);
  auto found = buckets_.find(KeyBucket(key));
  if (found != buckets_.end())
    for (const TextureEntry& e : found->second)
      if (e.key == key && e.font == font && e.text == text && !e.bitmap) {
        *texture = e.texture;
        *extent = Extent{double(e.imageW) / e.texW, double(e.imageH) / e.texH};
        return true;
      }
  if (count_ > capacity_) Clear();
  // Opaque white glyphs on a transparent canvas: the quad's colour is the text's.
  int32_t box[2] = {size[0], size[1]}, ascent = 0;
  // A throwaway cache: the texture holds the result, so the bits need not be kept.
  CLabelBitmapCache scratch;
  const std::vector<uint8_t> bits = RenderStringBits(scratch, font, text, box, &ascent);
  const int32_t w = std::max(size[0], 1), h = std::max(size[1], 1);
  const int32_t pow2[2] = {PowerOfTwoAtLeast(w), PowerOfTwoAtLeast(h)};
  std::vector<uint8_t> pixels(size_t(pow2[0]) * size_t(pow2[1]) * 4, 0);
  const int32_t stride = ((box[0] + 15) / 16) * 2;
  for (int32_t y = 0; y < std::min(h, box[1]) && !bits.empty(); ++y)
    for (int32_t x = 0; x < std::min(w, box[0]); ++x) {
      // Bits rows are bottom-up; canvas rows too, the image in its top rows.
      const uint8_t byte = bits[size_t(box[1] - 1 - y) * size_t(stride) + size_t(x / 8)];
      // The highest bit of a byte is its leftmost pixel: x = 10 is bit 5 of byte 1.
      if (!((byte >> (7 - x % 8)) & 1)) continue;
      uint8_t* p = pixels.data() + (size_t(pow2[1] - 1 - y) * size_t(pow2[0]) + size_t(x)) * 4;
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  const int32_t sz[2] = {w, h};
  TextureEntry* e = Make(key, pixels, sz, pow2);
  // Set only after Make has stored the entry; a string lookup compares both and also wants a null
  // bitmap.
  e->text = text;
  e->font = font;
  *texture = e->texture;
  *extent = Extent{double(w) / pow2[0], double(h) / pow2[1]};
  return true;
}

bool CFontStringTextureCache::FindOrCreateBitmap(const PixMap* bitmap, uint32_t keyColour, uint32_t* texture,
                                                 Extent* extent) {
  if (!bitmap) return false;
  // The entry is matched by the map's address, so the map must stay at that address for a later
  // call to find it.
  const uint32_t key = BitmapTextureKey(bitmap);
  auto found = buckets_.find(KeyBucket(key));
  if (found != buckets_.end())
    for (const TextureEntry& e : found->second)
      if (e.key == key && e.bitmap == bitmap) {
        *texture = e.texture;
        *extent = Extent{double(e.imageW) / e.texW, double(e.imageH) / e.texH};
        return true;
      }
  if (count_ > capacity_) Clear();
  int32_t size[2], pow2[2];
  const std::vector<uint8_t> pixels = BitmapToRGBA(*bitmap, keyColour, size, pow2);
  TextureEntry* e = Make(key, pixels, size, pow2);
  e->bitmap = bitmap;
  *texture = e->texture;
  *extent = Extent{double(size[0]) / pow2[0], double(size[1]) / pow2[1]};
  return true;
}

uint32_t CGLBitmapRenderer::UpdateTexture(int32_t width, int32_t height, const uint8_t* pixels) {
  // A texture is made anew when there is none or when either side grows; null pixels then still
  // allocate storage, with undefined contents.
  if (width > textureW_ || height > textureH_ || texture_ == 0) {
    if (texture_) GLC(glDeleteTextures(1, &texture_));
    GLC(glGenTextures(1, &texture_));
    GLC(glBindTexture(GL_TEXTURE_2D, texture_));
    GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    GLC(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    GLC(glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels));
    textureW_ = width;
    textureH_ = height;
  } else if (pixels) {
    GLC(glBindTexture(GL_TEXTURE_2D, texture_));
    GLC(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    GLC(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, textureH_ - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels));
  }
  return texture_;
}

// One renderer for each device, or null when no device is current. The pointer holds until a call
// finds another context handle on the same device, so it is better fetched for each drawing than
// stored.
CGLBitmapRenderer* CurrentBitmapRenderer() {
  COpenGl* dev = GetOpenGLRender()->CurrentDevice();
  if (!dev) return nullptr;
  struct Slot {
    uint64_t context = 0;
    std::unique_ptr<CGLBitmapRenderer> renderer;
  };
  static auto* slots = new std::map<const COpenGl*, Slot>;
  Slot& s = (*slots)[dev];
  // A remade context: the textures went with the old one.
  if (!s.renderer || s.context != dev->ContextHandle()) {
    s.renderer = std::make_unique<CGLBitmapRenderer>();
    s.context = dev->ContextHandle();
  }
  return s.renderer.get();
}
