#include "ui/dialogs/cam_profile.h"

#include <cmath>
#include <vector>

#include "display/geowindow/geo_entities.h"
#include "display/geowindow/geo_repaint.h"
#include "document/undo_registry.h"
#include "geometry/arc_measures.h"
#include "geometry/coord_systems.h"
#include "geometry/entity_access.h"
#include "geometry/entity_creation.h"
#include "geometry/entity_records.h"
#include "geometry/joins.h"
#include "geometry/select_list.h"
#include "geometry/selection_commands.h"
#include "geometry/workgroups.h"
#include "pathdata/curves/curve_fit.h"
#include "pathdata/curves/curve_store.h"
#include "pathdata/elements/geom_spline.h"
#include "platform/window_slots.h"
#include "services/log.h"
#include "toolkit/items/dlog_items.h"
#include "toolkit/items/item_real.h"
#include "toolkit/items/item_values.h"
#include "ui/dialogs/cad_palette.h"
#include "ui/framework/display_toolbar.h"

namespace {

constexpr int16_t kHelp = 5;
constexpr int16_t kCADPaletteWindow = 10, kCADPaletteCamItem = 16, kCamSubPalette = 4;
constexpr int16_t kDisplayBarWindow = 121, kDisplayBarGeometry = 5;
constexpr double kSelectParam = 3.4e38;

// v[0..60] of the modified sine law and their mirrors v[120 - i] = 1 - v[i], as listed: v[16]
// and v[51] (and so v[104] and v[69]) are not what the law gives, and stay as they always were.
constexpr double kModifiedSine[kCamPoints] = {
    0, 0, 0.00005, 0.00018, 0.00042, 0.00083, 0.00142, 0.00224,
    0.00331, 0.00467, 0.00634, 0.00834, 0.01069, 0.01341, 0.0165, 0.01998,
    0.02389, 0.02808, 0.0327, 0.03771, 0.0431, 0.04886, 0.055, 0.06151,
    0.06839, 0.07564, 0.08324, 0.0912, 0.09952, 0.10818, 0.11718, 0.1265,
    0.13616, 0.14613, 0.15642, 0.16701, 0.17788, 0.18905, 0.20049, 0.2122,
    0.22417, 0.23638, 0.24883, 0.2615, 0.27439, 0.28748, 0.30076, 0.31423,
    0.32786, 0.34165, 0.35558, 0.36995, 0.38383, 0.39812, 0.4125, 0.42696,
    0.44149, 0.45607, 0.47069, 0.48534, 0.5, 0.51466, 0.52931, 0.54393,
    0.55851, 0.57304, 0.5875, 0.60188, 0.61617, 0.63005, 0.64442, 0.65835,
    0.67214, 0.68577, 0.69924, 0.71252, 0.72561, 0.7385, 0.75117, 0.76362,
    0.77583, 0.7878, 0.79951, 0.81095, 0.82212, 0.83299, 0.84358, 0.85387,
    0.86384, 0.8735, 0.88282, 0.89182, 0.90048, 0.9088, 0.91676, 0.92436,
    0.93161, 0.93849, 0.945, 0.95114, 0.9569, 0.96229, 0.9673, 0.97192,
    0.97611, 0.98002, 0.9835, 0.98659, 0.98931, 0.99166, 0.99366, 0.99533,
    0.99669, 0.99776, 0.99858, 0.99917, 0.99958, 0.99982, 0.99995, 1,
    1,
};

}  // namespace

CamSettings& GetCamSettings() {
  static CamSettings settings;
  return settings;
}

void FillCamLawTable(double table[kCamPoints]) {
  for (int32_t i = 0; i < kCamPoints; ++i) table[i] = kModifiedSine[i];
}

double NormaliseCamEndAngle(double start, double end, int16_t direction) {
  if (direction == 1) {
    while (end - start <= 0) end += 360;
    while (end - start > 360) end -= 360;
  } else {
    while (start - end <= 0) end -= 360;
    while (start - end > 360) end += 360;
  }
  return end;
}

double CamLawFraction(int16_t law, int32_t j, double span, const double table[kCamPoints]) {
  const double step = span / (kCamPoints - 1);
  // The angle from the start, in degrees of a half turn of the law.
  const double h = (j * step) * 180 / span;
  switch (law) {
    case 1: return (1 - std::cos(h * M_PI / 180)) / 2;
    case 2: return h / 180 - std::sin(2 * h * M_PI / 180) / (2 * M_PI);
    case 3: return table[j];
    default: return double(j) / (kCamPoints - 1);
  }
}

void CamProfilePoints(const CamSettings& s, double span, const double table[kCamPoints],
                      TPt3d out[kCamPoints]) {
  const double step = span / (kCamPoints - 1);
  for (int32_t j = 0; j < kCamPoints; ++j) {
    const double angle = s.startAngle + j * step;
    const double e = CamLawFraction(s.law, j, span, table);
    const double radius = (s.endRadius - s.startRadius) * e + s.startRadius;
    PointOnCircleAt(TPt3d{0, 0, 0}, angle, radius, out[j]);
    out[j].z = 0;
  }
}

bool CamProfile(double span, const double table[kCamPoints]) {
  const CamSettings& s = GetCamSettings();
  TPt3d pts[kCamPoints];
  CamProfilePoints(s, span, table, pts);
  Geom::Spline spline;
  if (!MakeInterpSpline(kCamPoints, pts, 0, nullptr, 0, false, s.tolerance, spline) ||
      spline.k_count() < 2) {
    KvLogInfo("cam profile: no curve could be fitted through the profile points");
    return false;
  }
  const int16_t wg = GetCurWG();
  const int16_t cs = GetCurCS();
  auto makePoint = [&](const TPt3d& at) {
    (void)GetFirstFreePointSlot();  // the lowest free slot is the one CreatePoint takes
    trPoint p{};
    p.x = at.x, p.y = at.y, p.z = at.z;
    p.cs = cs;
    return MakeGeoRef(CreatePoint(wg, p, false, false), kGeoPoint);
  };
  const GeoRef first = makePoint(pts[0]);
  const GeoRef last = makePoint(pts[kCamPoints - 1]);
  (void)GetFirstFreeCurveSlot();
  const GeoRef curve = MakeGeoRef(CreateCurve(wg, spline), kGeoCurve);
  if (first.slot <= 0 || last.slot <= 0 || curve.slot <= 0) {
    for (const GeoRef& r : {first, last, curve})
      if (r.slot > 0) DeleteGeo(r, false, false, true);
    KvLogInfo("cam profile: the workgroup has no room for the profile");
    return false;
  }
  SetGeoConnect(curve, first, 1);
  SetGeoConnect(curve, last, 2);
  for (const GeoRef& p : {first, last}) {
    SetGeoConnect(p, curve, 1);
    SetGeoConnect(p, curve, 2);
  }
  for (const GeoRef& r : {first, last, curve}) SetGeoConnected(r, true);
  DrawGeoEntity(curve, false, 0);
  GetGeoSelectList().AddWithParam(curve, kSelectParam, true);
  SelectConnectedChain(curve, true);
  return true;
}

bool BuildCam() {
  double table[kCamPoints];
  FillCamLawTable(table);
  CamSettings& s = GetCamSettings();
  s.endAngle = NormaliseCamEndAngle(s.startAngle, s.endAngle, s.direction);
  PushUndoState(10);
  const bool made = CamProfile(s.endAngle - s.startAngle, table);
  InvalWindowRect(int16_t(9), nullptr);
  return made;
}

// ---- CCam ---------------------------------------------------------------------------------------

CCam::CCam() : CDlog(kCamDialog, kCamWindow, false) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  TKInitTextButton(true, w, kCamBuild, 1);
  struct Field {
    int16_t item, frame;
    int32_t check, format, extraLong;
  };
  for (const Field& f : {Field{kCamTolerance, 10, 3, 0, 0}, Field{kCamStartRadius, 14, 3, 0, 7},
                         Field{kCamEndRadius, 17, 3, 0, 7}, Field{kCamStartAngle, 20, 4, 1, 9},
                         Field{kCamEndAngle, 23, 4, 1, 9}})
    TKInitNumericEditText(true, w, f.item, f.frame, f.check, 0, f.format, f.extraLong, 0, nullptr,
                          nullptr, nullptr);
  for (int16_t t : {7, 8, 11, 12, 15, 18, 21}) TKInitStaticText(true, w, t, 0);
  FitItemToText(w, 7);
  TKInitFrame(true, w, kCamFrame, 0);
  for (int16_t r = kCamLawFirst; r <= kCamLawLast; ++r) TKInitRadio(true, 1, false, w, r, kHelp);
  TKInitRadio(true, 2, false, w, kCamDecreasing, kHelp);
  TKInitRadio(true, 2, false, w, kCamIncreasing, kHelp);
  LoadSettings();
  SetDefaultItem(kCamBuild);
}

CCam::~CCam() {
  SaveValues();
  CDlog* palette = DialogObjectOf(kCADPaletteWindow);
  if (palette && palette->HasWindow() && TKGetItemValue(kCADPaletteWindow, kCADPaletteCamItem) != 0) {
    TKTogglePictItem(kCADPaletteWindow, kCADPaletteCamItem);
    if (auto* cad = dynamic_cast<CCADPal*>(palette)) DrawCADSubPaletteImage(cad, kCamSubPalette);
    SelectSlot(kCADPaletteWindow, 1);
  }
}

void CCam::LoadSettings() {
  CamSettings& s = GetCamSettings();
  s = CamSettings{};
  if (defaults) defaults->Load(&s, sizeof s);
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  SetItemRealPlaces(w, kCamTolerance, s.tolerance, 10);
  SetItemRealValue(w, kCamStartRadius, s.startRadius);
  SetItemRealValue(w, kCamEndRadius, s.endRadius);
  SetItemRealValue(w, kCamStartAngle, s.startAngle);
  SetItemRealValue(w, kCamEndAngle, s.endAngle);
  if (s.law >= 0 && s.law <= 3) TKSetRadio(w, int16_t(kCamLawFirst + s.law));
  if (s.direction == 0 || s.direction == 1) TKSetRadio(w, int16_t(kCamDecreasing + s.direction));
}

void CCam::SaveValues() {
  if (defaults) defaults->Save(&GetCamSettings(), sizeof(CamSettings));
}

int16_t CCam::GetItemPictID(int16_t item, int16_t variant) { return int16_t(item + (variant == 1 ? 100 : 0)); }

void CCam::ItemHit(int16_t item, EventRecord&) {
  if (!HasWindow()) return;
  const int16_t w = GetWindowNumber();
  CamSettings& s = GetCamSettings();
  switch (item) {
    case kCamBuild:
      if (TKGetItemValue(kDisplayBarWindow, kDisplayBarGeometry) == 0) ToggleDisplayBarItem5();
      BuildCam();
      break;
    case 2: case 3: case 4: case 5:
      TKSetRadio(w, item);
      s.law = int16_t(item - kCamLawFirst);
      break;
    case kCamDecreasing: case kCamIncreasing:
      TKSetRadio(w, item);
      s.direction = int16_t(item - kCamDecreasing);
      break;
    case kCamTolerance: s.tolerance = GetItemReal(w, item); break;
    case kCamStartRadius: s.startRadius = GetItemReal(w, item); break;
    case kCamEndRadius: s.endRadius = GetItemReal(w, item); break;
    case kCamStartAngle: s.startAngle = GetItemReal(w, item); break;
    case kCamEndAngle: s.endAngle = GetItemReal(w, item); break;
    default: break;
  }
}

void OpenCamDialog() {
  if (dynamic_cast<CCam*>(DialogObjectOf(kCamWindow))) {
    SelectSlot(kCamWindow, 1);
    return;
  }
  OpenNewDialog(new CCam());
}
