/*
 * Declares the turning tool kinds as thin classes over shared insert and lathe bases. A kind
 * answers its type number and tip half angle, builds its own outline, and holds dimensions the
 * base does not know in a small record it owns. Setters write mostly through Store, which also
 * gives the change notice, and getters scale lengths to part units when asked. Some values depend
 * on others, so the order of calls matters: the thread style decides how an L-type thread width is
 * read, and the groove's compensation switch decides whether its number is accepted.
 */
#pragma once
// The turning tool kinds: the indexable inserts (four diamonds, square, round, triangle,
// trigon, pentagon, rectangle, parallelogram, profile), the cut-off and groove tools, the N- and
// L-type threading tools, the 2-D and 3-D form tools and the utility tool. Each fixes its type,
// tip half angle and default dimensions and keeps at most one record of its own.
#include <memory>

#include "tools/classes/archive_access.h"
#include "tools/classes/lathe_tool.h"

namespace QVTools {

// Used only while the insert has no catalogue holder, since a catalogue holder supplies the angle
// itself.
struct Round { double included_angle = 0; };
struct Rectangle { double len = 1.0; };
struct ProfVN { double len = 0.876; };
// Field order is part of the contract, because QV_CutOffLT fills the struct by position. A new
// field belongs at the end, or that constructor must change with it.
struct CutOff {
  double tip_rad = 0.0035;
  double size = 0.1875;
  double thickness = 0.219;
  double tip_width = 0.031;
  double face_angle = 0;
  double side_angle = 0;
  double len = 0.54;
};
struct Groove {
  Groove() = default;
  // Here the deflection number comes before its switch, while the QV_GrooveLT constructor takes
  // the switch first. An int and a bool convert into each other silently, so a mix-up would
  // compile.
  Groove(double tipLen, double tipOffset, int32_t deflection, bool useDeflect, bool fullRad)
      : tip_len(tipLen), tip_offset(tipOffset), deflection_comp(deflection),
        use_deflect_comp(useDeflect), use_full_rad(fullRad) {}
  double tip_len = 0.05;
  double tip_offset = 0.119;
  int32_t deflection_comp = 0;
  // Gates deflection_comp: while false, the number is neither reported nor changed by its setter.
  bool use_deflect_comp = false;
  bool use_full_rad = false;
};
using qv_eThreadNStyle = int32_t;
using qv_eThreadNType = int32_t;
using qv_eThreadLStyle = int32_t;
struct ThreadN {
  qv_eThreadNStyle style = 0;
  qv_eThreadNType thread_type = 0;
  double tip_rad = 0.003;
  double size = 0.125;
  double thickness = 0.1;
  // Threads per inch, the one stored form of the thread. The pitch is derived from it, and the
  // default of 0 reads as a pitch of 0.
  double tpi = 0;
  double tip_offset = 0.044;
  double insert_width = 0.096;
  double flat_len = 0;
  double len = 0.28;
};
struct ThreadL {
  double inscribed_circle = 0.125;
  // Two lengths that are compared and replaced as a pair.
  double thread_edge[2] = {0, 0};
  // Decides more than the name shown: it sets the unit of thread_width, the insert's half angle
  // and how the crest and root radii are stored on a catalogue match.
  qv_eThreadLStyle style = 0;
  double thread_width = 8.0;  // threads per inch, or the pitch in millimetres (styles 2 and 10)
  double base_angle = 0;
  double thickness = 0.125;
  // Root and crest radii can be entered freely only while the tool matches no catalogue record.
  double root_rad = 0.12;
  double crest_rad = 0.12;
};
struct Form2DLT {
  double thickness = 1.0;
  double notch_ramp = 0;
};
struct UtilLT {
  UtilLT() = default;
  // Length first, then radius, the reverse of the QV_UtilLT constructor.
  UtilLT(double l, double r) : len(l), rad(r) {}
  double len = 1.0;
  double rad = 0.5;
};

// ---- Indexable inserts ----------------------------------------------------------------------

class QV_80DiamondCLT : public QV_Diamond {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_80DiamondCLT() : QV_Diamond(0.007, 0.15625, 0.04, 0, 0) {}
  QV_80DiamondCLT(double tr, double ic, double th, double nr, double ia)
      : QV_Diamond(tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(200); }
  void CreateProfile(CPath& path) override;
  // Half of the corner that cuts. The insert has corners of 80 and 100 degrees, and a holder that
  // presents the obtuse one gives 100 / 2 = 50 instead of 40.
  double GetTipHalfAngle() const override { return GetHolderDataUseObtuse() ? 50 : 40; }
};

class QV_55DiamondDLT : public QV_Diamond {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_55DiamondDLT() : QV_Diamond(0.007, 0.25, 0.09375, 0, 27.5) {}
  QV_55DiamondDLT(double tr, double ic, double th, double nr, double ia)
      : QV_Diamond(tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(201); }
  void CreateProfile(CPath& path) override;
  // Half of the 55 degree corner. Unlike the 80 and 75 degree diamonds, this kind ignores the
  // holder's obtuse setting.
  double GetTipHalfAngle() const override { return 27.5; }
};

class QV_35DiamondVLT : public QV_Diamond {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_35DiamondVLT() : QV_Diamond(0.008, 0.25, 0.125, 0, 17.5) {}
  QV_35DiamondVLT(double tr, double ic, double th, double nr, double ia)
      : QV_Diamond(tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(202); }
  void CreateProfile(CPath& path) override;
  // Half of the 35 degree corner, whatever the holder says about the obtuse corner.
  double GetTipHalfAngle() const override { return 17.5; }
};

class QV_75DiamondELT : public QV_Diamond {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_75DiamondELT() : QV_Diamond(0.008, 0.25, 0.125, 0, 17.5) {}
  QV_75DiamondELT(double tr, double ic, double th, double nr, double ia)
      : QV_Diamond(tr, ic, th, nr, ia) {}
  // Type numbers do not follow the order of the classes: this one is 218, while the diamonds above
  // are 200 to 202. Take the next free number from the whole list, not from the neighbouring
  // class.
  qv_teToolTypes GetType() const override { return ToolType(218); }
  void CreateProfile(CPath& path) override;
  // The corners are 75 and 105 degrees, so the half angle is 37.5, or 52.5 when the holder uses
  // the obtuse corner.
  double GetTipHalfAngle() const override { return GetHolderDataUseObtuse() ? 52.5 : 37.5; }
};

class QV_SquareSLT : public QV_Diamond {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_SquareSLT() = default;
  QV_SquareSLT(double tr, double ic, double th, double nr, double ia)
      : QV_Diamond(tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(204); }
  void CreateProfile(CPath& path) override;
  // The four corners are all 90 degrees, so no obtuse case arises.
  double GetTipHalfAngle() const override { return 45; }
};

class QV_TriangleTLT : public QV_ISOLathe {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_TriangleTLT() = default;
  QV_TriangleTLT(double tr, double ic, double th, double nr, double ia)
      : QV_ISOLathe(tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(205); }
  void CreateProfile(CPath& path) override;
  // Half of the 60 degree corner of an equilateral triangle.
  double GetTipHalfAngle() const override { return 30; }
};

class QV_TrigonWLT : public QV_ISOLathe {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_TrigonWLT() = default;
  QV_TrigonWLT(double tr, double ic, double th, double nr, double ia)
      : QV_ISOLathe(tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(206); }
  void CreateProfile(CPath& path) override;
  // Half of an 80 degree corner, the same as the 80 degree diamond on its acute corner.
  double GetTipHalfAngle() const override { return 40; }
};

class QV_PentagonPLT : public QV_ISOLathe {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_PentagonPLT() = default;
  QV_PentagonPLT(double tr, double ic, double th, double nr, double ia)
      : QV_ISOLathe(tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(207); }
  void CreateProfile(CPath& path) override;
  // A regular pentagon has corners of 108 degrees, which makes the half 54.
  double GetTipHalfAngle() const override { return 54; }
};

// Tip radius and inscribed circle describe the same circle here, so either setter updates both.
// The included angle belongs to the holder when that comes from the catalogue, and to the tool
// otherwise.
class QV_RoundRLT : public QV_ISOLathe {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_RoundRLT();
  explicit QV_RoundRLT(double includedAngle);
  QV_RoundRLT(double includedAngle, double tr, double ic, double th, double nr, double ia);
  ~QV_RoundRLT() override;
  qv_teToolTypes GetType() const override { return ToolType(203); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void SetTipRad(double r) override;
  // A round insert has no corner, so half of the included angle stands in for it: 80 degrees gives
  // 40. It goes through GetIncludeAngle and so follows a catalogue holder.
  double GetTipHalfAngle() const override { return GetIncludeAngle() / 2; }
  void SetInscribedCircle(double ic) override;

  // Returns false when a catalogue holder fixes the angle and the new value was not taken.
  virtual bool SetIncludedAngle(double a);
  virtual double GetIncludeAngle() const;

 protected:
  // Clears the tool's own angle directly, without a change notice and without the holder check
  // that SetIncludedAngle makes.
  void ResetIncludedAngle() override { p_rnd->included_angle = 0; }

 private:
  std::unique_ptr<Round> p_rnd;
};

// Adds a length to the insert data and takes the width from the inscribed circle. The length is
// not handed over by PreserveData, so a new rectangle keeps its own.
class QV_RectangleLLT : public QV_ISOLathe {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_RectangleLLT();
  explicit QV_RectangleLLT(double len);
  QV_RectangleLLT(double len, double tr, double ic, double th, double nr, double ia);
  ~QV_RectangleLLT() override;
  qv_teToolTypes GetType() const override { return ToolType(209); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetTipHalfAngle() const override { return 45; }
  double GetLen(bool inPartUnits) const override;
  void SetLen(double len) override { Store(p_rect->len, len); }

  // The width is not stored. Reading doubles the inscribed circle and SetWidth halves the width,
  // so a width of 0.5 stores 0.25 and reads back as 0.5. Changing the circle changes the width
  // too.
  virtual double GetWidth(bool inPartUnits) const { return 2 * GetInscribedCircle(inPartUnits); }
  virtual void SetWidth(double w) { SetInscribedCircle(w / 2); }

 private:
  std::unique_ptr<Rectangle> p_rect;
};

// A rectangle with slanted sides: length, width and record come from the base class, and only the
// type, the outline, the corner angle and the default length of 0.375 differ.
class QV_ParallelKLT : public QV_RectangleLLT {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_ParallelKLT() : QV_RectangleLLT(0.375) {}
  explicit QV_ParallelKLT(double len) : QV_RectangleLLT(len) {}
  QV_ParallelKLT(double len, double tr, double ic, double th, double nr, double ia)
      : QV_RectangleLLT(len, tr, ic, th, nr, ia) {}
  qv_teToolTypes GetType() const override { return ToolType(208); }
  void PreserveData(const QV_MarskTool* other) override { QV_RectangleLLT::PreserveData(other); }
  void CreateProfile(CPath& path) override;
  // Half of a 55 degree corner, where the rectangle answers 45.
  double GetTipHalfAngle() const override { return 27.5; }
};

// Has a length like the rectangle, but here PreserveData carries it over from another tool of this
// kind.
class QV_ProfileVNLT : public QV_ISOLathe {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_ProfileVNLT();
  QV_ProfileVNLT(double len, double tr, double ic, double th, double nr, double ia);
  ~QV_ProfileVNLT() override;
  qv_teToolTypes GetType() const override { return ToolType(214); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetTipHalfAngle() const override { return 17.5; }
  double GetLen(bool inPartUnits) const override;
  void SetLen(double len) override { Store(p_vn->len, len); }

 private:
  std::unique_ptr<ProfVN> p_vn;
};

// ---- Cut-off and groove ---------------------------------------------------------------------

class QV_CutOffLT : public QV_LatheTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_CutOffLT();
  // insert angle, tip radius, size, thickness, tip width, face angle, side angle, length.
  QV_CutOffLT(double ia, double tr, double size, double th, double tw, double face, double side,
              double len);
  ~QV_CutOffLT() override;

  qv_teToolTypes GetType() const override { return ToolType(211); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void GetTileString(char* out) const override;
  double GetTipRad(bool inPartUnits) const override;
  // This setter and those below write straight into the record. No limit is checked and no
  // dimension adjusts another, so a tip radius larger than half the tip width is stored as given.
  void SetTipRad(double r) override { Store(p_cut->tip_rad, r); }
  double GetSize(bool inPartUnits) const override;
  void SetSize(double s) override { Store(p_cut->size, s); }
  double GetTipHalfAngle() const override { return 45; }
  double GetLen(bool inPartUnits) const override;
  void SetLen(double len) override { Store(p_cut->len, len); }
  bool UsesNotchRamp() const override { return false; }
  void SetThickness(double t) override { Store(p_cut->thickness, t); }
  double GetThickness(bool inPartUnits) const override;

  virtual double GetTipWidth(bool inPartUnits) const;
  virtual void SetTipWidth(double w) { Store(p_cut->tip_width, w); }
  virtual double GetFaceAngle() const { return p_cut->face_angle; }
  virtual void SetFaceAngle(double a) { Store(p_cut->face_angle, a); }
  virtual double GetSideAngle() const { return p_cut->side_angle; }
  virtual void SetSideAngle(double a) { Store(p_cut->side_angle, a); }

 private:
  std::unique_ptr<CutOff> p_cut;
};

// A cut-off tool with a tip offset, a tip length, deflection compensation and a full-radius
// option. It holds two records, the cut-off's in the base class and its own, and PreserveData
// handles them separately.
class QV_GrooveLT : public QV_CutOffLT {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_GrooveLT();
  QV_GrooveLT(double ia, double tr, double size, double th, double tw, double tipLen,
              double tipOffset, double face, double side, double len, bool useDeflect,
              int32_t deflection, bool fullRad);
  ~QV_GrooveLT() override;

  qv_teToolTypes GetType() const override { return ToolType(210); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void GetTileString(char* out) const override;
  double GetTipOffset(bool inPartUnits) const override;
  void SetTipOffset(double o) override { Store(p_grv->tip_offset, o); }

  virtual double GetTipLen(bool inPartUnits) const;
  virtual void SetTipLen(double l) { Store(p_grv->tip_len, l); }
  virtual bool GetUseDeflectionComp() const { return p_grv->use_deflect_comp; }
  // Switch this on before calling SetDeflectionComp, which ignores its number otherwise. Switching
  // it off hides the number but does not clear it.
  virtual void SetUseDeflectionComp(bool on) { Store(p_grv->use_deflect_comp, on); }
  virtual int32_t GetDeflectionComp() const;
  virtual void SetDeflectionComp(int32_t n);
  // Can change more than the flag: a groove that matches a catalogue record is loaded again from
  // the catalogue, which may replace dimensions entered earlier. Setting the same value twice does
  // nothing.
  virtual void SetUseFullRad(bool on);
  virtual bool GetUseFullRad() const { return p_grv->use_full_rad; }

 private:
  std::unique_ptr<Groove> p_grv;
};

// ---- Threading tools ------------------------------------------------------------------------

class QV_ThreadLT : public QV_LatheTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  virtual double GetTPI() const = 0;
  // Count and pitch are two views of one stored value, linked by count = 25.4 / pitch with the
  // pitch in millimetres. Setting one therefore changes what the other returns.
  virtual void SetTPI(double tpi) = 0;
  virtual void SetPitch(double pitch) = 0;
  virtual double GetPitch() const = 0;
  virtual bool IsTPIStyle() const = 0;
  // Writes the style's name (at most 256 bytes, terminating zero included).
  virtual void GetThreadStyleString(char* out) const = 0;
  // Not the same method as GetTipHalfAngle, despite the similar name. Neither threading kind
  // overrides this one, so it gives 30 for both, while GetTipHalfAngle gives 45 for the N-type.
  virtual double GetHalfTipAngle() const { return 30; }
};

// Stores its thread as a count per inch whatever the style, so changing the style leaves count and
// pitch as they were.
class QV_ThreadNLT : public QV_ThreadLT {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_ThreadNLT();
  ~QV_ThreadNLT() override;

  qv_teToolTypes GetType() const override { return ToolType(212); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void GetTileString(char* out) const override;
  double GetTipRad(bool inPartUnits) const override;
  void SetTipRad(double r) override { Store(p_thdn->tip_rad, r); }
  double GetSize(bool inPartUnits) const override;
  void SetSize(double s) override { Store(p_thdn->size, s); }
  double GetTipHalfAngle() const override { return 45; }
  int32_t GetIndex() const override { return QV_ThreadLT::GetIndex(); }
  double GetTipOffset(bool inPartUnits) const override;
  void SetTipOffset(double o) override { Store(p_thdn->tip_offset, o); }
  double GetLen(bool inPartUnits) const override;
  void SetLen(double len) override { Store(p_thdn->len, len); }
  bool UsesNotchRamp() const override { return false; }
  void SetThickness(double t) override { Store(p_thdn->thickness, t); }
  double GetThickness(bool inPartUnits) const override;
  double GetTPI() const override { return p_thdn->tpi; }
  void SetTPI(double tpi) override { Store(p_thdn->tpi, tpi); }
  // A count or pitch of 0 converts to 0.
  void SetPitch(double pitch) override;
  double GetPitch() const override;
  bool IsTPIStyle() const override { return true; }
  void GetThreadStyleString(char* out) const override;

  virtual qv_eThreadNStyle GetThreadStyle() const { return p_thdn->style; }
  virtual void SetThreadStyle(qv_eThreadNStyle s) { Store(p_thdn->style, s); }
  virtual qv_eThreadNType GetThreadType() const { return p_thdn->thread_type; }
  virtual void SetThreadType(qv_eThreadNType t) { Store(p_thdn->thread_type, t); }
  virtual double GetWidth(bool inPartUnits) const;
  virtual void SetWidth(double w) { Store(p_thdn->insert_width, w); }
  virtual double GetFlatLen(bool inPartUnits) const;
  virtual void SetFlatLen(double l) { Store(p_thdn->flat_len, l); }

 private:
  std::unique_ptr<ThreadN> p_thdn;
};

// Stores one number for the thread, which is a count or a pitch depending on the style. The size
// is the inscribed circle, and the crest and root radii follow the catalogue once the tool matches
// a record.
class QV_ThreadLLT : public QV_ThreadLT {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_ThreadLLT();
  ~QV_ThreadLLT() override;

  qv_teToolTypes GetType() const override { return ToolType(213); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void GetTileString(char* out) const override;
  double GetSize(bool inPartUnits) const override;
  void SetSize(double s) override { Store(p_thdl->inscribed_circle, s); }
  // Fixed at 30 for the kind. The angle that follows the thread style comes from
  // GetHalfInsertTipAngle, so the two differ for styles such as 4, where that one gives 14.5.
  double GetTipHalfAngle() const override { return 30; }
  bool UsesNotchRamp() const override { return false; }
  void SetThickness(double t) override { Store(p_thdl->thickness, t); }
  double GetThickness(bool inPartUnits) const override;
  double GetTPI() const override;
  void SetTPI(double tpi) override;
  void SetPitch(double pitch) override;
  double GetPitch() const override;
  bool IsTPIStyle() const override;
  void GetThreadStyleString(char* out) const override;

  virtual qv_eThreadLStyle GetThreadStyle() const { return p_thdl->style; }
  // Changes the style number only and does not convert thread_width. A width of 8.0 means 8
  // threads per inch at style 0 and a pitch of 8 mm at style 2, so set the style first and the
  // count or pitch after it.
  virtual void SetThreadStyle(qv_eThreadLStyle s) { Store(p_thdl->style, s); }
  virtual void GetThreadEdge(double out[2], bool inPartUnits) const;
  // Stores the pair when either value moves by more than 2.6e-7; sends no notice.
  virtual void SetThreadEdge(const double edge[2]);
  virtual double GetBaseAngle() const { return p_thdl->base_angle; }
  virtual void SetBaseAngle(double a) { Store(p_thdl->base_angle, a); }

  double GetCrestRad(bool inPartUnits) const;
  // The argument may have no effect: on a catalogue match the radius is kept, or computed from the
  // pitch for style 11. Read it back with GetCrestRad instead of assuming x was stored.
  void SetCrestRad(double x);
  double GetRootRad(bool inPartUnits) const;
  void SetRootRad(double x);
  double GetHalfInsertTipAngle() const;

 private:
  // The radius a crest or root setter stores: x, unless the tool matched a catalogue record,
  // where x is ignored (style 11 computes it from the pitch).
  double MatchedRadius(double x, double extra, double current) const;

  std::unique_ptr<ThreadL> p_thdl;
};

// ---- Form and utility tools -----------------------------------------------------------------

class QV_2DFormLT : public QV_LatheTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_2DFormLT();
  explicit QV_2DFormLT(double insertAngle);
  QV_2DFormLT(double insertAngle, double thickness);
  ~QV_2DFormLT() override;

  qv_teToolTypes GetType() const override { return ToolType(215); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void GetTileString(char* out) const override;
  // A form tool has no single size, so it reads as 0 and SetSize is accepted without effect.
  double GetSize(bool) const override { return 0; }
  void SetSize(double) override {}
  // Loads nothing and answers -1 for any index, as this kind takes no values from a catalogue.
  int32_t SetValuesFromIndex(int32_t) override { return -1; }
  bool UsesNotchRamp() const override { return true; }
  double GetNotchRamp(bool inPartUnits) const override;
  // Stored as given, without the change notice.
  void SetNotchRamp(double r) override { p_2dForm->notch_ramp = r; }
  void SetThickness(double t) override { Store(p_2dForm->thickness, t); }
  double GetThickness(bool inPartUnits) const override;
  bool SupportsOther() const override { return false; }

 private:
  std::unique_ptr<Form2DLT> p_2dForm;
};

// Shares thickness and notch ramp with the 2-D form tool, PreserveData included. It turns the
// notch ramp off through UsesNotchRamp, though the stored value can still be read and set.
class QV_3DFormLT : public QV_2DFormLT {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_3DFormLT() = default;
  explicit QV_3DFormLT(double insertAngle) : QV_2DFormLT(insertAngle) {}
  QV_3DFormLT(double insertAngle, double thickness) : QV_2DFormLT(insertAngle, thickness) {}

  qv_teToolTypes GetType() const override { return ToolType(216); }
  void CreateProfile(CPath& path) override;
  bool UsesNotchRamp() const override { return false; }
  int32_t GetSolidRef() const { return solid_ref_; }

 private:
  // Starts at -1. The inherited PreserveData copies the 2-D record only, so this number does not
  // travel to another tool.
  int32_t solid_ref_ = -1;
};

// A plain tool described by one radius and a length. Size and thickness are both the diameter,
// computed from the radius.
class QV_UtilLT : public QV_LatheTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_UtilLT();
  QV_UtilLT(double rad, double len);
  ~QV_UtilLT() override;

  qv_teToolTypes GetType() const override { return ToolType(217); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void GetTileString(char* out) const override;
  double GetSize(bool inPartUnits) const override { return 2 * GetRad(inPartUnits); }
  // Setting a size of 1.0 stores a radius of 0.5, and GetThickness then returns 1.0 as well.
  // SetThickness works the same way, so the later of the two calls decides both values.
  void SetSize(double s) override { SetRad(s * 0.5); }
  int32_t SetValuesFromIndex(int32_t) override { return -1; }
  double GetLen(bool inPartUnits) const override;
  void SetLen(double len) override { Store(p_util->len, len); }
  bool UsesNotchRamp() const override { return false; }
  void SetThickness(double t) override { SetRad(t / 2); }
  double GetThickness(bool inPartUnits) const override { return 2 * GetRad(inPartUnits); }
  bool SupportsOther() const override { return false; }

  virtual double GetRad(bool inPartUnits) const;
  // The one place where the radius is written. SetSize and SetThickness come through here, so an
  // override of this method sees their changes too.
  virtual void SetRad(double r) { Store(p_util->rad, r); }

 private:
  std::unique_ptr<UtilLT> p_util;
};

}  // namespace QVTools
