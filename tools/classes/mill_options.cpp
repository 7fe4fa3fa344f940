/*
 * Builds the optional geometry values of mill tools and carries them from one kind of options to
 * another. Each class level owns a separate record, and PreserveData climbs from the most derived
 * level to the root, copying a level only when the source has it too. CreateMillOptions picks the
 * class by type number and uses that climb to keep what old and new options share. Lengths are
 * scaled by the unit tag held in the root record.
 */
#include "tools/classes/mill_options.h"

#include <map>

namespace QVTools {

QV_MillOptions::QV_MillOptions() : p_options(std::make_unique<MillOptions>()) {}
// Copies the record itself, not the pointer, so the two objects can change independently.
QV_MillOptions::QV_MillOptions(const QV_MillOptions& other)
    : p_options(std::make_unique<MillOptions>(*other.p_options)) {}
QV_MillOptions::~QV_MillOptions() = default;

void QV_MillOptions::PreserveData(const QV_MillOptions* other) {
  if (other) *p_options = *other->p_options;
}

// Uses the options' own unit tag, not the tool's, so the two must agree for lengths to convert
// alike.
double QV_MillOptions::ScaleValue(double x, bool inPartUnits) const {
  return ScaleToPartUnits(x, p_options->eUnits, inPartUnits);
}

QV_TaperMillOptions::QV_TaperMillOptions() : ptr_taper(std::make_unique<TaperMillOptions>()) {}
// Delegates to the default constructor first, which allocates the record the angle is written
// into.
QV_TaperMillOptions::QV_TaperMillOptions(double angle) : QV_TaperMillOptions() {
  ptr_taper->taper_angle = angle;
}
QV_TaperMillOptions::QV_TaperMillOptions(const QV_TaperMillOptions& other)
    : QV_MillOptions(other), ptr_taper(std::make_unique<TaperMillOptions>(*other.ptr_taper)) {}
QV_TaperMillOptions::~QV_TaperMillOptions() = default;

// The cast yields null for a null source or one without this level, and the angle then stays. A
// lollipop source, for example, passes on only its units.
void QV_TaperMillOptions::PreserveData(const QV_MillOptions* other) {
  if (auto* o = dynamic_cast<const QV_TaperMillOptions*>(other)) *ptr_taper = *o->ptr_taper;
  QV_MillOptions::PreserveData(other);
}

QV_NonCuttionOptions::QV_NonCuttionOptions() : nc_options(std::make_unique<NonCuttingOptions>()) {}
// Only the non-cutting radius is copied: the units and taper angle start at their defaults.
QV_NonCuttionOptions::QV_NonCuttionOptions(const QV_NonCuttionOptions& other)
    : QV_TaperMillOptions(), nc_options(std::make_unique<NonCuttingOptions>(*other.nc_options)) {}
QV_NonCuttionOptions::~QV_NonCuttionOptions() = default;

void QV_NonCuttionOptions::PreserveData(const QV_MillOptions* other) {
  if (auto* o = dynamic_cast<const QV_NonCuttionOptions*>(other)) *nc_options = *o->nc_options;
  QV_TaperMillOptions::PreserveData(other);
}

double QV_NonCuttionOptions::GetNonCuttingRad(bool inPartUnits) const {
  return ScaleValue(nc_options->non_cutting_rad, inPartUnits);
}

QV_TopCornerOptions::QV_TopCornerOptions() : tcr_options(std::make_unique<TopCornerOptions>()) {}
// Goes through the base's copy constructor, so both radii are copied but units and taper angle
// start at their defaults. PreserveData carries all four.
QV_TopCornerOptions::QV_TopCornerOptions(const QV_TopCornerOptions& other)
    : QV_NonCuttionOptions(other),
      tcr_options(std::make_unique<TopCornerOptions>(*other.tcr_options)) {}
QV_TopCornerOptions::~QV_TopCornerOptions() = default;

void QV_TopCornerOptions::PreserveData(const QV_MillOptions* other) {
  if (auto* o = dynamic_cast<const QV_TopCornerOptions*>(other)) *tcr_options = *o->tcr_options;
  QV_NonCuttionOptions::PreserveData(other);
}

double QV_TopCornerOptions::GetTopCornerRad(bool inPartUnits) const {
  return ScaleValue(tcr_options->top_corner_rad, inPartUnits);
}

QV_LollipopOpts::QV_LollipopOpts() : p_lolli(std::make_unique<LolliOpts>()) {}
QV_LollipopOpts::QV_LollipopOpts(double len) : QV_LollipopOpts() { p_lolli->len = len; }
QV_LollipopOpts::~QV_LollipopOpts() = default;

// This class derives straight from the root, so it shares only the units with the taper family.
void QV_LollipopOpts::PreserveData(const QV_MillOptions* other) {
  if (auto* o = dynamic_cast<const QV_LollipopOpts*>(other)) *p_lolli = *o->p_lolli;
  QV_MillOptions::PreserveData(other);
}

double QV_LollipopOpts::GetLen(bool inPartUnits) const {
  return ScaleValue(p_lolli->len, inPartUnits);
}

QV_TCRNDraftOptions::QV_TCRNDraftOptions() : ptr_tapernrad(std::make_unique<TaperNCornerRadOpts>()) {}
// The angle goes into this level's own record; the base's angle stays 0.
QV_TCRNDraftOptions::QV_TCRNDraftOptions(double angle, double topCornerRad) : QV_TCRNDraftOptions() {
  ptr_tapernrad->taper_angle = angle;
  ptr_tapernrad->top_corner_rad = topCornerRad;
}
QV_TCRNDraftOptions::~QV_TCRNDraftOptions() = default;

// From a source of the same class both angles arrive, this level's here and the base's through the
// call below.
void QV_TCRNDraftOptions::PreserveData(const QV_MillOptions* other) {
  if (auto* o = dynamic_cast<const QV_TCRNDraftOptions*>(other)) *ptr_tapernrad = *o->ptr_tapernrad;
  QV_TaperMillOptions::PreserveData(other);
}

double QV_TCRNDraftOptions::GetTopCornerRad(bool inPartUnits) const {
  return ScaleValue(ptr_tapernrad->top_corner_rad, inPartUnits);
}

namespace {
using OptionsCreator = std::unique_ptr<QV_MillOptions> (*)();
// Gives each class a creator with the same signature, so that one table can hold them all.
template <typename T>
std::unique_ptr<QV_MillOptions> Make() {
  return std::make_unique<T>();
}
}  // namespace

std::unique_ptr<QV_MillOptions> CreateMillOptions(qv_teOptionsType type,
                                                  const QV_MillOptions* from) {
  // Built once, on the first call. A new options class needs an entry here whose key equals its
  // GetType.
  static const std::map<qv_teOptionsType, OptionsCreator> creators = {
      {1, &Make<QV_TaperMillOptions>}, {2, &Make<QV_NonCuttionOptions>},
      {3, &Make<QV_TopCornerOptions>}, {4, &Make<QV_LollipopOpts>},
      {5, &Make<QV_TCRNDraftOptions>},
  };
  auto it = creators.find(type);
  if (it == creators.end()) return nullptr;
  std::unique_ptr<QV_MillOptions> made = it->second();
  // The virtual call starts at the new object's own level. Going from type 3 to type 2 keeps
  // units, taper angle and non-cutting radius and drops the top corner radius.
  if (from) made->PreserveData(from);
  return made;
}

}  // namespace QVTools
