/*
 * Fills the own records of the turning tool kinds, scales their lengths on reading, writes their
 * tile texts and converts between thread count and pitch. Lengths are held in tool units and go
 * through ScaleValue on the way out, while angles, counts and styles are returned as stored. To
 * take over data from another tool, PreserveData usually copies the kind's own record when the
 * other tool is of that kind or derived from it, then lets the base class do its part for whatever
 * kind it is. Where a kind must pin a value such as an angle, it does so after the base call.
 */
#include "tools/kinds/lathe_kinds.h"

#include <cmath>
#include <cstring>

#include "services/res_access.h"
#include "tools/classes/tool_services.h"
#include "tools/kinds/kind_cast.h"

namespace QVTools {

namespace {

// The four list numbers are passed to KindName through ListText. Items are asked for as style + 1,
// so style 0 reads item 1 of its list.
constexpr int16_t kThreadNStyleNames = 32;
constexpr int16_t kThreadLStyleNames = 33;
constexpr int16_t kThreadNTiles = 34;
constexpr int16_t kThreadLTiles = 35;


// Inch tools show three decimals because a thousandth of an inch is about 0.025 mm, which is near
// the 0.01 mm step that two decimals give a metric tool.
int Decimals(const QV_MarskTool& tool) { return tool.GetUnits() == kToolInch ? 3 : 2; }

// Item `item` of a string list, at most 256 bytes with its terminating zero.
void ListText(char* out, int16_t list, int32_t item) {
  char text[256];
  KindName(text, true, list, item);
  // strncpy adds no terminating zero when the source fills all 255 places, so the last byte is set
  // by hand. The caller's buffer must hold the full 256 bytes, since strncpy also pads a short
  // text with zeros up to the count.
  std::strncpy(out, text, 255);
  out[255] = 0;
}

// 25.4 / v, or 0 for a count or pitch of 0.
double Inverse254(double v) { return v == 0 ? 0 : 25.4 / v; }

}  // namespace

// ---- Round insert --------------------------------------------------------------------------

QV_RoundRLT::QV_RoundRLT()
    : QV_ISOLathe(0.09375, 0.1875, 0.251, 0, 45), p_rnd(std::make_unique<Round>()) {}
QV_RoundRLT::QV_RoundRLT(double includedAngle) : QV_RoundRLT() {
  p_rnd->included_angle = includedAngle;
}
// The radius and circle go to the base class as given, without the setters that tie them together.
// The caller has to pass ic = 2 * tr, as the default constructor does with 0.09375 and 0.1875.
QV_RoundRLT::QV_RoundRLT(double includedAngle, double tr, double ic, double th, double nr,
                         double ia)
    : QV_ISOLathe(tr, ic, th, nr, ia), p_rnd(std::make_unique<Round>()) {
  p_rnd->included_angle = includedAngle;
}
QV_RoundRLT::~QV_RoundRLT() = default;

// A round insert is all nose, so its circle is twice its tip radius: a radius of 0.1 stores a
// circle of 0.2. Both calls name the base class because the overrides in this class would call
// each other without end.
void QV_RoundRLT::SetTipRad(double r) {
  QV_ISOLathe::SetTipRad(r);
  QV_ISOLathe::SetInscribedCircle(2 * r);
}

// The same tie from the other side: a circle of 0.5 stores a tip radius of 0.25.
void QV_RoundRLT::SetInscribedCircle(double ic) {
  QV_ISOLathe::SetInscribedCircle(ic);
  QV_ISOLathe::SetTipRad(ic / 2);
}

// A catalogue holder dictates the angle. The tool's own value stays stored underneath and shows
// again once the holder is no longer a catalogue one.
double QV_RoundRLT::GetIncludeAngle() const {
  if (IsDBHolder()) return GetLHolderIncludedAngle(GetHolderID());
  return p_rnd->included_angle;
}

// Returns false and stores nothing while a catalogue holder supplies the angle, because
// GetIncludeAngle would not show the new value. True means the value was accepted, even if it
// equals the old one.
bool QV_RoundRLT::SetIncludedAngle(double a) {
  if (IsDBHolder()) return false;
  Store(p_rnd->included_angle, a);
  return true;
}

// The record is copied by value, so the two tools go on owning separate records. The copy does not
// go through Store and so sends no change notice of its own.
void QV_RoundRLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_RoundRLT>(other)) *p_rnd = *o->p_rnd;
  QV_ISOLathe::PreserveData(other);
}

// ---- Rectangle, parallelogram, profile -----------------------------------------------------

QV_RectangleLLT::QV_RectangleLLT() : p_rect(std::make_unique<Rectangle>()) {}
QV_RectangleLLT::QV_RectangleLLT(double len) : QV_RectangleLLT() { p_rect->len = len; }
QV_RectangleLLT::QV_RectangleLLT(double len, double tr, double ic, double th, double nr, double ia)
    : QV_ISOLathe(tr, ic, th, nr, ia), p_rect(std::make_unique<Rectangle>()) {
  p_rect->len = len;
}
QV_RectangleLLT::~QV_RectangleLLT() = default;

double QV_RectangleLLT::GetLen(bool inPartUnits) const { return ScaleValue(p_rect->len, inPartUnits); }

void QV_RectangleLLT::PreserveData(const QV_MarskTool* other) {
  // Only the insert and lathe data travel: the length stays the kind's own.
  QV_ISOLathe::PreserveData(other);
}

QV_ProfileVNLT::QV_ProfileVNLT() : p_vn(std::make_unique<ProfVN>()) {}
QV_ProfileVNLT::QV_ProfileVNLT(double len, double tr, double ic, double th, double nr, double ia)
    : QV_ISOLathe(tr, ic, th, nr, ia), p_vn(std::make_unique<ProfVN>()) {
  p_vn->len = len;
}
QV_ProfileVNLT::~QV_ProfileVNLT() = default;

double QV_ProfileVNLT::GetLen(bool inPartUnits) const { return ScaleValue(p_vn->len, inPartUnits); }

void QV_ProfileVNLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_ProfileVNLT>(other)) *p_vn = *o->p_vn;
  QV_ISOLathe::PreserveData(other);
}

// ---- Cut-off and groove --------------------------------------------------------------------

QV_CutOffLT::QV_CutOffLT() : p_cut(std::make_unique<CutOff>()) {}
// The braces fill CutOff by position, so this list has to follow the order of the struct's fields.
// They are all doubles, and a swapped pair would still compile.
QV_CutOffLT::QV_CutOffLT(double ia, double tr, double size, double th, double tw, double face,
                         double side, double len)
    : QV_LatheTool(ia), p_cut(std::make_unique<CutOff>(CutOff{tr, size, th, tw, face, side, len})) {}
QV_CutOffLT::~QV_CutOffLT() = default;

double QV_CutOffLT::GetTipRad(bool inPartUnits) const { return ScaleValue(p_cut->tip_rad, inPartUnits); }
double QV_CutOffLT::GetSize(bool inPartUnits) const { return ScaleValue(p_cut->size, inPartUnits); }
double QV_CutOffLT::GetLen(bool inPartUnits) const { return ScaleValue(p_cut->len, inPartUnits); }
double QV_CutOffLT::GetThickness(bool inPartUnits) const {
  return ScaleValue(p_cut->thickness, inPartUnits);
}
double QV_CutOffLT::GetTipWidth(bool inPartUnits) const {
  return ScaleValue(p_cut->tip_width, inPartUnits);
}

// The tile shows the size in the tool's own units, which is why the part-unit flag is false and
// the decimals follow the tool.
void QV_CutOffLT::GetTileString(char* out) const {
  FormatToolNumber(out, GetSize(false), Decimals(*this));
}

// A groove also passes this cast, as it derives from the cut-off tool. Turning a groove into a
// cut-off therefore keeps the tip, face and side values.
void QV_CutOffLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_CutOffLT>(other)) *p_cut = *o->p_cut;
  QV_LatheTool::PreserveData(other);
}

QV_GrooveLT::QV_GrooveLT() : p_grv(std::make_unique<Groove>()) {}
QV_GrooveLT::QV_GrooveLT(double ia, double tr, double size, double th, double tw, double tipLen,
                         double tipOffset, double face, double side, double len, bool useDeflect,
                         int32_t deflection, bool fullRad)
    : QV_CutOffLT(ia, tr, size, th, tw, face, side, len),
      p_grv(std::make_unique<Groove>(tipLen, tipOffset, deflection, useDeflect, fullRad)) {}
QV_GrooveLT::~QV_GrooveLT() = default;

double QV_GrooveLT::GetTipOffset(bool inPartUnits) const {
  return ScaleValue(p_grv->tip_offset, inPartUnits);
}
double QV_GrooveLT::GetTipLen(bool inPartUnits) const { return ScaleValue(p_grv->tip_len, inPartUnits); }

// While compensation is off the answer is 0, but the stored number is kept and returns when the
// switch goes on again.
int32_t QV_GrooveLT::GetDeflectionComp() const {
  return p_grv->use_deflect_comp ? p_grv->deflection_comp : 0;
}
// A number given while compensation is off is dropped, so the switch has to be set before the
// number.
void QV_GrooveLT::SetDeflectionComp(int32_t n) {
  if (p_grv->use_deflect_comp) Store(p_grv->deflection_comp, n);
}

void QV_GrooveLT::SetUseFullRad(bool on) {
  if (on == p_grv->use_full_rad) return;
  // The index is read before the flag changes, so it tells whether the groove matched a record
  // under the old setting. Read afterwards, it would answer for the new setting.
  const int32_t index = GetIndex();
  p_grv->use_full_rad = on;
  // A groove that matched a catalogue record takes the record for the new setting.
  if (index >= 0) InitValuesFromDB();
  // The flag is assigned directly rather than through Store, so this notice goes out after the
  // flag and any catalogue values are in place.
  ChangedData();
}

void QV_GrooveLT::GetTileString(char* out) const {
  FormatToolNumber(out, GetTipWidth(false), Decimals(*this));
}

// When the other tool is a plain cut-off the cast gives null: the groove keeps its own tip length,
// offset and compensation, and the base call still brings over the cut-off dimensions.
void QV_GrooveLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_GrooveLT>(other)) *p_grv = *o->p_grv;
  QV_CutOffLT::PreserveData(other);
}

// ---- N-type threading tool -----------------------------------------------------------------

QV_ThreadNLT::QV_ThreadNLT() : p_thdn(std::make_unique<ThreadN>()) {}
QV_ThreadNLT::~QV_ThreadNLT() = default;

double QV_ThreadNLT::GetTipRad(bool inPartUnits) const {
  return ScaleValue(p_thdn->tip_rad, inPartUnits);
}
double QV_ThreadNLT::GetSize(bool inPartUnits) const { return ScaleValue(p_thdn->size, inPartUnits); }
double QV_ThreadNLT::GetTipOffset(bool inPartUnits) const {
  return ScaleValue(p_thdn->tip_offset, inPartUnits);
}
double QV_ThreadNLT::GetLen(bool inPartUnits) const { return ScaleValue(p_thdn->len, inPartUnits); }
double QV_ThreadNLT::GetThickness(bool inPartUnits) const {
  return ScaleValue(p_thdn->thickness, inPartUnits);
}
double QV_ThreadNLT::GetWidth(bool inPartUnits) const {
  return ScaleValue(p_thdn->insert_width, inPartUnits);
}
double QV_ThreadNLT::GetFlatLen(bool inPartUnits) const {
  return ScaleValue(p_thdn->flat_len, inPartUnits);
}

// Only the count is stored. A pitch of 1.5 mm becomes 25.4 / 1.5, about 16.93 threads per inch,
// and GetPitch turns that back into 1.5.
void QV_ThreadNLT::SetPitch(double pitch) { SetTPI(Inverse254(pitch)); }
double QV_ThreadNLT::GetPitch() const { return Inverse254(GetTPI()); }

void QV_ThreadNLT::GetThreadStyleString(char* out) const {
  ListText(out, kThreadNStyleNames, p_thdn->style + 1);
}
void QV_ThreadNLT::GetTileString(char* out) const {
  char text[256];
  ListText(text, kThreadNTiles, p_thdn->style + 1);
  // The list text can be longer than a tile, so it is read into a full 256-byte buffer first and
  // then cut to kToolTextSize with its terminating zero.
  std::strncpy(out, text, kToolTextSize - 1);
  out[kToolTextSize - 1] = 0;
}

void QV_ThreadNLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_ThreadNLT>(other)) *p_thdn = *o->p_thdn;
  QV_ThreadLT::PreserveData(other);
}

// ---- L-type threading tool -----------------------------------------------------------------

QV_ThreadLLT::QV_ThreadLLT() : p_thdl(std::make_unique<ThreadL>()) {}
QV_ThreadLLT::~QV_ThreadLLT() = default;

double QV_ThreadLLT::GetSize(bool inPartUnits) const {
  return ScaleValue(p_thdl->inscribed_circle, inPartUnits);
}
double QV_ThreadLLT::GetThickness(bool inPartUnits) const {
  return ScaleValue(p_thdl->thickness, inPartUnits);
}

// Tells how thread_width is to be read: styles 2 and 10 hold a pitch in millimetres, the others a
// count per inch. The four accessors below rely on it, and convert only when asked for the form
// that is not stored.
bool QV_ThreadLLT::IsTPIStyle() const { return p_thdl->style != 2 && p_thdl->style != 10; }

// With the default width of 8.0 and style 0 this gives 8 and GetPitch gives 25.4 / 8 = 3.175. With
// style 2 and a width of 2.0 this gives 12.7 and GetPitch gives 2.0.
double QV_ThreadLLT::GetTPI() const {
  return IsTPIStyle() ? p_thdl->thread_width : Inverse254(p_thdl->thread_width);
}
double QV_ThreadLLT::GetPitch() const {
  return IsTPIStyle() ? Inverse254(p_thdl->thread_width) : p_thdl->thread_width;
}
void QV_ThreadLLT::SetTPI(double tpi) {
  Store(p_thdl->thread_width, IsTPIStyle() ? tpi : Inverse254(tpi));
}
void QV_ThreadLLT::SetPitch(double pitch) {
  Store(p_thdl->thread_width, IsTPIStyle() ? Inverse254(pitch) : pitch);
}

// Half of the thread form's full angle by style: 29 degrees for styles 4 and 5, 55 for 7 to 9, 30
// for 10 and 60 for the rest. A style added later gets 30 unless it has a case here.
double QV_ThreadLLT::GetHalfInsertTipAngle() const {
  switch (p_thdl->style) {
    case 4: case 5: return 14.5;
    case 7: case 8: case 9: return 27.5;
    case 10: return 15;
    default: return 30;
  }
}

void QV_ThreadLLT::GetThreadEdge(double out[2], bool inPartUnits) const {
  out[0] = ScaleValue(p_thdl->thread_edge[0], inPartUnits);
  out[1] = ScaleValue(p_thdl->thread_edge[1], inPartUnits);
}

void QV_ThreadLLT::SetThreadEdge(const double edge[2]) {
  // Both values must lie within the tolerance for the call to be ignored. If one moves, both are
  // written, so the pair stays as the caller gave it.
  if (std::fabs(edge[0] - p_thdl->thread_edge[0]) <= 2.6e-7 &&
      std::fabs(edge[1] - p_thdl->thread_edge[1]) <= 2.6e-7) {
    return;
  }
  p_thdl->thread_edge[0] = edge[0];
  p_thdl->thread_edge[1] = edge[1];
}

double QV_ThreadLLT::MatchedRadius(double x, double extra, double current) const {
  // A negative index means no catalogue record matched: the value is the user's, as for 0.
  const int16_t index = static_cast<int16_t>(GetIndex());
  if (index <= 0) return x;
  if (p_thdl->style != 11) return current;
  const double tpi = GetTPI();
  // The pitch is taken in the tool's own units, with a count of 0 giving 0. For an inch tool at 8
  // threads per inch it is 0.125, so the crest radius is 0.12 * 0.125 + 0.005 = 0.02 and the root
  // radius 0.017.
  const double pitch = tpi == 0 ? 0 : (GetUnits() == kToolInch ? 1 / tpi : 25.4 / tpi);
  return 0.12 * pitch + extra;
}

double QV_ThreadLLT::GetCrestRad(bool inPartUnits) const {
  return ScaleValue(p_thdl->crest_rad, inPartUnits);
}
// On a catalogue match with a style other than 11, the current radius is handed back and stored
// again, so the call leaves it unchanged.
void QV_ThreadLLT::SetCrestRad(double x) {
  Store(p_thdl->crest_rad, MatchedRadius(x, 0.005, p_thdl->crest_rad));
}
double QV_ThreadLLT::GetRootRad(bool inPartUnits) const {
  return ScaleValue(p_thdl->root_rad, inPartUnits);
}
void QV_ThreadLLT::SetRootRad(double x) {
  Store(p_thdl->root_rad, MatchedRadius(x, 0.002, p_thdl->root_rad));
}

void QV_ThreadLLT::GetThreadStyleString(char* out) const {
  ListText(out, kThreadLStyleNames, p_thdl->style + 1);
}
void QV_ThreadLLT::GetTileString(char* out) const {
  char text[256];
  ListText(text, kThreadLTiles, p_thdl->style + 1);
  std::strncpy(out, text, kToolTextSize - 1);
  out[kToolTextSize - 1] = 0;
}

void QV_ThreadLLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_ThreadLLT>(other)) *p_thdl = *o->p_thdl;
  QV_ThreadLT::PreserveData(other);
  // Runs after the base call so that 90 degrees is what remains for a tool without a catalogue
  // holder. A catalogue holder keeps its own lead angle.
  if (!IsDBHolder()) SetHolderDataLeadAngle(90);
}

// ---- Form and utility tools ----------------------------------------------------------------

QV_2DFormLT::QV_2DFormLT() : QV_LatheTool(0), p_2dForm(std::make_unique<Form2DLT>()) {}
QV_2DFormLT::QV_2DFormLT(double insertAngle)
    : QV_LatheTool(insertAngle), p_2dForm(std::make_unique<Form2DLT>()) {}
QV_2DFormLT::QV_2DFormLT(double insertAngle, double thickness) : QV_2DFormLT(insertAngle) {
  p_2dForm->thickness = thickness;
}
QV_2DFormLT::~QV_2DFormLT() = default;

double QV_2DFormLT::GetNotchRamp(bool inPartUnits) const {
  return ScaleValue(p_2dForm->notch_ramp, inPartUnits);
}
double QV_2DFormLT::GetThickness(bool inPartUnits) const {
  return ScaleValue(p_2dForm->thickness, inPartUnits);
}
// Form tools answer 0 as their size, so the tile is the formatted number 0.
void QV_2DFormLT::GetTileString(char* out) const { FormatToolNumber(out, 0, Decimals(*this)); }

// The cast also accepts a 3-D form tool, so thickness and notch ramp survive a change between the
// two form kinds.
void QV_2DFormLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_2DFormLT>(other)) *p_2dForm = *o->p_2dForm;
  QV_LatheTool::PreserveData(other);
}

QV_UtilLT::QV_UtilLT() : p_util(std::make_unique<UtilLT>()) {}
// The arguments change places here: the tool takes radius then length, the record length then
// radius.
QV_UtilLT::QV_UtilLT(double rad, double len) : p_util(std::make_unique<UtilLT>(len, rad)) {}
QV_UtilLT::~QV_UtilLT() = default;

double QV_UtilLT::GetRad(bool inPartUnits) const { return ScaleValue(p_util->rad, inPartUnits); }
double QV_UtilLT::GetLen(bool inPartUnits) const { return ScaleValue(p_util->len, inPartUnits); }
void QV_UtilLT::GetTileString(char* out) const {
  FormatToolNumber(out, 2 * GetRad(false), Decimals(*this));
}

void QV_UtilLT::PreserveData(const QV_MarskTool* other) {
  if (auto* o = As<QV_UtilLT>(other)) *p_util = *o->p_util;
  QV_LatheTool::PreserveData(other);
  // A utility tool has no insert angle, so whatever the base call brought over from an insert tool
  // is set back to 0 afterwards.
  SetInsertAngle(0);
}

}  // namespace QVTools
