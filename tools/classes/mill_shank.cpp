/*
 * Stores the sizes and units of a mill tool's shank and draws its outline as joined lines. Size
 * setters go through StoreShankValue, which writes the record and then has ChangedData look up the
 * owning tool and raise its event. Getters scale from the shank's own units to part units on
 * request, and the profile methods work in part units throughout. CreateMillShank builds a shank
 * by type code and fills it through PreserveData, which copies level by level without sending a
 * notice.
 */
#include "tools/classes/mill_shank.h"

#include <cmath>
#include <map>

#include "pathdata/elements/feature.h"
#include "pathdata/store/stored_path.h"
#include "platform/vecmat.h"
#include "tools/classes/tool_services.h"
#include "tools/classes/tool_store.h"
#include "tools/profiles/profile_pen.h"

namespace QVTools {

namespace {

// Pieces of the tapered outline no longer than this, in part units, are left out.
constexpr double kOutlineTol = 0.00005;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// Stores v and sends the shank's notice when it differs (a NaN always differs).
bool StoreShankValue(double& field, double v, const QV_MillShank& shank) {
  if (field == v) return false;
  field = v;
  // Sent after the store, so that a listener reading the shank finds the new value.
  shank.ChangedData();
  return true;
}

// Draws lines from the current point through the given points.
class OutlinePen {
 public:
  OutlinePen(CPath* path, double x, double y) : path_(path), x_(x), y_(y) {}
  void LineTo(double x, double y) {
    CFeature f;
    f.set_type(kFeatLine);
    f.set_start(TPt3d{x_, y_, 0});
    f.set_end(TPt3d{x, y, 0});
    path_->append(f);
    // The end becomes the next start, which keeps the outline free of gaps.
    x_ = x;
    y_ = y;
  }
  double x() const { return x_; }
  double y() const { return y_; }

 private:
  CPath* path_;
  double x_;
  double y_;
};

}  // namespace

QV_MillShank::QV_MillShank() : p_mill_shank(std::make_unique<MillShank>()) {}
// Constructors write the record directly, so building a shank sends no notice.
QV_MillShank::QV_MillShank(double r) : QV_MillShank() { p_mill_shank->radius = r; }
QV_MillShank::QV_MillShank(double r, qv_teToolUnits u) : QV_MillShank(r) {
  p_mill_shank->eDefinedInUnits = u;
}
QV_MillShank::~QV_MillShank() = default;

double QV_MillShank::GetRad(bool inPartUnits) const {
  return ScaleValue(p_mill_shank->radius, inPartUnits);
}
void QV_MillShank::SetRad(double r) { StoreShankValue(p_mill_shank->radius, r, *this); }

void QV_MillShank::PreserveData(const QV_MillShank* other) {
  // Radius and units travel together, so the copied number keeps its meaning.
  if (other) *p_mill_shank = *other->p_mill_shank;
}

// Changes only the unit tag: a radius of 0.5 inch becomes 0.5 mm, not 12.7.
void QV_MillShank::SetUnits(qv_teToolUnits units) {
  if (p_mill_shank->eDefinedInUnits == units) return;
  p_mill_shank->eDefinedInUnits = units;
  ChangedData();
}

double QV_MillShank::ScaleValue(double x, bool inPartUnits) const {
  return ScaleToPartUnits(x, p_mill_shank->eDefinedInUnits, inPartUnits);
}

void QV_MillShank::ChangedData() const {
  if (!ToolPartIsOpen()) return;
  const int32_t n = FindShankOwner(this);
  // A negative index means that no stored tool owns this shank, and nothing is sent.
  if (n >= 0) qvi_TriggerToolCallback(7, n);
}

void QV_MillShank::CreateProfile(CPath* path, double length) const {
  if (!path || length <= 0) return;
  const double r = GetRad(true);
  // The path may already hold elements; mirroring starts here so that only this shank's lines are
  // doubled.
  const int32_t first = path->count();
  OutlinePen pen(path, 0, 0);
  pen.LineTo(0, -r);
  pen.LineTo(length, -r);
  pen.LineTo(length, 0);
  AppendMirrored(*path, first, 0);  // the other half, back to the start
}

QV_MillAdvShank::QV_MillAdvShank() : p_advshank(std::make_unique<AdvMillShank>()) {}
QV_MillAdvShank::QV_MillAdvShank(double r, double neckRad, double neckLen)
    : QV_MillShank(r, kToolInch), p_advshank(std::make_unique<AdvMillShank>()) {
  p_advshank->neck_rad = neckRad;
  p_advshank->neck_len = neckLen;
}
QV_MillAdvShank::~QV_MillAdvShank() = default;

void QV_MillAdvShank::PreserveData(const QV_MillShank* other) {
  // A source without a neck leaves these values alone. A straight shank turned into a stepped one
  // passes on radius and units, while the neck keeps its defaults.
  if (auto* o = dynamic_cast<const QV_MillAdvShank*>(other)) *p_advshank = *o->p_advshank;
  QV_MillShank::PreserveData(other);
}

double QV_MillAdvShank::GetNeckLen(bool inPartUnits) const {
  return ScaleValue(p_advshank->neck_len, inPartUnits);
}
void QV_MillAdvShank::SetNeckLen(double len) { StoreShankValue(p_advshank->neck_len, len, *this); }
double QV_MillAdvShank::GetNeckRad(bool inPartUnits) const {
  return ScaleValue(p_advshank->neck_rad, inPartUnits);
}
void QV_MillAdvShank::SetNeckRad(double r) { StoreShankValue(p_advshank->neck_rad, r, *this); }

QV_TaperedShank::QV_TaperedShank() : p_taper(std::make_unique<TaperedShank>()) {}
QV_TaperedShank::QV_TaperedShank(double angle, double neckRad, double neckLen, double r)
    : QV_MillAdvShank(r, neckRad, neckLen), p_taper(std::make_unique<TaperedShank>()) {
  p_taper->taper_angle = angle;
}
QV_TaperedShank::~QV_TaperedShank() = default;

void QV_TaperedShank::PreserveData(const QV_MillShank* other) {
  if (auto* o = dynamic_cast<const QV_TaperedShank*>(other)) *p_taper = *o->p_taper;
  QV_MillAdvShank::PreserveData(other);
}

void QV_TaperedShank::SetTaperAngle(double a) { StoreShankValue(p_taper->taper_angle, a, *this); }

void QV_TaperedShank::SetTaperLen(double len) {
  if (len > 0) {
    // Only the angle is stored, so len must be in the shank's own units. Radius 0.5, neck 0.25 and
    // length 0.25 give 45 degrees; a later change of either radius changes the length, not the
    // angle.
    SetTaperAngle(std::atan((GetRad(false) - GetNeckRad(false)) / len) / kDegToRad);
  } else {
    SetTaperAngle(0);
  }
}

double QV_TaperedShank::GetTaperLen(bool inPartUnits) const {
  const double a = GetTaperAngle();
  // Keeps the division below away from tan(0). At 15 degrees, a radius difference of 0.25 gives a
  // length of about 0.933.
  if (a == 0 || std::fabs(a) >= 90) return 0;
  return ScaleValue((GetRad(false) - GetNeckRad(false)) / std::tan(a * kDegToRad), inPartUnits);
}

void QV_TaperedShank::CreateProfile(CPath* path, double length) const {
  if (!path || length <= 0) return;
  const double n = GetNeckRad(true);
  const double neck = GetNeckLen(true);
  const double r = GetRad(true);
  const double taper = GetTaperLen(true);
  const int32_t first = path->count();
  OutlinePen pen(path, 0, 0);
  // With neck radius 0.25, neck 0.5, radius 0.5, taper 0.933 and length 2, the pen visits
  // (0,-0.25), (0.5,-0.25), (1.433,-0.5), (2,-0.5) and (2,0). At angle 0 the taper is skipped and
  // the step below goes straight out to the radius.
  if (n > kOutlineTol) pen.LineTo(0, -n);
  if (neck > kOutlineTol) pen.LineTo(neck, pen.y());
  if (taper > kOutlineTol) pen.LineTo(pen.x() + taper, -r);
  // The step out to the shank radius; after a taper the pen is already there, and a line of
  // no length would only trouble the readers of the outline.
  if (r != n && std::fabs(pen.y() + r) > kOutlineTol) pen.LineTo(pen.x(), -r);
  if (length - neck - taper > kOutlineTol) pen.LineTo(length, pen.y());
  pen.LineTo(pen.x(), 0);
  AppendMirrored(*path, first, 0);  // the other half, back to the start
}

void QV_SteppedShank::CreateProfile(CPath* path, double length) const {
  if (!path || length <= 0) return;
  const double n = GetNeckRad(true);
  const double neck = GetNeckLen(true);
  const double r = GetRad(true);
  // Drawn whole, not mirrored; the neck always has its full length.
  OutlinePen pen(path, 0, 0);
  pen.LineTo(0, -n);
  pen.LineTo(neck, -n);
  // A length equal to the neck also takes the other branch, where the outline is the neck alone.
  if (length > neck) {
    pen.LineTo(neck, -r);
    pen.LineTo(length, -r);
    pen.LineTo(length, 0);
    pen.LineTo(length, r);
    pen.LineTo(neck, r);
    pen.LineTo(neck, n);
  } else {
    pen.LineTo(neck, 0);
    pen.LineTo(neck, n);
  }
  pen.LineTo(0, n);
  pen.LineTo(0, 0);
}

namespace {
using ShankCreator = std::unique_ptr<QV_MillShank> (*)();
template <typename T>
std::unique_ptr<QV_MillShank> MakeShank() {
  return std::make_unique<T>();
}
}  // namespace

std::unique_ptr<QV_MillShank> CreateMillShank(qv_teShankType type, const QV_MillShank* from) {
  static const std::map<qv_teShankType, ShankCreator> creators = {
      {0, &MakeShank<QV_StraightShank>},
      {1, &MakeShank<QV_TaperedShank>},
      {2, &MakeShank<QV_SteppedShank>},
  };
  auto it = creators.find(type);
  if (it == creators.end()) return nullptr;
  std::unique_ptr<QV_MillShank> made = it->second();
  // The source is only read; SetShankType passes the very shank it is about to replace.
  if (from) made->PreserveData(from);
  return made;
}

}  // namespace QVTools
