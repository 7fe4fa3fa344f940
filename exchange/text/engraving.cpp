/*
 * Turns the stored engraving text into points, lines, curves and arcs in the current workgroup,
 * following the outlines of a TrueType font. The settings live in a little-endian defaults record,
 * and each build first reloads them into the shared working copy. Builder then goes over the text
 * twice: once to measure its lines, once to draw its glyphs. Between the two, the block is placed
 * around the anchor and bent text gets its angle; each stage uses results of the one before, so
 * their order matters. The font reader's current folder and file are shared settings, put back
 * after the read.
 */
#include "exchange/text/engraving.h"

#include "document/partio/file_dialogs.h"
#include "document/partio/file_locations.h"
#include "document/undo_registry.h"
#include "exchange/text/engraving_copies.h"
#include "exchange/text/truetype.h"
#include "geometry/curve_data.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/geo_services.h"
#include "geometry/joins.h"
#include "geometry/param_geo_context.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "platform/codepage.h"
#include "platform/le_bytes.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "services/alerts.h"
#include "services/log.h"
#include "services/res_access.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr size_t kRecordSize = sizeof(EngravingParams);
// Buffers and size checks use the struct's size while the encoder writes at fixed offsets, so
// padding in the struct would break the match.
static_assert(kRecordSize == kEngravingRecordSize);

EngravingParams gWork{};
EngravingPaletteHooks gPalette;
EngravingItemRect gSavedItemRect{};
bool gItemRectSaved = false;


// Inch and metric parts keep separate defaults, because their lengths are in different units.
ResType EngravingResType() { return PartUnitsInches() ? FourCC("EngX") : FourCC("MetX"); }

// Cuts the text to room - 1 bytes and clears the rest, so the result is always terminated and no
// old bytes reach a stored record. room must be at least 1.
void CopyText(char* dst, size_t room, std::string_view src) {
  const size_t n = std::min(room - 1, src.size());
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, room - n);
}

}  // namespace

// Fields go to fixed byte offsets, some unaligned such as 838, so numbers pass through the
// little-endian helpers. DecodeEngravingParams must use the same offsets.
void EncodeEngravingParams(const EngravingParams& p, uint8_t out[874]) {
  std::memset(out, 0, kRecordSize);
  std::memcpy(out + 0, p.text, 256);
  for (int i = 0; i < 3; ++i) PutLEDouble(out + 256 + 8 * i, p.base[i]);
  std::memcpy(out + 280, p.fontName, 256);
  std::memcpy(out + 536, p.fontFile, 256);
  std::memcpy(out + 792, p.extraData, 8);
  PutLEDouble(out + 800, p.height);
  PutLE32(out + 808, p.justification);
  PutLE16(out + 812, p.paletteValue812);
  PutLE16(out + 814, p.paletteValue814);
  PutLE32(out + 816, p.anchor);
  PutLEDouble(out + 820, p.angle);
  PutLEDouble(out + 828, p.arcRadius);
  PutLE16(out + 836, p.paletteValue836);
  PutLEDouble(out + 838, p.charSpacing);
  PutLEDouble(out + 846, p.wordSpacing);
  PutLEDouble(out + 854, p.lineSpacing);
  PutLE32(out + 862, p.direction);
  PutLE32(out + 866, p.arcMode);
  PutLE32(out + 870, p.lineOrder);
}

EngravingParams DecodeEngravingParams(const uint8_t in[874]) {
  EngravingParams p{};
  std::memcpy(p.text, in + 0, 256);
  // A stored string may fill its field, so the last byte is forced to zero here and in the two
  // font strings.
  p.text[255] = 0;
  for (int i = 0; i < 3; ++i) p.base[i] = GetLEDouble(in + 256 + 8 * i);
  std::memcpy(p.fontName, in + 280, 256);
  p.fontName[255] = 0;
  std::memcpy(p.fontFile, in + 536, 256);
  p.fontFile[255] = 0;
  std::memcpy(p.extraData, in + 792, 8);
  p.height = GetLEDouble(in + 800);
  p.justification = GetLE32(in + 808);
  p.paletteValue812 = GetLE16(in + 812);
  p.paletteValue814 = GetLE16(in + 814);
  p.anchor = GetLE32(in + 816);
  p.angle = GetLEDouble(in + 820);
  p.arcRadius = GetLEDouble(in + 828);
  p.paletteValue836 = GetLE16(in + 836);
  p.charSpacing = GetLEDouble(in + 838);
  p.wordSpacing = GetLEDouble(in + 846);
  p.lineSpacing = GetLEDouble(in + 854);
  p.direction = GetLE32(in + 862);
  p.arcMode = GetLE32(in + 866);
  p.lineOrder = GetLE32(in + 870);
  return p;
}

// Fields not set here stay zero: left justification, direction 0, no angle or spacing. Anchor 6 is
// row 6 / 3 = 2 and column 6 % 3 = 0, and arcMode 1 means straight text.
EngravingParams DefaultEngravingParams(bool inch) {
  EngravingParams p{};
  char text[256] = {};
  getlocalresstr(text, kEngravingTextList, 1);
  CopyText(p.text, sizeof p.text, text);
  p.height = inch ? 0.5 : 10.0;
  p.paletteValue812 = 33;
  p.paletteValue814 = -1;
  p.anchor = 6;
  p.paletteValue836 = 54;
  p.arcMode = 1;
  p.lineOrder = 1;
  return p;
}

void GetEngravingDefaults(EngravingParams* out) {
  const ResType type = EngravingResType();
  Handle h = GetDefaultRes(type, kEngravingDefaultsId);
  // A missing handle and an empty one both count as size 0 and lead to a new record at the end.
  const size_t stored = h && *h ? size_t(GetHandleSize(h)) : 0;
  const auto* bytes = h && *h ? reinterpret_cast<const uint8_t*>(*h) : nullptr;
  if (stored == kEngravingRecordSize870 || stored == kEngravingRecordSize878) {
    // An older layout: the same values, its tail of numbers at another place. It is read into
    // the current layout and stays as stored until the defaults are saved.
    uint8_t current[kRecordSize] = {};
    if (stored == kEngravingRecordSize870)
      CopyEngravingRecord870(current, bytes, false);
    else
      CopyEngravingRecord878(current, bytes, false);
    *out = DecodeEngravingParams(current);
    return;
  }
  // A longer record is accepted too; only its leading part is decoded.
  if (stored >= kRecordSize) {
    *out = DecodeEngravingParams(bytes);
    return;
  }
  *out = DefaultEngravingParams(PartUnitsInches());
  if (h && *h) {
    // A short record is not read: the defaults take its place.
    KvLogInfo("the engraving defaults record has the wrong size: it is replaced by its defaults");
    // The caller already has its defaults in out, so a failed resize only leaves the resource
    // unwritten.
    SetHandleSize(h, int32_t(kRecordSize));
    if (MemError() == noErr && size_t(GetHandleSize(h)) == kRecordSize) {
      EncodeEngravingParams(*out, reinterpret_cast<uint8_t*>(*h));
      ChangedResource(h);
    }
    return;
  }
  StoreEngravingRecord(*out);
}

// Without an open defaults file nothing is stored. The record is encoded from a copy whose
// extraData is cleared, so the caller's values stay as they are.
void StoreEngravingRecord(const EngravingParams& given) {
  if (refnums.defaultRefNum <= 0) return;
  EngravingParams p = given;
  std::memset(p.extraData, 0, sizeof p.extraData);
  const ResType type = EngravingResType();
  Handle h = GetDefaultRes(type, kEngravingDefaultsId);
  if (h && *h) {
    SetHandleSize(h, int32_t(kRecordSize));
    if (MemError() != noErr || size_t(GetHandleSize(h)) != kRecordSize) return;
    EncodeEngravingParams(p, reinterpret_cast<uint8_t*>(*h));
    ChangedResource(h);
    return;
  }
  Handle n = NewHandle(int32_t(kRecordSize));
  if (!n) return;
  EncodeEngravingParams(p, reinterpret_cast<uint8_t*>(*n));
  AddDefaultResCk(n, type, kEngravingDefaultsId, kEngravingDefaultsName);
}

void LoadEngravingParams() { GetEngravingDefaults(&gWork); }
const EngravingParams& EngravingWorkingCopy() { return gWork; }

// The user's folder is taken only if both lookups succeed and it is not empty. strnlen is used
// because the name may fill its array without a terminator.
std::string EngravingFontsFolder() {
  int16_t wd = 0;
  trFileLoc loc{};
  if (GetFileLocWD(kFontsFolderSlot, &wd) && GetFileLoc(refnums.userDefaultsRefNum, kFontsFolderSlot, &loc) == noErr &&
      loc.folder[0])
    return std::string(loc.folder, strnlen(loc.folder, sizeof loc.folder));
  return kSystemFontsFolder;
}

void ChooseFontsFolder() { BrowseFolderForSlot(kFontsFolderSlot, 1); }

void SetEngravingPaletteHooks(const EngravingPaletteHooks& hooks) { gPalette = hooks; }

// Calls come in pairs: true saves the rectangle and sets its height to one text line plus 2, false
// puts the saved one back. A second true in between would overwrite the saved rectangle. With top
// 40 and a line height of 16, bottom becomes 58.
void SetEngravingTextItemRect(bool grow) {
  if (grow) {
    EngravingItemRect r;
    if (!gPalette.getTextItemRect || !gPalette.setTextItemRect || !gPalette.getTextItemRect(&r)) return;
    gSavedItemRect = r;
    gItemRectSaved = true;
    const int16_t line = gPalette.textLineHeight ? gPalette.textLineHeight() : 0;
    r.bottom = int16_t(r.top + line + 2);
    gPalette.setTextItemRect(r);
  } else if (gItemRectSaved && gPalette.setTextItemRect) {
    gPalette.setTextItemRect(gSavedItemRect);
    gItemRectSaved = false;
  }
}

// ---------------------------------------------------------------------------------------------
// The build.

namespace {

struct Pt {
  double x = 0, y = 0, z = 0;
};

// The state of one build. The image, parameters, angle, metrics, scale and workgroup must be set
// before Measure, and the pen state then carries on from glyph to glyph.
struct Builder {
  const TTFontImage* image = nullptr;
  EngravingParams p{};
  double angle = 0;  // radians
  uint16_t upem = 0;
  TTTextMetrics m;
  double k = 0;  // font units to part units
  bool openPath = false, useArcs = false, openContour = false;
  // The glyph origin the layout moves, and the drawing pen: the end of the last entity made (it
  // starts where no real point lies).
  Pt origin;
  Pt pen{-1959.1959, 1959.1959, -1959.1959};
  GeoRef lastPoint = kNoGeoRef, lastEntity = kNoGeoRef, firstPoint = kNoGeoRef, firstEntity = kNoGeoRef;
  Pt contourStart;
  // Set by each tracked end point: true while the contour's latest end lies away from its start.
  bool endDiffers = false;
  // Bent text.
  bool bent = false;
  double phi = 0, dy = 0, rx = 0;
  int16_t wg = 0;

  std::vector<TextLineMetrics> lines;
  double W = 0, G = 0, X = 0, Y = 0, t = 0;
  int32_t k0 = 0;
  double W0 = 0;
  size_t lineIndex = 0;

  bool horizontal() const { return p.direction == 0 || p.direction == 1; }
  // Anchors 0 to 8 number a 3 by 3 grid row by row: 5 is row 1, column 2.
  int32_t row() const { return p.anchor / 3; }
  int32_t column() const { return p.anchor % 3; }

  // ---- characters ----
  // The glyph of the character at i, with how many bytes it takes.
  int32_t GlyphAt(size_t i, size_t n, size_t* used) const {
    const uint8_t b = uint8_t(p.text[i]);
    // A kind of -1 marks the first byte of a two-byte character, whose second byte is then looked
    // up with it.
    if (CharByteKind(std::string_view(p.text, n), i) == -1) {
      *used = 2;
      return TTCharToGlyph(image, b, uint8_t(p.text[i + 1]), -1);
    }
    *used = 1;
    return TTCharToGlyph(image, b, 0, 0);
  }

  // ---- measuring ----
  void Measure(size_t n) {
    lines.clear();
    auto fresh = [] {
      TextLineMetrics l;
      // Starting values for the minimums, in font units until finish scales them. A line without
      // glyphs keeps them.
      l.lead = l.trail = l.bottom = 2048;
      l.topGap = -2048;  // the largest yMax until the line ends
      return l;
    };
    TextLineMetrics cur = fresh();
    double sumAdv = 0;
    int16_t ascU = 0, descU = 0, gapU = 0;
    TTVerticalMetrics(image, &ascU, &descU, &gapU);
    // Below any real sum, so that even an empty first line sets W0 and k0.
    double bestSum = -1;
    bool firstGlyph = true;
    auto finish = [&] {
      TextLineMetrics l = cur;
      const double yMax = l.topGap;
      l.largestAdvance *= k;
      // A blank is followed by word spacing in place of character spacing. "A B" with character
      // spacing 1 and word spacing 4 adds 2 * 1 + 1 * (4 - 1) = 5 to its advances.
      if (horizontal())
        l.extent = sumAdv * k + (l.glyphCount > 0 ? (l.glyphCount - 1) * p.charSpacing : 0) +
                   l.blankCount * (p.wordSpacing - p.charSpacing);
      else
        l.extent = (l.glyphCount > 0 ? (l.glyphCount - 1) * m.lineHeight : 0) + m.ascender;
      l.lead *= k;
      l.trail *= k;
      l.bottom *= k;
      // Until here topGap held the highest yMax; now it is the distance from the ascender down to
      // the ink. Ascender 800 and yMax 400 leave 400 units.
      l.topGap = (ascU - yMax) * k;
      // The strict comparison keeps the first of several equally wide lines.
      if (sumAdv > bestSum) {
        bestSum = sumAdv;
        W0 = sumAdv * k;
        k0 = l.glyphCount;
      }
      lines.push_back(l);
      cur = fresh();
      sumAdv = 0;
      firstGlyph = true;
    };
    for (size_t i = 0; i < n;) {
      const uint8_t c = uint8_t(p.text[i]);
      // Only a carriage return ends a line: a line feed draws nothing and moves nothing, in the
      // measuring as in the drawing.
      if (c == 10) {
        ++i;
        continue;
      }
      if (c == 13) {
        finish();
        ++i;
        continue;
      }
      size_t used = 1;
      const int32_t g = GlyphAt(i, n, &used);
      // Measuring ends at a character that gives no glyph; the finish after the loop still records
      // the line up to there.
      if (g < 0) break;
      uint16_t adv = 0;
      int16_t lsb = 0;
      TTHorMetrics(image, g, &adv, &lsb);
      cur.largestAdvance = std::max(cur.largestAdvance, double(adv));
      sumAdv += adv;
      ++cur.glyphCount;
      if (used == 1 && c == ' ') ++cur.blankCount;
      int16_t box[4];
      const bool inked = TTGlyphBox(image, g, box);
      if (horizontal()) {
        if (firstGlyph) cur.lead = lsb;
      } else {
        cur.lead = std::min(cur.lead, double(lsb));
      }
      if (inked) {
        // The space right of the ink: advance 500, bearing 50 and a box from 50 to 450 give 500 +
        // 50 - 450 - 50 = 50.
        const double rsb = double(adv) + box[0] - box[2] - lsb;
        // In horizontal text the last inked glyph decides, so blanks at the end of a line change
        // nothing. In a column the smallest value counts.
        cur.trail = horizontal() ? rsb : std::min(cur.trail, rsb);
        if (horizontal() || firstGlyph) cur.topGap = std::max(cur.topGap, double(box[3]));
        cur.bottom = horizontal() ? std::min(cur.bottom, double(box[1])) : double(box[1]);
      }
      firstGlyph = false;
      i += used;
    }
    // The last line has no carriage return to end it. This call also means lines is never empty,
    // which Block needs for front, back and n - 1.
    finish();
  }

  // ---- block and anchor ----
  void Block() {
    const size_t n = lines.size();
    const double asc = m.ascender, lh = m.lineHeight, lp = m.linePitch;
    const double cs = p.charSpacing, ws = p.wordSpacing, ls = p.lineSpacing;
    const double bx = p.base[0], by = p.base[1];
    const bool order1 = p.lineOrder == 1;
    if (horizontal()) {
      W = W0;
      // Spacing is added only from lines with as many glyphs as the one with the largest advance
      // sum. Negative spacing cannot bring W below W0.
      for (const auto& l : lines)
        if (l.glyphCount == k0) W = std::max(W, W0 + (k0 - 1) * cs + l.blankCount * (ws - cs));
      G = (n - 1) * lp + asc + (n - 1) * ls;
    } else {
      W = (n - 1) * ls;
      int32_t kmax = 0;
      for (const auto& l : lines) {
        W += l.largestAdvance;
        kmax = std::max<int32_t>(kmax, l.glyphCount);
      }
      G = (kmax - 1) * lh + asc + (kmax - 1) * cs;
    }
    const int32_t r = row(), c = column();
    if (horizontal()) {
      // Y is the ascender height of the first line. With line order 1 the lines run downward, so a
      // bottom anchor puts it at by + G; otherwise they stack upward from the first line.
      Y = r == 0 ? (order1 ? by : by - G + asc) : r == 1 ? by + G / 2 : (order1 ? by + G : by + asc);
    } else if (p.direction == 2) {
      const double B0 = lines.front().bottom;
      Y = r == 0 ? by - G + B0 : r == 1 ? by - G / 2 : by + B0;
    } else {
      Y = r == 0 ? by : r == 1 ? by + G / 2 : by + G;
    }
    const double T0 = lines.front().topGap;
    // The height of the first line's ink top, used by AdjustBentText for the first radius.
    t = r == 0 ? (order1 ? by : by - G + asc) : r == 1 ? by + (G - T0) / 2 : (order1 ? by + G - T0 : by + asc - T0);
    if (horizontal()) {
      // X is the edge where a line begins: the left edge for direction 0, the right edge for
      // direction 1.
      if (p.direction == 0) X = c == 0 ? bx : c == 1 ? bx - W / 2 : bx - W;
      else X = c == 0 ? bx + W : c == 1 ? bx + W / 2 : bx;
    } else {
      double Wc = 0;
      for (const auto& l : lines) Wc = std::max(Wc, l.largestAdvance);
      if (order1) X = c == 0 ? bx + W - Wc - lines.back().lead : c == 1 ? bx + W / 2 - Wc : bx - Wc + lines.front().trail;
      else X = c == 0 ? bx : c == 1 ? bx - W / 2 : bx - W;
      // All columns take the smallest top gap so that they start from one height. This must follow
      // the reading of the first line's own gap above.
      double smallest = lines.front().topGap;
      for (const auto& l : lines) smallest = std::min(smallest, l.topGap);
      for (auto& l : lines) l.topGap = smallest;
    }
  }

  // Runs once per line, in order: the first call sets both coordinates, while later calls step one
  // of them from the previous line and work out the other from the justification.
  void PlaceLineStart(bool first) {
    // Drawing can meet more line ends than were measured, since measuring may stop early; the last
    // measured line then serves.
    const TextLineMetrics& l = lines[std::min(lineIndex, lines.size() - 1)];
    const double Yp = Y - m.ascender;
    const bool order1 = p.lineOrder == 1;
    const double w = l.extent;
    if (horizontal()) {
      const int32_t just = p.justification;
      double J;
      // With a block 100 wide and a line of 60, the three justifications start the line at X, X +
      // 20 and X + 40.
      if (p.direction == 0) J = just == 0 ? X : just == 1 ? X + (W - w) / 2 : X + W - w;
      else J = just == 0 ? X : just == 1 ? X - (W - w) / 2 : X - W + w;
      // At a top anchor the line moves up by its top gap, so that the ink, not the ascender,
      // touches the anchor.
      if (first) origin.y = row() == 0 ? Yp + l.topGap : row() == 1 ? Yp + l.topGap / 2 : Yp;
      else origin.y = order1 ? origin.y - m.linePitch - p.lineSpacing : origin.y + m.linePitch + p.lineSpacing;
      const int32_t c = column();
      // The side bearings are taken out in the same way, so that the ink lines up with the
      // anchor's column.
      origin.x = c == 0 ? J - l.lead : c == 1 ? J - (l.lead - l.trail) / 2 : J + l.trail;
    } else {
      if (first) origin.x = X;
      else origin.x = order1 ? origin.x - l.largestAdvance - p.lineSpacing : origin.x + l.largestAdvance + p.lineSpacing;
      const int32_t just = p.justification;
      double y;
      if (p.direction == 2) y = just == 0 ? Yp : just == 1 ? Yp + (G - w) / 2 : Yp + G - w;
      else y = just == 0 ? Yp : just == 1 ? Yp - (G - w) / 2 : Yp - (G - w);
      origin.y = row() == 0 ? y + l.topGap : row() == 1 ? y + l.topGap / 2 : y;
    }
    origin.z = p.base[2];
  }

  // ---- bent text ----
  // Bent text is always laid out horizontally: vertical directions turn the anchor. Turn A maps
  // (row r, column c) to (2 - c, r), turn B to (c, 2 - r); the centre stays.
  void TurnVerticalBentText() {
    // Works on the builder's copy, before Measure, because the direction decides how lines are
    // measured. Each branch below leaves arcMode 0.
    if (p.arcMode == 1 || (p.direction != 2 && p.direction != 3)) return;
    // Anchor 0 goes to 6 by turn A and to 2 by turn B.
    auto turnA = [](int32_t a) { return a == 4 ? 4 : (2 - a % 3) * 3 + a / 3; };
    auto turnB = [](int32_t a) { return a == 4 ? 4 : (a % 3) * 3 + (2 - a / 3); };
    if (p.direction == 2 && p.arcMode == 0) p.direction = 0, p.anchor = turnB(p.anchor);
    else if (p.direction == 2) p.direction = 1, p.arcMode = 0, p.anchor = turnA(p.anchor);
    else if (p.arcMode == 0) p.direction = 1, p.anchor = turnB(p.anchor);
    else p.direction = 0, p.arcMode = 0, p.anchor = turnA(p.anchor);
  }

  // Needs t from Block. It moves the anchor's column and turns the whole text to match, so Block
  // has to run again afterwards.
  void AdjustBentText() {
    if (!bent) return;
    const double R = p.arcRadius, asc = m.ascender, lp = m.linePitch;
    const double by = p.base[1], T0 = lines.front().topGap;
    // The first line's radius, measured toward the centre for arcMode 2 and away from it
    // otherwise.
    double r = p.arcMode == 2 ? R - (t - by + T0) : t - by - (asc - T0) + R;
    double x = 0;
    for (const auto& l : lines) {
      // x becomes the largest angle the ink of a line covers: 30 long at radius 60 is 0.5 radians.
      // A line at radius 0 is passed over.
      if (r != 0) x = std::max(x, (l.extent - l.lead - l.trail) / r);
      r += p.arcMode == 2 ? lp : -lp;
    }
    // Move the anchor's column to the justification's column; the angle makes up for it.
    const int32_t c = column(), j = std::clamp(p.justification, 0, 2);
    // Right to left, the justified column is the mirror one.
    const int32_t target = p.direction == 0 ? j : 2 - j;
    double a = 0;
    if (c != target) {
      // Moving the column by one step costs half the covered angle, by two steps the whole. Left
      // to right, from column 0 to 1 is -x / 2 and from 2 to 0 is x.
      if (p.direction == 0) {
        if (j == 0) a = c == 1 ? x / 2 : x;
        else if (j == 1) a = c == 0 ? -x / 2 : x / 2;
        else a = c == 0 ? -x : -x / 2;
      } else {
        if (j == 0) a = c == 0 ? -x : -x / 2;
        else if (j == 1) a = c == 0 ? -x / 2 : x / 2;
        else a = c == 1 ? x / 2 : x;
      }
      p.anchor = row() * 3 + target;
    }
    // The other arc mode runs round the centre in the opposite sense, so the correction changes
    // sign.
    if (p.arcMode != 0) a = -a;
    angle += a;
  }

  // Runs before each glyph is drawn, with refX at its middle. The whole glyph then gets one
  // rotation, which keeps its shape.
  void BendSetUp(double refX, double refY) {
    const double R = p.arcRadius, bx = p.base[0], by = p.base[1];
    rx = refX;
    // The arc length along the line's own radius turns into an angle; a line at the centre
    // itself has no radius and takes no turn.
    auto turn = [](double length, double radius) { return radius != 0 ? length / radius : 0.0; };
    if (p.arcMode == 0) {
      // The base point is the centre of the arc. At angle 0 a glyph with refX at bx gets phi = -90
      // degrees and lies right of the centre, its top facing outward.
      phi = angle - (turn(refX - bx, R + refY - by) + M_PI / 2);
      dy = R - by;
    } else {
      // Here tops face the centre, and the length is turned into an angle at the ascender's
      // radius, not the baseline's.
      phi = angle + M_PI / 2 + turn(refX - bx, R - m.ascender - refY + by);
      dy = -by - R;
    }
  }

  Pt Bend(Pt q) const {
    if (!bent) return q;
    const double bx = p.base[0], by = p.base[1];
    const double cx = q.x - rx, cy = q.y + dy;
    return {std::cos(phi) * cx - std::sin(phi) * cy + bx, std::sin(phi) * cx + std::cos(phi) * cy + by, q.z};
  }

  Pt GlyphPoint(const TTPoint& g) const {
    // Glyph coordinates count 65536 to the em and the metrics 120, so one em comes out as 120 *
    // scale. Glyph y is stored negated, hence the minus sign below.
    const double f = 120.0 / 65536.0 * m.scale;
    return Bend({origin.x + g.x * f, origin.y - g.y * f, origin.z});
  }

  // ---- geometry ----
  static bool Near(const Pt& a, const Pt& b) { return std::fabs(a.x - b.x) <= xAccuracy && std::fabs(a.y - b.y) <= xAccuracy; }

  // track is true for the end of a segment, which is compared with the contour's start, and false
  // for the start itself. If no point could be made the result is kNoGeoRef, so callers test it
  // before linking.
  GeoRef AddPoint(const Pt& at, const GeoRef& entity, bool track) {
    if (track) endDiffers = !Near(at, contourStart);
    trPoint rec{};
    rec.x = at.x, rec.y = at.y, rec.z = at.z;
    InitPointRec(rec, 1, 0, entity, kNoGeoRef);
    const int32_t slot = AddPointToWG(wg, rec);
    if (slot == 0) return kNoGeoRef;
    const GeoRef ref = MakeGeoRef(slot, kGeoPoint);
    if (GetGeoServiceHooks().invalGeoEntity) GetGeoServiceHooks().invalGeoEntity(ref);
    return ref;
  }

  void MoveTo(const Pt& P) {
    // A contour that starts at the pen continues the present chain without a new start point.
    if (Near(P, pen)) return;
    // The old contour must be closed before its point and entity references are replaced below.
    CloseContour();
    const GeoRef pt = AddPoint(P, kNoGeoRef, false);
    lastPoint = firstPoint = pt;
    pen = contourStart = P;
    lastEntity = firstEntity = kNoGeoRef;
  }

  // The entity was made with its reference predicted from the first free slot; the end point
  // names it, the last point takes it in its second slot.
  void Joined(const GeoRef& entity, const GeoRef& endPoint, const Pt& E) {
    SetGeoConnect(entity, lastPoint, 1);
    SetGeoConnect(entity, endPoint, 2);
    SetGeoConnected(entity, true);
    if (IsValidGeo(lastPoint)) {
      SetGeoConnect(lastPoint, entity, 2);
      SetGeoConnected(lastPoint, true);
    }
    // On an open contour the first point has only one neighbour, so both its slots name the first
    // entity. This must come before firstEntity is set.
    if (openContour && firstEntity.type == kGeoNone && IsValidGeo(firstPoint)) {
      SetGeoConnect(firstPoint, entity, 1);
      SetGeoConnect(firstPoint, entity, 2);
      SetGeoConnected(firstPoint, true);
    }
    if (firstEntity.type == kGeoNone) firstEntity = entity;
    lastEntity = entity;
    lastPoint = endPoint;
    pen = E;
  }

  void LineTo(const Pt& E) {
    // The end point is made before the line and has to name it, so the line's slot is predicted.
    // If CreateLine takes another slot, the link is corrected below.
    const GeoRef predicted = MakeGeoRef(GetFirstFreeGeoSlot(kGeoLine), kGeoLine);
    const GeoRef endPoint = AddPoint(E, predicted, true);
    trLine line{};
    line.start[0] = pen.x, line.start[1] = pen.y, line.start[2] = pen.z;
    line.end[0] = E.x, line.end[1] = E.y, line.end[2] = E.z;
    line.angle = VecAngleDeg(TPt3d{E.x - pen.x, E.y - pen.y, 0});
    line.kind = 16;
    line.feed = 1;
    line.cref[0] = line.cref[1] = line.cref[2] = line.cref[3] = kNoGeoRef;
    const int32_t slot = CreateLine(wg, line, false, true);
    // On failure the pen and last point stay where they were, and the next segment starts from
    // there.
    if (slot == 0) return;
    const GeoRef ref = MakeGeoRef(slot, kGeoLine);
    if (!(ref == predicted) && IsValidGeo(endPoint)) SetGeoConnect(endPoint, ref, 1);
    Joined(ref, endPoint, E);
  }

  void CurveTo(const Pt& C, const Pt& E) {
    if (!useArcs) {
      const GeoRef predicted = MakeGeoRef(GetFirstFreeGeoSlot(kGeoCurve), kGeoCurve);
      const GeoRef endPoint = AddPoint(E, predicted, true);
      StoredSpline s;
      // A quadratic outline curve is exactly a degree 2 spline over its three points, so nothing
      // is approximated here.
      s.degree = 2;
      s.knots = {{0, 2}, {1, 2}};
      s.ctrl = {{pen.x, pen.y, pen.z, 1}, {C.x, C.y, C.z, 1}, {E.x, E.y, E.z, 1}};
      const int32_t slot = CreateCurve(wg, s);
      if (slot == 0) return;
      const GeoRef ref = MakeGeoRef(slot, kGeoCurve);
      if (!(ref == predicted) && IsValidGeo(endPoint)) SetGeoConnect(endPoint, ref, 1);
      Joined(ref, endPoint, E);
      return;
    }
    const Pt P = pen;
    auto unit = [](double x, double y, double* ux, double* uy) {
      const double l = std::hypot(x, y);
      if (l == 0) return false;
      *ux = x / l, *uy = y / l;
      return true;
    };
    double ax, ay, bx, by;
    // If the control point falls on either end, a tangent has no direction and a line is drawn.
    if (!unit(C.x - P.x, C.y - P.y, &ax, &ay) || !unit(E.x - C.x, E.y - C.y, &bx, &by)) return LineTo(E);
    const double u1x = -ay, u1y = ax;  // turned by +90 degrees
    const double dot = u1x * bx + u1y * by;
    // dot is the sine of the angle between the two tangents; near zero the curve is almost
    // straight and no usable centre exists.
    if (std::fabs(dot) <= xAccuracy) return LineTo(E);
    const uint32_t dir = dot > 0 ? 1 : 0;
    // The normals at both ends meet near the centre. For P (0,0), C (10,0), E (10,10) they meet at
    // (0,10), the radius is 10 and the left turn gives dir 1.
    const trLineGeo n1{{P.x, P.y, P.z}, {P.x + u1x, P.y + u1y, P.z}};
    const trLineGeo n2{{E.x, E.y, E.z}, {E.x - by, E.y + bx, E.z}};
    SolutionBlock& block = ScratchTables();
    if (IntersectLineLine(n1, n2, 1e-9, block) <= 0) return LineTo(E);
    const TPt3d X = SolutionPoint(block, 0);
    // The distances to the two ends may differ, so their mean is taken. X was copied out first,
    // because the same block is filled again below.
    const double r = (std::hypot(X.x - P.x, X.y - P.y) + std::hypot(X.x - E.x, X.y - E.y)) / 2;
    trCircleGeo c1, c2;
    c1.centre = {P.x, P.y, P.z};
    c1.radius = r;
    c2.centre = {E.x, E.y, E.z};
    c2.radius = r;
    // Circles of that radius around both ends give a centre equally far from each. Of two
    // solutions the one nearer to X is kept: in the example (0,10), not (10,0).
    const int found = IntersectArcArc(c1, c2, block);
    TPt3d centre;
    if (found == 1) {
      centre = SolutionPoint(block, 0);
    } else if (found == 2) {
      const TPt3d s0 = SolutionPoint(block, 0), s1 = SolutionPoint(block, 1);
      centre = std::hypot(s0.x - X.x, s0.y - X.y) < std::hypot(s1.x - X.x, s1.y - X.y) ? s0 : s1;
    } else {
      return LineTo(E);
    }
    const GeoRef predicted = MakeGeoRef(GetFirstFreeGeoSlot(kGeoCircle), kGeoCircle);
    const GeoRef endPoint = AddPoint(E, predicted, true);
    trCircle arc{};
    arc.start[0] = P.x, arc.start[1] = P.y, arc.start[2] = P.z;
    arc.end[0] = E.x, arc.end[1] = E.y, arc.end[2] = E.z;
    arc.radius = r;
    arc.centre[0] = centre.x, arc.centre[1] = centre.y, arc.centre[2] = C.z;
    arc.dir = dir;
    arc.kind = 20;
    for (auto& ref : arc.cref) ref = kNoGeoRef;
    const int32_t slot = CreateCircle(wg, arc, true);
    if (slot == 0) return;
    const GeoRef ref = MakeGeoRef(slot, kGeoCircle);
    if (!(ref == predicted) && IsValidGeo(endPoint)) SetGeoConnect(endPoint, ref, 1);
    Joined(ref, endPoint, E);
  }

  // Finishes the links of the contour in progress. With nothing drawn since the last call it
  // changes no geometry.
  void CloseContour() {
    if (openContour && endDiffers) {
      // An end that stays open is linked like the open start: both slots of the last point name
      // the last entity.
      if (IsValidGeo(lastPoint) && IsValidGeo(lastEntity)) {
        SetGeoConnect(lastPoint, lastEntity, 1);
        SetGeoConnect(lastPoint, lastEntity, 2);
        SetGeoConnected(lastPoint, true);
      }
    } else if (firstEntity.type != kGeoNone && IsValidGeo(lastPoint) && !(lastPoint == firstPoint)) {
      trPoint last;
      if (GetPointRecord(lastPoint.slot, false, last) && std::fabs(last.x - contourStart.x) <= xAccuracy &&
          std::fabs(last.y - contourStart.y) <= xAccuracy) {
        // The contour came back to its start, so the end point takes over from the start point.
        // The first entity is relinked before the start point is deleted, or it would still name
        // the deleted one.
        SetGeoConnect(lastPoint, firstEntity, 1);
        SetGeoConnect(lastPoint, lastEntity, 2);
        SetGeoConnect(firstEntity, lastPoint, 1);
        if (IsValidGeo(firstPoint)) DeleteGeo(firstPoint, true, true, false);
      }
    }
    firstEntity = lastEntity = kNoGeoRef;
    firstPoint = kNoGeoRef;
  }

  void DrawGlyph(const TTGlyph& glyph) {
    const std::vector<int32_t> block = TTBuildContours(glyph);
    // block[0] is the number of contours and the first one follows it.
    const int32_t* c = block.data() + 1;
    for (int32_t i = 0; i < block[0]; ++i) {
      TTSegmentIter it;
      it.Init(c, openPath);
      bool started = false;
      while (it.Next()) {
        // Segments without length are dropped, but a curve that returns to its start by way of
        // another control point is kept.
        if (it.start == it.end && (it.straight || it.control == it.start)) continue;
        if (!started) {
          // Moving only at the first kept segment means a contour with none leaves no stray point.
          MoveTo(GlyphPoint(it.start));
          started = true;
        }
        if (it.straight) LineTo(GlyphPoint(it.end));
        else CurveTo(GlyphPoint(it.control), GlyphPoint(it.end));
      }
      c = TTNextContour(c);
    }
  }
};

// Searches a counted string, whose first byte is its length; the match is case-sensitive.
bool Contains(const uint8_t* counted, const char* what) {
  const std::string s(reinterpret_cast<const char*>(counted + 1), counted[0]);
  return s.find(what) != std::string::npos;
}

}  // namespace

// Returns 0 when the text was built, -7 when the font file gives no image and -8 when it gives no
// text metrics.
int32_t BuildEngravingText() {
  Builder b;
  if (gPalette.ensurePointsShown) gPalette.ensurePointsShown();
  LoadEngravingParams();
  // The stored text is in the code page the character map converts from: it is used as it is.
  b.p = gWork;
  b.angle = b.p.angle * M_PI / 180.0;
  b.TurnVerticalBentText();
  PushUndoState(10);
  b.wg = GetCurWG();

  const std::string savedFolder = TTCurrentFolder(), savedFile = TTCurrentFontFile();
  TTSetCurrentFolder(EngravingFontsFolder());
  TTSetCurrentFontFile(std::string_view(b.p.fontFile, strnlen(b.p.fontFile, sizeof b.p.fontFile)));
  TTSelectCollectionMember(gPalette.chosenFontMenuText ? gPalette.chosenFontMenuText()
                                                       : std::string(b.p.fontName, strnlen(b.p.fontName, 256)));
  // Table lookups in a collection depend on the member offset, so it is noted here and set again
  // once the earlier file settings are back.
  const uint32_t member = TTMemberOffset();
  TTFontImage* image = TTReadFontFile();
  TTSetCurrentFolder(savedFolder);
  TTSetCurrentFontFile(savedFile);
  if (!image) return -7;
  TTSetMemberOffset(member);
  // From here on, each return frees the image.
  std::unique_ptr<TTFontImage, void (*)(TTFontImage*)> own(image, TTFreeFontFile);
  b.image = image;
  b.upem = TTUnitsPerEm(image);
  TTCapBox cap;
  // The result is not checked: without a capital, the metrics fall back to ascender minus
  // descender.
  TTGetCapBox(image, &cap);
  if (TTGetTextMetrics(image, b.p.height, cap, &b.m) != 0) return -8;
  // For 1000 units per em, a capital of 400 units and height 10, scale is 10 * 1000 / (400 * 120)
  // = 0.2083 and k is 0.025, so 400 units become 10.
  b.k = 120.0 / b.upem * b.m.scale;

  const size_t n = strnlen(b.p.text, sizeof b.p.text);
  b.Measure(n);
  b.Block();
  b.bent = b.p.arcMode != 1;
  b.AdjustBentText();
  uint8_t marks[256];
  // The font itself chooses the drawing style by words in its name record 0; contours are treated
  // as open only when both are there.
  if (TTGetNameString(image, 0, marks) == 0) {
    b.openPath = Contains(marks, "Open Paths");
    b.useArcs = Contains(marks, "Use Arcs");
    b.openContour = b.openPath && b.useArcs;
  }
  if (b.bent) b.Block();  // the anchor may have moved its column
  b.PlaceLineStart(true);
  NotifyParamGeoContexts(0, true);
  // Walks the text by the same byte rules as Measure, so that lineIndex finds the matching line.
  for (size_t i = 0; i < n;) {
    const uint8_t c = uint8_t(b.p.text[i]);
    if (c == 10) {
      ++i;
      continue;
    }
    if (c == 13) {
      ++b.lineIndex;
      b.PlaceLineStart(false);
      ++i;
      continue;
    }
    size_t used = 1;
    const int32_t g = b.GlyphAt(i, n, &used);
    // Advancing before the glyph is tested lets an unreadable character be skipped without
    // stopping the loop.
    i += used;
    TTGlyph glyph;
    if (g < 0 || TTLoadGlyph(image, g, &glyph) != 0) continue;
    const double adv = glyph.advance * 120.0 / 65536.0 * b.m.scale;
    if (b.bent) {
      // Right to left, the glyph lies left of the origin, so its middle is half an advance back.
      const double refX = b.p.direction == 1 ? b.origin.x - adv / 2 : b.origin.x + adv / 2;
      b.BendSetUp(refX, b.origin.y);
    }
    // Directions 1 and 2 move the origin before drawing, 0 and 3 after. From 100, direction 1 with
    // advance 8 and gap 1 draws at 92 and leaves 91.
    if (b.p.direction == 1) b.origin.x -= adv;
    else if (b.p.direction == 2) b.origin.y += b.m.lineHeight;
    b.DrawGlyph(glyph);
    const double gap = (used == 1 && c == ' ') ? b.p.wordSpacing : b.p.charSpacing;
    switch (b.p.direction) {
      case 0: b.origin.x += adv + gap; break;
      case 1: b.origin.x -= gap; break;
      case 2: b.origin.y += gap; break;
      default: b.origin.y -= b.m.lineHeight + gap; break;
    }
  }
  // No further MoveTo comes to close the last contour.
  b.CloseContour();
  NotifyParamGeoContexts(0, false);
  if (gPalette.stopIdleGeoDraw) gPalette.stopIdleGeoDraw();
  return 0;
}

// Accepts 1 to 255 bytes, as the text field holds 256 with its terminator. Every failure comes
// back as -1.
int32_t EngraveTextFromPlugin(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  if (n == 0 || n > 255) return -1;
  EngravingParams p;
  GetEngravingDefaults(&p);
  CopyText(p.text, sizeof p.text, text);
  // Saved before the build, because BuildEngravingText reads its settings from the stored
  // defaults, not from p.
  SaveEngravingDefaults(p);
  return BuildEngravingText() == 0 ? 0 : -1;
}
