/*
 * Draws a form tool's half profile mirrored into a full section with width and height dimensions,
 * looks for elements that climb, and derives two tool values from the same profile. Drawing,
 * checking and deriving load the profile afresh into a path of their own, so no state passes
 * between them. The profile is read as running from the top down to the tip: climbing means rising
 * along that travel, and the derivation walks it backwards from the tip.
 */
#include "tools/sections/tool_section.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "geometry/plane_geom.h"
#include "pathdata/elements/feature.h"
#include "pathdata/steppers/feat_stepper.h"
#include "pathdata/store/path_reader.h"
#include "pathdata/store/stored_path.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/toolbox_util.h"
#include "services/alerts.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/sections/section_tool_values.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

constexpr double kClimbTol = 5e-5;

bool LineLike(int32_t type) {
  return type == 0 || type == 1 || type == 3 || type == 5 || type == 12 ||
         (type >= 16 && type <= 19) || (type >= 32 && type <= 38) || type == 44;
}

// Drawing and derivation skip elements of other types, so these neither leave strokes nor affect
// the values found.
bool Motion(int32_t type) { return LineLike(type) || type == kFeatCircle; }

// A line climbs when its end is higher than its start. An arc is judged by its ends:
// counter-clockwise travel rises right of the centre, clockwise travel left of it. A
// counter-clockwise arc from (0.75, 1) to (0.25, 0.5) about (0.75, 0.5) has no end right of the
// centre and does not climb.
bool Climbs(const CFeature& f) {
  const int32_t type = f.type;
  const TPt3d s = f.start(), e = f.end();
  if (type == kFeatCircle) {
    const TPt3d c = FeatureCentre(f);
    const bool ccw = f.u.std_feat.feat_type.acircle.direction != 0;
    if (!ccw) return c.x - s.x > kClimbTol || c.x - e.x > kClimbTol;
    return s.x - c.x > kClimbTol || e.x - c.x > kClimbTol;
  }
  return LineLike(type) && e.y - s.y > kClimbTol;
}

// The section of a tool, opened as a temporary path; false when it has none.
bool LoadSection(int32_t tool, CPath& path) {
  return GetToolCellPath(path, tool, true, false) && path.count() > 0;
}

void DrawText(const std::string& s, int h, int v, std::vector<std::string>* texts) {
  Str255 p;
  c2pstrcpy(p, s.c_str());
  MoveTo(int16_t(h), int16_t(v));
  DrawString(p);
  if (texts) texts->push_back(s);
}

int TextWidthOf(const std::string& s) {
  Str255 p;
  c2pstrcpy(p, s.c_str());
  return StringWidth(p);
}

void Stroke(int x0, int y0, int x1, int y1) {
  MoveTo(int16_t(x0), int16_t(y0));
  LineTo(int16_t(x1), int16_t(y1));
}

// Four strokes of lengths 0, 2, 4 and 6 stacked away from the tip; dir 0 points left, 1 right,
// 2 up, 3 down.
void Arrowhead(int x, int y, int dir) {
  for (int k = 0; k < 4; ++k) {
    switch (dir) {
      case 0: Stroke(x + k, y - k, x + k, y + k); break;
      case 1: Stroke(x - k, y - k, x - k, y + k); break;
      case 2: Stroke(x - k, y + k, x + k, y + k); break;
      default: Stroke(x - k, y - k, x + k, y - k); break;
    }
  }
}

// Section values are in part units; the dimensions show them in the tool's units.
double InToolUnits(int32_t tool, double x) {
  // With an inch part and a millimetre tool, 0.5 is shown as 12.7.
  const bool partInches = PartUnitsInches();
  const bool toolInches = GetToolUnits(tool) == 1;
  if (partInches && !toolInches) return x * 25.4;
  if (!partInches && toolInches) return x / 25.4;
  return x;
}

std::string Format(double v) {
  char buf[64];
  // Padded to seven characters, so 0.5 gives two leading spaces, which count in the measured text
  // width.
  std::snprintf(buf, sizeof buf, "%7.3f", v);
  return buf;
}

}  // namespace

// Rewinds the reader first and leaves it standing on the element found.
int32_t FirstClimbingElement(CLoopReader& reader) {
  CFeature f;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (Climbs(f)) return reader.index();
  }
  return -1;
}

bool WarnIfSectionClimbs(int32_t tool) {
  CPath path;
  if (!LoadSection(tool, path)) return false;
  CPathReader reader(&path);
  if (FirstClimbingElement(reader) < 0) return false;
  OK_Alert(int16_t(911), int16_t(55));
  return true;
}

void DeriveSectionValues(int32_t tool) {
  // Done before the section is loaded, so the options go off even for a tool without one.
  SetOptions(tool, false);
  CPath path;
  if (!LoadSection(tool, path)) return;
  CBox3d box;
  path.bbox(box);
  const double tol = xAccuracy;
  const double maxX = box.max.x;
  // A profile that yields no better answer keeps these: corner radius 0 and the full height of the
  // box.
  double c = 0, h = box.max.y;
  bool cFound = false, hFound = false, lastOutward = false;
  CPathReader reader(&path);
  CFeature f;
  // Backwards from the tip, so the corner nearest the tip decides; the walk ends once both values
  // are known.
  for (int32_t i = reader.last(); i >= 0 && i >= reader.first() && !(cFound && hFound); --i) {
    if (!reader.seek(i)) break;
    reader.current(f);
    if (!Motion(f.type)) continue;
    const bool arc = f.type == kFeatCircle;
    if (!cFound) {
      if (arc) {
        c = f.u.std_feat.feat_type.acircle.radius;
        cFound = true;
      } else if (f.end().y > tol) {
        c = 0;
        cFound = true;
      }
    }
    if (!hFound) {
      // Read backwards the element runs from its end to its start: "outward" is the X of its
      // reversed tangent.
      TPt3d t0, t1;
      const bool ok0 = f.tangent_at(0, t0), ok1 = f.tangent_at(1, t1);
      const bool outStart = ok0 && -t0.x > tol;
      const bool outEnd = ok1 && -t1.x > tol;
      if (arc) {
        const TPt3d centre = FeatureCentre(f);
        const double r = f.u.std_feat.feat_type.acircle.radius;
        // centre.x + r is the rightmost point of the arc's circle and lies at the height of the
        // centre, so centre.y is the height belonging to the greatest X.
        if (outStart && !outEnd && std::fabs(centre.x + r - maxX) <= tol) {
          h = centre.y;
          hFound = true;
        }
      }
      // For (0, 1), (0.5, 1), (0.5, 0.2), (0.1, 0), (0, 0) the slanted line is read as outward;
      // the vertical one above it is not and ends at the greatest X, so h is 0.2.
      if (!hFound && lastOutward && !outEnd && std::fabs(f.end().x - maxX) <= tol) {
        h = f.end().y;
        hFound = true;
      }
      lastOutward = outEnd;
    }
  }
  SetCornerRad(tool, c);
  SetNonCuttingValue(tool, h);
}

void DrawToolSection(const Rect& r, int32_t tool, std::vector<std::string>* texts) {
  CPath path;
  if (!LoadSection(tool, path)) {
    Str255 p;
    GetIndString(p, 0, 8);
    const std::string s(reinterpret_cast<const char*>(p + 1), p[0]);
    DrawText(s, (r.left + r.right) / 2 - TextWidthOf(s) / 2, r.top + 15, texts);
    return;
  }
  // The wider left margin leaves room for the height dimension and its text.
  const int left = r.left + 60, top = r.top + 22, right = r.right, bottom = r.bottom;
  const int ox = (left + right) / 2, oy = bottom - 2;
  const double tol = xAccuracy;

  CBox3d box;
  path.bbox(box);
  // The path is shifted so that its lowest point lands on oy. The box is not measured again, so d
  // is taken off its top by hand below.
  const double d = box.min.y;
  const bool offset = std::fabs(d) > tol;
  if (offset) {
    trMatrix m;
    TranslationMatrix(m, TPt3d{0, -d, 0});
    path.transform(m);
  }
  const double maxX = box.max.x, maxY = box.max.y - d;
  double s = 0;
  // Without width or height s stays 0, which avoids dividing by zero. Otherwise the tighter
  // direction wins: 178 by 180 free pixels for maxX 0.5 and maxY 1 give 178.
  if (maxX >= tol && maxY >= tol)
    s = std::min((right - left - 22) / (2 * maxX), (bottom - top - 22) / maxY);
  auto sx = [&](double x, int side) { return int(std::lround(ox + side * x * s)); };
  // Screen Y grows downwards, so heights are subtracted.
  auto sy = [&](double y) { return int(std::lround(oy - y * s)); };
  auto seg = [&](const TPt3d& a, const TPt3d& b) {
    for (int side : {1, -1}) Stroke(sx(a.x, side), sy(a.y), sx(b.x, side), sy(b.y));
  };

  RGBColor black{0, 0, 0};
  RGBForeColor(&black);
  PenSize(2, 2);
  CPathReader reader(&path);
  CFeature f;
  GeoRef prev{-1, 11};
  bool first = true;
  for (reader.reset(); !reader.at_end(); reader.next()) {
    reader.current(f);
    if (!Motion(f.type)) continue;
    const GeoRef ref = *f.ref();
    // A line across the tool marks where an element starts, except between neighbours with the
    // same source reference, which belong together. A negative slot names no source and gets its
    // line each time.
    if (first || ref.slot < 0 || ref.slot != prev.slot || ref.type != prev.type) {
      const TPt3d a = f.start();
      Stroke(sx(a.x, -1), sy(a.y), sx(a.x, 1), sy(a.y));
    }
    prev = ref;
    first = false;
    if (f.type == kFeatCircle) {
      auto st = MakeArcStepper(FeatureCircleGeo(f), nullptr, 0);
      for (; st && !st->at_end(); st->next()) seg(st->start_pos(), st->end_pos());
    } else {
      seg(f.start(), f.end());
    }
  }

  PenSize(1, 1);
  const int topY = sy(maxY);
  // The screen height of the profile's own Y 0 after the shift: d = -0.5 at scale 100 puts it 50
  // pixels above oy.
  const int baseY = offset ? int(std::lround(oy + d * s)) : oy;
  // Width: the cutter diameter above the profile.
  const int wl = sx(maxX, -1), wr = sx(maxX, 1), wy = topY - 14;
  Stroke(wl, wy, wr, wy);
  Stroke(wl, wy - 7, wl, wy + 7);
  Stroke(wr, wy - 7, wr, wy + 7);
  Arrowhead(wl, wy, 0);
  Arrowhead(wr, wy, 1);
  const std::string width = Format(InToolUnits(tool, 2 * maxX));
  DrawText(width, ox - TextWidthOf(width) / 2, topY - 16, texts);
  // Height: left of the profile, from its top down to the origin.
  const int hx = wl - 14;
  Stroke(hx, topY, hx, baseY);
  Stroke(hx - 7, topY, hx + 7, topY);
  Stroke(hx - 7, baseY, hx + 7, baseY);
  Arrowhead(hx, topY, 2);
  Arrowhead(hx, baseY, 3);
  // Adding d back gives the height above the origin, not above the lowest point: Y from -0.5 to 1
  // shows 1.
  const std::string height = Format(InToolUnits(tool, offset ? maxY + d : maxY));
  DrawText(height, hx - 4 - TextWidthOf(height), (topY + baseY) / 2, texts);
  // A red cross marks the origin when it is not level with the lowest point.
  if (offset) {
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PenSize(2, 2);
    Stroke(ox - 7, baseY, ox + 7, baseY);
    Stroke(ox, baseY - 7, ox, baseY + 7);
    RGBForeColor(&black);
    PenSize(1, 1);
  }
}

int32_t RenderFormToolPreview(int32_t tool, GrafPort* port, const Rect& r) {
  // The tool class (0 for a mill tool), asked of the store itself.
  if (!dynamic_cast<const QVTools::QV_MillTool*>(QVTools::GetTool(tool))) return -1;
  // Both refusals come before the port is touched, so there is nothing to restore.
  if (GetMTlType(tool) != 19) return -2;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  // Colour and pen are read after SetPort because they belong to the target port; they must be put
  // back before the saved port returns.
  RGBColor fore;
  GetForeColor(&fore);
  PenState pen;
  GetPenState(&pen);
  const RGBColor fill{0xF2F2, 0xF2F2, 0xF2F2};
  RGBForeColor(&fill);
  PaintRect(&r);
  DrawToolSection(r, tool);
  RGBForeColor(&fore);
  SetPenState(&pen);
  SetPort(saved);
  return 0;
}
