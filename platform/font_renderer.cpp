// FreeType and fontconfig stay in this file: the rest of the program sees font_renderer.h.
#include "platform/font_renderer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace fontr {

namespace {

// Loaded faces are kept for the run; glyphs are cached up to this many, then the cache starts over.
constexpr size_t kGlyphCacheLimit = 16384;
constexpr int32_t kMinSize = 1;
constexpr int32_t kMaxSize = 1000;

struct Face {
  FT_Face face = nullptr;  // null: the file failed to load
  // Starts at 0, which is below kMinSize, so the first Prepare for a new face is sure to call
  // FT_Set_Pixel_Sizes.
  int32_t pixelSize = 0;   // the size last set on it
};

// A face ready to render: the loaded face and the styles to synthesise on it.
struct Rendering {
  Face* face = nullptr;
  bool emboldenIt = false;
  bool slantIt = false;
};

// The match for one family and style, independent of size. The two flags say what the matched file
// lacks of the requested style and has to be synthesised when a glyph is drawn.
struct Resolution {
  ResolvedFont font;
  bool emboldenIt = false;
  bool slantIt = false;
};

using GlyphKey = std::tuple<FT_Face, int32_t, bool, bool, char32_t>;

struct State {
  // Taken by the public functions and held for the whole call; the helpers that receive a State&
  // rely on that and do not lock. It is not recursive, so a helper must not call a public
  // function.
  std::mutex lock;
  FT_Library library = nullptr;
  // Remembers a failed FT_Init_FreeType so that later font loads do not try it again; ReleaseAll
  // clears it.
  bool libraryFailed = false;
  bool fcReady = false;
  std::map<std::string, Resolution> resolutions;  // family + style -> file
  std::map<std::string, Face> faces;             // "path#index" -> face
  std::map<GlyphKey, Glyph> glyphs;
  // The last face prepared, so that a run of calls for one font skips the lookups.
  bool lastValid = false;
  std::string lastFamily;
  bool lastBold = false, lastItalic = false;
  // Holds a pointer into `faces`. Map nodes do not move when others are added, so it stays good
  // until ReleaseAll empties the map, which also resets lastValid.
  Rendering last;
  std::set<std::string> reported;
  int32_t reports = 0;
  void (*sink)(const char*) = nullptr;
};

State& S() {
  static State s;
  return s;
}

// `what` identifies the problem and `text` is the message: a repeated `what` is neither logged nor
// counted. The sink runs while the lock is held, so it must not call back into this module's
// public functions.
void Report(State& s, const std::string& what, const std::string& text) {
  if (!s.reported.insert(what).second) return;
  ++s.reports;
  if (s.sink) {
    s.sink(text.c_str());
  } else {
    std::fprintf(stderr, "korvanex: %s\n", text.c_str());
  }
}

void ReleaseAll(State& s);

// The configuration and the loaded faces are freed when the process ends, so that leak checks
// see only what the program itself keeps.
void ReleaseAtExit() {
  // S() was constructed before this handler was registered, and exit work runs in reverse order,
  // so the state still exists here.
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  ReleaseAll(s);
}

// A failed FcInit is tried again on the next call. The function-local static registers the exit
// handler once, even when a reset makes fontconfig start anew. Faces are loaded from paths that
// fontconfig supplied, so registering here covers the FreeType objects too.
bool EnsureFontconfig(State& s) {
  if (!s.fcReady) {
    s.fcReady = FcInit() == FcTrue;
    static const bool registered = std::atexit(ReleaseAtExit) == 0;
    (void)registered;
  }
  return s.fcReady;
}

// Sizes outside the range are pulled in rather than refused: 0 or -5 becomes 1 and 5000 becomes
// 1000. Whatever uses a size has to clamp it the same way, or cache keys and the size set on the
// face would disagree.
int32_t ClampSize(int32_t size) { return std::clamp(size, kMinSize, kMaxSize); }

std::string FamilyOf(const FontSpec& spec) {
  return (spec.family == nullptr || *spec.family == 0) ? std::string(kSystemFamily) : std::string(spec.family);
}

// The file of the best match for a family and style, and whether that match carries the family.
bool MatchFamily(State& s, const std::string& family, bool bold, bool italic, ResolvedFont* out,
                 int* weight, int* slant) {
  // A false result can still leave *out, *weight and *slant filled, because fontconfig answers
  // with its nearest font even when the family is unknown. A caller that rejects the match must
  // reset them.
  if (!EnsureFontconfig(s)) return false;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  bool same = false;
  FcChar8* name = nullptr;
  // A font may list several family names, for instance localised ones, so a hit on one of them is
  // enough. Case is ignored.
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) same = true;
  FcChar8* file = nullptr;
  int index = 0;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (ok) {
    const size_t n = std::strlen(reinterpret_cast<const char*>(file));
    // The copy takes the terminating zero along (n + 1), so path.data() can be read as a C string,
    // as LoadFace does. It must happen before the match is destroyed, since `file` points into it.
    out->path.assign(reinterpret_cast<const char*>(file), reinterpret_cast<const char*>(file) + n + 1);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    out->index = index;
    if (FcPatternGetInteger(match, FC_WEIGHT, 0, weight) != FcResultMatch) *weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetInteger(match, FC_SLANT, 0, slant) != FcResultMatch) *slant = FC_SLANT_ROMAN;
  }
  FcPatternDestroy(match);
  return ok && same;
}

Resolution Resolve(State& s, const FontSpec& spec, bool forceSystem) {
  const std::string family = forceSystem ? std::string(kSystemFamily) : FamilyOf(spec);
  Resolution r;
  int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
  // For the system family itself a substitute under another name is accepted, so that case does
  // not count as a fallback.
  if (!MatchFamily(s, family, spec.bold, spec.italic, &r.font, &weight, &slant) && family != kSystemFamily) {
    // Drops the file, weight and slant of the rejected match before asking for the system family,
    // so that nothing of it leaks into the style decisions below.
    r.font = ResolvedFont{};
    r.font.systemFallback = true;
    weight = FC_WEIGHT_REGULAR;
    slant = FC_SLANT_ROMAN;
    ResolvedFont system;
    // The system family is taken whatever the configuration answers for it.
    MatchFamily(s, kSystemFamily, spec.bold, spec.italic, &system, &weight, &slant);
    r.font.path = system.path;
    r.font.index = system.index;
  }
  // A style is synthesised when the file does not bring it. If bold is asked and a regular file is
  // found, it is emboldened; a demibold file is taken as it is. In the same way an oblique file
  // counts as italic and is not slanted again.
  r.emboldenIt = spec.bold && weight < FC_WEIGHT_DEMIBOLD;
  r.slantIt = spec.italic && slant == FC_SLANT_ROMAN;
  return r;
}

const Resolution& CachedResolve(State& s, const FontSpec& spec, bool forceSystem,
                                std::map<std::string, Resolution>& cache) {
  // Keys look like "Serif|bi" or "Serif|". The forced system font uses "\x01" in place of a
  // family, which keeps its entry apart from the one for a spec naming the system family. Size is
  // left out because it does not affect the match.
  const std::string key = (forceSystem ? std::string("\x01") : FamilyOf(spec)) + (spec.bold ? "|b" : "|") +
                          (spec.italic ? "i" : "");
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, Resolve(s, spec, forceSystem)).first;
  return it->second;
}

Face* LoadFace(State& s, const ResolvedFont& font) {
  if (font.path.empty()) return nullptr;
  const std::string path(font.path.data());
  const std::string key = path + "#" + std::to_string(font.index);
  auto it = s.faces.find(key);
  // A stored null face means an earlier attempt failed, so the file is not opened again.
  if (it != s.faces.end()) return it->second.face ? &it->second : nullptr;
  Face f;
  if (s.library == nullptr && !s.libraryFailed) s.libraryFailed = FT_Init_FreeType(&s.library) != 0;
  if (s.library != nullptr) {
    FT_Face face = nullptr;
    if (FT_New_Face(s.library, path.c_str(), font.index, &face) == 0) {
      // Bitmap-only fonts are turned down, since arbitrary pixel sizes, outlines and units_per_EM
      // all need a scalable face.
      if (FT_IS_SCALABLE(face)) {
        f.face = face;
      } else {
        FT_Done_Face(face);
      }
    }
  }
  // The entry is stored even when loading failed, which makes the failure stick until ReleaseAll.
  auto& stored = s.faces.emplace(key, f).first->second;
  if (stored.face == nullptr) {
    Report(s, key, "font: the font file \"" + path + "\" cannot be loaded; the system font stands in for it");
    return nullptr;
  }
  return &stored;
}

// The face to draw a spec with, after every fallback; null when no font loads at all.
Rendering Choose(State& s, const FontSpec& spec) {
  const Resolution& asked = CachedResolve(s, spec, false, s.resolutions);
  Rendering out;
  // Reached with a match that may name an unreadable file; only then is the system font resolved
  // separately. `asked` stays valid while that second entry is added, as map insertion does not
  // move existing entries.
  if (Face* f = LoadFace(s, asked.font)) {
    out = Rendering{f, asked.emboldenIt, asked.slantIt};
  } else {
    const Resolution& system = CachedResolve(s, spec, true, s.resolutions);
    Face* sf = LoadFace(s, system.font);
    if (sf == nullptr) {
      Report(s, "\x01system", "font: no system font can be loaded; text is measured in a fixed cell and not drawn");
      return Rendering{};
    }
    out = Rendering{sf, system.emboldenIt, system.slantIt};
  }
  return out;
}

Rendering Prepare(State& s, const FontSpec& spec) {
  const char* family = (spec.family == nullptr || *spec.family == 0) ? kSystemFamily : spec.family;
  Rendering out;
  // Size is not compared, because the remembered face serves every size; the size is set below on
  // both paths.
  if (s.lastValid && s.lastBold == spec.bold && s.lastItalic == spec.italic && s.lastFamily == family) {
    out = s.last;
  } else {
    out = Choose(s, spec);
    // A failed choice is not remembered as the last one, but the resolution and face caches still
    // keep the repeat cheap.
    if (out.face == nullptr) return out;
    s.lastValid = true;
    s.lastFamily = family;
    s.lastBold = spec.bold;
    s.lastItalic = spec.italic;
    s.last = out;
  }
  const int32_t size = ClampSize(spec.size);
  // One FT_Face is shared by all specs that resolve to the same file, so its current size may
  // belong to another spec. Without this step metrics and glyphs would come out at that other
  // size.
  if (out.face->pixelSize != size) {
    if (FT_Set_Pixel_Sizes(out.face->face, 0, FT_UInt(size)) != 0) return Rendering{};
    out.face->pixelSize = size;
  }
  return out;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The fixed cell of the text layer before fonts existed: 6 x 12 at size 12, scaled.
int32_t Scaled(int32_t cell, int32_t size) { return (cell * size + 6) / 12; }
int32_t CellAdvance(const FontSpec& spec) {
  return std::max<int32_t>(1, Scaled(6, ClampSize(spec.size))) + (spec.bold ? 1 : 0);
}

// About a 24th of the size, rounded, and at least one pixel: size 12 gives 1, size 36 gives 2,
// size 60 gives 3.
int32_t EmboldenPixels(int32_t size) { return std::max<int32_t>(1, (size + 12) / 24); }

const Glyph* Render(State& s, const Rendering& r, const FontSpec& spec, char32_t c) {
  FT_Face face = r.face->face;
  const int32_t size = ClampSize(spec.size);
  // The key holds the face rather than the family, so names that resolve to one file share glyphs.
  // The synthetic styles belong in it because the same face can be drawn both plain and altered.
  const GlyphKey key{face, size, r.emboldenIt, r.slantIt, c};
  auto it = s.glyphs.find(key);
  if (it != s.glyphs.end()) return &it->second;
  // Emptying the cache ends the life of the Glyph pointers handed out before, so a pointer from
  // GlyphOf should not be kept across later calls.
  if (s.glyphs.size() >= kGlyphCacheLimit) s.glyphs.clear();
  Glyph g;
  // A character the font lacks yields index 0, the font's missing-glyph shape, which is then drawn
  // and measured like any other.
  const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) == 0) {
    FT_GlyphSlot slot = face->glyph;
    if (r.slantIt) FT_GlyphSlot_Oblique(slot);
    if (r.emboldenIt) FT_GlyphSlot_Embolden(slot);
    if (slot->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      // Advances are in 64ths of a pixel; adding 32 rounds to the nearest, so 480 (7.5 pixels)
      // becomes 8. This is set before the bitmap test so that a blank such as a space keeps its
      // width.
      g.advance = int32_t((slot->advance.x + 32) >> 6);
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO && bm.width > 0 && bm.rows > 0) {
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int32_t(bm.width);
        g.height = int32_t(bm.rows);
        // Rows are packed to whole bytes, so a width of 9 takes 2 bytes. FreeType's own rows may
        // be longer, hence the row-by-row copy.
        g.pitch = (g.width + 7) / 8;
        g.bits.assign(size_t(g.pitch) * size_t(g.height), 0);
        const int32_t srcPitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
        for (int32_t y = 0; y < g.height; ++y) {
          // A negative pitch means the rows are stored bottom first; with 3 rows, output row 0 is
          // then read from source row 2. The result runs top to bottom in either case.
          const int32_t srcRow = bm.pitch < 0 ? g.height - 1 - y : y;
          std::memcpy(&g.bits[size_t(y) * size_t(g.pitch)], bm.buffer + size_t(srcRow) * size_t(srcPitch),
                      size_t(g.pitch));
        }
      }
    }
  }
  // A glyph that failed to load or render is cached as well, in its default state, so it is not
  // tried again.
  return &s.glyphs.emplace(key, std::move(g)).first->second;
}

}  // namespace

Metrics FontMetrics(const FontSpec& spec) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  const int32_t size = ClampSize(spec.size);
  Rendering r = Prepare(s, spec);
  Metrics m;
  if (r.face == nullptr) {
    m.ascent = int16_t(std::max<int32_t>(1, Scaled(9, size)));
    m.descent = int16_t(Scaled(2, size));
    m.leading = int16_t(Scaled(1, size));
    m.widMax = int16_t(CellAdvance(spec));
    return m;
  }
  // FreeType grid-fits the scaled metrics of a scalable face: ascender rounded up, descender
  // down, height and the widest advance to the nearest pixel.
  const FT_Size_Metrics& sm = r.face->face->size->metrics;
  const int32_t ascent = int32_t((sm.ascender + 63) >> 6);
  const int32_t descent = int32_t((-sm.descender + 63) >> 6);
  const int32_t height = int32_t((sm.height + 32) >> 6);
  m.ascent = int16_t(ascent);
  m.descent = int16_t(descent);
  m.leading = int16_t(std::max<int32_t>(0, height - ascent - descent));
  // max_advance describes the unaltered face, so the widening of synthetic bold is added on top.
  m.widMax = int16_t(((sm.max_advance + 32) >> 6) + (r.emboldenIt ? EmboldenPixels(size) : 0));
  return m;
}

int32_t Advance(const FontSpec& spec, char32_t codePoint) {
  if (IsControl(codePoint)) return 0;
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  Rendering r = Prepare(s, spec);
  if (r.face == nullptr) return CellAdvance(spec);
  return Render(s, r, spec, codePoint)->advance;
}

const Glyph* GlyphOf(const FontSpec& spec, char32_t codePoint) {
  if (IsControl(codePoint)) return nullptr;
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  Rendering r = Prepare(s, spec);
  if (r.face == nullptr) return nullptr;
  return Render(s, r, spec, codePoint);
}

ResolvedFont ResolveFont(const FontSpec& spec) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  // Reports the match without loading the file, so the font named here can differ from the one
  // drawn if that file turns out not to load.
  return CachedResolve(s, spec, false, s.resolutions).font;
}

bool AddFontFile(const char* path) {
  if (path == nullptr || *path == 0) return false;
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!EnsureFontconfig(s)) return false;
  const bool ok = FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path)) == FcTrue;
  if (ok) {  // a new family may now match
    // Faces and glyphs may stay, since they are keyed by file and not by family; just the family
    // matches are out of date.
    s.resolutions.clear();
    s.lastValid = false;
  }
  return ok;
}

void SetFontLogSink(void (*sink)(const char* text)) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  s.sink = sink;
}

int32_t FontLoadReportCount() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.reports;
}


namespace {
// Collects FreeType's outline callbacks into a GlyphOutline, converting 64ths of a pixel to pixels
// (96 becomes 1.5). The last point is tracked because FreeType does not pass a segment's start,
// which Cubic needs. A nonzero return stops the walk, and GlyphOutlineOf then discards the partial
// result.
struct Decomposer {
  GlyphOutline* out;
  double lastX = 0, lastY = 0;
  static Decomposer* Of(void* user) { return static_cast<Decomposer*>(user); }
  static int Move(const FT_Vector* to, void* user) {
    Decomposer* d = Of(user);
    d->out->contours.emplace_back();
    d->out->contours.back().sx = d->lastX = to->x / 64.0;
    d->out->contours.back().sy = d->lastY = to->y / 64.0;
    return 0;
  }
  static int Line(const FT_Vector* to, void* user) {
    Decomposer* d = Of(user);
    if (d->out->contours.empty()) return 1;
    OutlinePiece p;
    p.x = d->lastX = to->x / 64.0;
    p.y = d->lastY = to->y / 64.0;
    d->out->contours.back().pieces.push_back(p);
    return 0;
  }
  // Needs an open contour; Conic and Cubic check for one before calling.
  void Quad(double cx, double cy, double x, double y) {
    OutlinePiece p;
    p.quadratic = true;
    p.cx = cx, p.cy = cy, p.x = lastX = x, p.y = lastY = y;
    out->contours.back().pieces.push_back(p);
  }
  static int Conic(const FT_Vector* c, const FT_Vector* to, void* user) {
    Decomposer* d = Of(user);
    if (d->out->contours.empty()) return 1;
    d->Quad(c->x / 64.0, c->y / 64.0, to->x / 64.0, to->y / 64.0);
    return 0;
  }
  // A cubic as two quadratics, one a half of the curve (split at its middle).
  static int Cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    Decomposer* d = Of(user);
    if (d->out->contours.empty()) return 1;
    // The start point is copied first, because the first Quad call below overwrites lastX and
    // lastY.
    const double p0x = d->lastX, p0y = d->lastY, p1x = c1->x / 64.0, p1y = c1->y / 64.0, p2x = c2->x / 64.0,
                 p2y = c2->y / 64.0, p3x = to->x / 64.0, p3y = to->y / 64.0;
    const double ax = (p0x + p1x) / 2, ay = (p0y + p1y) / 2, bx = (p1x + p2x) / 2, by = (p1y + p2y) / 2,
                 cx = (p2x + p3x) / 2, cy = (p2y + p3y) / 2, abx = (ax + bx) / 2, aby = (ay + by) / 2,
                 bcx = (bx + cx) / 2, bcy = (by + cy) / 2, mx = (abx + bcx) / 2, my = (aby + bcy) / 2;
    // Each half's quadratic control: where the half's end tangents meet, approximately.
    d->Quad((3 * (ax + abx) - p0x - mx) / 4, (3 * (ay + aby) - p0y - my) / 4, mx, my);
    d->Quad((3 * (bcx + cx) - mx - p3x) / 4, (3 * (bcy + cy) - my - p3y) / 4, p3x, p3y);
    return 0;
  }
};
}  // namespace

bool GlyphOutlineOf(const FontSpec& spec, char32_t codePoint, GlyphOutline* out) {
  if (!out) return false;
  *out = GlyphOutline();
  if (IsControl(codePoint)) return false;
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  Rendering r = Prepare(s, spec);
  if (r.face == nullptr) return false;
  FT_Face face = r.face->face;
  const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codePoint));
  // Loaded without hinting, unlike the bitmaps in Render, so the shape and advance keep their
  // fractions. The result lives in the face's single glyph slot, which the next load overwrites,
  // so the lock must be held until the outline is copied.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
  FT_GlyphSlot slot = face->glyph;
  if (r.slantIt) FT_GlyphSlot_Oblique(slot);
  if (r.emboldenIt) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  out->advance = slot->advance.x / 64.0;
  out->bearingX = slot->metrics.horiBearingX / 64.0;
  FT_Outline_Funcs funcs{};
  funcs.move_to = &Decomposer::Move;
  funcs.line_to = &Decomposer::Line;
  funcs.conic_to = &Decomposer::Conic;
  funcs.cubic_to = &Decomposer::Cubic;
  Decomposer d{out};
  if (FT_Outline_Decompose(&slot->outline, &funcs, &d) != 0) {
    *out = GlyphOutline();
    return false;
  }
  return true;
}

double KerningOf(const FontSpec& spec, char32_t left, char32_t right) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  Rendering r = Prepare(s, spec);
  if (r.face == nullptr || !FT_HAS_KERNING(r.face->face)) return 0;
  FT_Face face = r.face->face;
  FT_Vector k{0, 0};
  // Unfitted kerning is scaled to the current size but not rounded to whole pixels: -48 becomes
  // -0.75.
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left)), FT_Get_Char_Index(face, FT_ULong(right)),
                     FT_KERNING_UNFITTED, &k) != 0)
    return 0;
  return k.x / 64.0;
}

OutlineMetrics OutlineMetricsOf(const FontSpec& spec) {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  Rendering r = Prepare(s, spec);
  OutlineMetrics m;
  const int32_t size = ClampSize(spec.size);
  if (r.face == nullptr) {
    m.height = size;
    m.aveCharWidth = size / 2.0;
    return m;
  }
  FT_Face face = r.face->face;
  // Works from the font's design units instead of the rounded size metrics that FontMetrics uses.
  // With 2048 units per em at size 12, a descender of -410 gives a descent of about 2.4.
  const double scale = double(size) / face->units_per_EM;
  m.height = (face->ascender - face->descender) * scale;
  m.descent = -face->descender * scale;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  m.aveCharWidth = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth * scale : size / 2.0;
  return m;
}

namespace {
void ReleaseAll(State& s) {
  // Glyph keys contain face handles, so the glyphs must go along with the faces: a later face
  // could be given the same address and would find stale entries.
  s.glyphs.clear();
  s.resolutions.clear();
  s.lastValid = false;
  for (auto& [key, face] : s.faces)
    if (face.face) FT_Done_Face(face.face);
  s.faces.clear();
  s.reported.clear();
  s.reports = 0;
  // Comes after the faces are released, because closing the library destroys its remaining faces
  // and would leave their handles dangling.
  if (s.library) FT_Done_FreeType(s.library);
  s.library = nullptr;
  s.libraryFailed = false;
  // Fonts added through AddFontFile are forgotten with the configuration and have to be added
  // again after a reset.
  if (s.fcReady) FcFini();
  s.fcReady = false;
}
}  // namespace

void ResetFontRenderer() {
  State& s = S();
  std::lock_guard<std::mutex> guard(s.lock);
  // The log sink survives. Libraries and caches are rebuilt on the next use, but Glyph pointers
  // obtained earlier are no longer valid.
  ReleaseAll(s);
}

}  // namespace fontr
