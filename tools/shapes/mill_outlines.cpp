// The mill tools' outlines beside the profile cell: the shank outline above the flutes, the
// lollipop's half outline for the holder preview, and the dimensions by code.
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/plane_geom.h"
#include "tools/archive/tool_archive.h"
#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_shank.h"
#include "tools/classes/mill_tool.h"
#include "tools/classes/tool_store.h"
#include "tools/keys/tool_info.h"
#include "tools/profiles/profile_pen.h"
#include "tools/shapes/tool_shape_paths.h"

namespace {

// When set, this answers in place of the built-in test; null brings the built-in test back.
bool (*gTaperedQuery)(int32_t, double*, char*) = nullptr;

// Lines of the neck and shank steps shorter than this (part units) are left out.
constexpr double kMinOutlineStep = 0.001;

// Appends even a line of no length and moves the current point. A negative moveClass leaves the
// attribute field alone.
void AppendLine(CPath& path, TPt3d& at, const TPt3d& to, int32_t moveClass = -1) {
  CFeature f = QVTools::MakeProfileLine(at, to);
  if (moveClass >= 0) f.set_nibble(0, moveClass, true);
  path.append(f);
  at = to;
}

// A skipped step still moves the current point, so the next line starts at the intended corner.
void StepLine(CPath& path, TPt3d& at, const TPt3d& to, int32_t moveClass = -1) {
  if ((to - at).length() > kMinOutlineStep) AppendLine(path, at, to, moveClass);
  else at = to;
}

}  // namespace

bool IsTaperedLollipopTool(int32_t tool, double* record, char* name) {
  if (gTaperedQuery) return gTaperedQuery(tool, record, name);
  const QVTools::QV_MillTool* m = QVTools::GetMillTool(tool);
  // The caller's record and name stay untouched on this return.
  if (!m || m->GetType() != 22 || m->GetShankType() != 1) return false;
  if (name) {
    // A name the 256-byte buffer cannot hold is left out rather than cut.
    const std::string text = QVTools::ToolTextToUtf8(m->Record().custom_name);
    name[0] = 0;
    if (text.size() < kTaperedNameMax) std::memcpy(name, text.c_str(), text.size() + 1);
  }
  if (record) {
    double neckDia = 0;
    GetMTlDimension(tool, 2, neckDia);
    const double R = m->GetRad(true), r = neckDia / 2;
    const double len = m->GetLen(true), shank = m->GetShankLen(true), flute = m->GetFluteLen(true);
    // Height from the bottom of the ball to where the neck leaves it: R 5 and r 3 give 4 + 5 = 9.
    // A neck as thick as the ball or thicker counts the full 2R. The record's last value is the
    // length left between ball, flute and shank.
    const double ball = R > r ? std::sqrt(R * R - r * r) + R : 2 * R;
    const double values[kLollipopRecordSize] = {2 * R, 2 * R,  2 * R, len,
                                                shank, flute, ball,  len - shank - flute - ball};
    std::memcpy(record, values, sizeof values);
  }
  return true;
}

void SetTaperedLollipopQuery(bool (*query)(int32_t, double*, char*)) { gTaperedQuery = query; }

// Draws from the tip upwards: head arc, neck, shank, then back to the axis. For shank 10 by 40,
// neck 6, head 10, flute 12 and length 100, the neck meets the ball at g = 9 and the shank starts
// at 60. The straight form goes (3, 9), (3, 12), (3, 60), (5, 60), (5, 100), (0, 100).
void LollipopOutline(CPath& path, double shankDia, double shankLen, double neckDia, double dia,
                     double fluteLen, double len, bool tapered) {
  const double e = xAccuracy;
  const double r = neckDia / 2, R = dia / 2, top = len - shankLen;
  double h = fluteLen, g = 0;
  bool atJunction = false;
  if (r - R > -e) {
    // The neck is not thinner than the head: the head arc ends at the flute length.
    if (h > 2 * R - e) h = 2 * R - e;
  } else {
    g = std::fabs(R - r) <= e ? R : R + std::sqrt(R * R - r * r);
    // A flute reaching the junction, or short of it by less than the tolerance, ends the arc
    // there. A flute of 7 in the example ends it at (4.583, 7), and a level step leads in to the
    // neck.
    atJunction = std::fabs(g - h) < e || g < h;
  }
  const TPt3d centre{0, R, 0};
  TPt3d at{0, 0, 0};
  TPt3d end = atJunction ? TPt3d{r, g, 0}
                         : TPt3d{std::sqrt(std::max(0.0, R * R - (h - R) * (h - R))), h, 0};
  path.append(QVTools::MakeProfileArc(at, end, centre, R, 1));
  at = end;
  if (!atJunction) StepLine(path, at, TPt3d{r, h, 0});
  if (tapered) {
    if (atJunction && g < h - e) {
      // The point at flute height on the straight taper from junction to shank: 3 + 3 * 2 / 51 =
      // 3.118 in the example. It splits the taper so that only the part above the flute gets class
      // 1.
      StepLine(path, at, TPt3d{r + (h - g) * (shankDia / 2 - r) / (top - g), h, 0});
    }
    if (top > at.y) StepLine(path, at, TPt3d{shankDia / 2, top, 0}, 1);
  } else {
    if (atJunction && g < h - e) StepLine(path, at, TPt3d{r, h, 0});
    if (top > at.y) StepLine(path, at, TPt3d{at.x, top, 0}, 1);
    StepLine(path, at, TPt3d{shankDia / 2, top, 0});
  }
  AppendLine(path, at, TPt3d{at.x, len, 0});
  AppendLine(path, at, TPt3d{0, len, 0});
  // Turns the outline to run from the top down to the tip. The call names no first element, so it
  // is not limited to what was added here.
  path.reverse();
}

bool LollipopToolOutline(int32_t tool, CPath& path) {
  const QVTools::QV_MarskTool* t = QVTools::GetTool(tool);
  if (!t || t->GetType() != 22) return false;
  double v[6];
  // Codes 0 to 5 follow the order of LollipopOutline's dimension parameters; a change to either
  // must be made in both.
  for (int32_t code = 0; code < 6; ++code) GetMTlDimension(tool, code, v[code]);
  LollipopOutline(path, v[0], v[1], v[2], v[3], v[4], v[5],
                  IsTaperedLollipopTool(tool, nullptr, nullptr));
  return true;
}

// Diameters are twice the stored radii. On -1 the caller's value is left as it was.
int32_t GetMTlDimension(int32_t tool, int32_t code, double& value) {
  const QVTools::QV_MillTool* m = QVTools::GetMillTool(tool);
  if (!m) return -1;
  const auto* adv = dynamic_cast<const QVTools::QV_MillAdvShank*>(m->GetShank());
  switch (code) {
    case 0: value = 2 * GetMTlShankRad(tool); return 0;
    case 1: value = m->GetShankLen(true); return 0;
    // Without a neck of its own the shank is the neck.
    case 2: value = adv ? 2 * adv->GetNeckRad(true) : 2 * GetMTlShankRad(tool); return 0;
    case 3: value = 2 * m->GetRad(true); return 0;
    case 4: value = GetMTlFluteLen(tool); return 0;
    case 5: value = GetMTlLen(tool); return 0;
    default: return -1;
  }
}

int32_t SetMTlDimension(int32_t tool, int32_t code, double value) {
  QVTools::QV_MillTool* m = QVTools::GetMillTool(tool);
  if (!m) return -1;
  // Values come in part units; the tool keeps its own.
  const double s = m->ScaleValue(1.0, true);
  const double v = s != 0 ? value / s : value;
  switch (code) {
    case 0: m->SetShankRad(v / 2); return 0;
    case 1: m->SetShankLen(v); return 0;
    // Without a neck of its own the tool keeps its shank diameter, and the call still answers 0.
    case 2:
      if (auto* adv = dynamic_cast<QVTools::QV_MillAdvShank*>(m->GetShank())) adv->SetNeckRad(v / 2);
      return 0;
    case 3: m->SetRad(v / 2); return 0;
    case 4: m->SetFluteLen(v); return 0;
    case 5: m->SetLen(v); return 0;
    default: return -1;
  }
}

int32_t GetMTlShankProfile(CPath& path, int32_t tool) {
  QVTools::QV_MillTool* m = QVTools::GetMillTool(tool);
  if (!m) return 0;
  // Built in a path of its own, so a profile that fails halfway adds nothing to the caller's path.
  CPath shank;
  if (!shank.open(2, -1)) return -6;
  try {
    m->CreateShankProfile(shank);
  } catch (...) {
    shank.close();
    return -6;
  }
  const bool empty = shank.count() == 0;
  // Moves the shank along X, here the tool axis, to start above the flutes: with flute length 20,
  // X 0 becomes 20.
  if (!empty) shank.copy_translated_to(path, TPt3d{GetMTlFluteLen(tool), 0, 0});
  shank.close();
  return empty ? -6 : 0;
}
