/*
 * Declares the mill kinds as classes over QV_MillTool, which lets callers work through common
 * virtuals such as GetRad, GetFluteLen and PreserveData. The end-mill family adds QV_EndMill in
 * between, sharing its corner record and its choice between a constructor with options and one
 * without. Where a shape has its own terms, the common accessor forwards to them, as GetTipRad
 * does to GetNoseRad. Some dimensions are derived from others instead of stored, so a setter may
 * change more than one value or do nothing.
 */
#pragma once
// The milling cutter kinds: the end-mill family (rough, finish, ball, spot-face, shell, face,
// fly, key and convex-tip), the half thread mill, round-over, lollipop, barrel and dove-tail
// cutters and the 2-D and 3-D form tools. Each kind keeps its own record behind an owned
// pointer, chooses the options and shank it is born with, maps the accessors whose meaning
// differs for its shape, and draws its outline (tools/profiles/).
#include <memory>

#include "tools/classes/archive_access.h"
#include "tools/classes/mill_tool.h"

namespace QVTools {

struct EndMill { double btm_corner_rad = 0; };
struct FaceMill {
  // PreserveData limits this to 0 or more when it takes a draft angle from another kind;
  // SetLeadAngle stores what it is given.
  double lead_angle = 0;
  // Both QV_FaceMill constructors replace this default, one with the flute length and the other
  // with 1.5.
  double head_len = 1.0;
  // Radius at the tip, where the edge starts. The head radius is not kept here, since it is the
  // radius of the mill itself.
  double nose_rad = 1.0;
};
struct KeyCutter { double top_corner_rad = 0; };
// When data comes from another kind, the convex and flat radii are reset to 1.1 and 0.1 times the
// mill radius, and corner_rad is not part of that reset.
struct ConvexTip {
  double convex_rad = 4.0;
  double corner_rad = 0.01;
  double flat_rad = 0.125;
};
// The full angle in degrees: GetRadAtVal halves it, so 60 means a flank of 30 on each side.
struct HalfThrdMill { double thrd_angle = 60; };
// The flute radius has no field, being pilot_rad plus top_corner_rad. body_length doubles as the
// flute length.
struct RoundOver {
  double tip_to_topcr_len = 0.5;
  double pilot_rad = 0.25;
  double top_corner_rad = 0.125;
  double body_length = 1.0;
};
struct Barrel {
  double corner_rad = 0;
  double profile_rad = 2.0;
};
struct DoveTail {
  // Served to callers as the draft angle.
  double taper_angle = 5.0;
  double corner_rad = 0.125;
};
struct Mill2DForm { double nominal_rad = 1.0; };
struct Mill3DForm {
  // Stays -1 unless a reference is passed to the constructor.
  int32_t solid_ref = -1;
  double nominal_rad = 1.0;
};

// Base of the end-mill family. The public constructor leaves options off, while the protected one
// installs them; both set up a shank and the corner record.
class QV_EndMill : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  // corner radius, radius, flute length, not used, length: straight shank, no options.
  QV_EndMill(double cornerRad, double rad, double fluteLen, double unused, double len);
  ~QV_EndMill() override;

  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetCornerRad(bool inPartUnits) const override;
  void SetCornerRad(double r) override;
  bool SupportOptions() const override { return true; }
  // The shank follows the flute radius as long as options are off. QV_Lollipop::PreserveData asks
  // the other mill this question to decide whether to narrow a plain shank.
  bool SyncShankNFluteRad() const override { return !GetOptions(); }

  // Gives the stored corner radius unscaled and past the overrides. In a ball mill without
  // options, or in a convex-tip mill, it can differ from GetCornerRad(false).
  const EndMill& EndMillRecord() const { return *p_em; }

 protected:
  // A kind born with options of `optionsType` and a straight shank.
  explicit QV_EndMill(qv_teOptionsType optionsType);

 private:
  // Set in both constructors and dereferenced without a null test, so it must not be left empty.
  std::unique_ptr<EndMill> p_em;
};

// Behaves like the finish and spot-face kinds; the number given to ToolType is what sets them
// apart.
class QV_RoughEndMill : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_RoughEndMill() : QV_EndMill(3) {}
  qv_teToolTypes GetType() const override { return ToolType(0); }
};

class QV_FinishEndMill : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_FinishEndMill() : QV_EndMill(3) {}
  qv_teToolTypes GetType() const override { return ToolType(1); }
};

// Ties corner and tool radius together: without options they are one value, and with options they
// stay equal on SetRad as long as there is no draft angle.
class QV_BallEndMill : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_BallEndMill() : QV_EndMill(3) {}
  qv_teToolTypes GetType() const override { return ToolType(2); }
  double GetCornerRad(bool inPartUnits) const override;
  void SetCornerRad(double r) override;
  void SetRad(double r) override;
};

class QV_SpotFaceTool : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_SpotFaceTool() : QV_EndMill(3) {}
  qv_teToolTypes GetType() const override { return ToolType(13); }
};

class QV_ShellMill : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_ShellMill() : QV_EndMill(3) {}
  // radius, flute length, not used, length, corner radius: top-corner options.
  QV_ShellMill(double rad, double fluteLen, double unused, double len, double cornerRad);
  qv_teToolTypes GetType() const override { return ToolType(3); }
  // Stays false even with options off, unlike the base.
  bool SyncShankNFluteRad() const override { return false; }
};

class QV_FlyCutter : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_FlyCutter() : QV_EndMill(3) {}
  // Same argument order as the shell mill: corner radius last.
  QV_FlyCutter(double rad, double fluteLen, double unused, double len, double cornerRad);
  qv_teToolTypes GetType() const override { return ToolType(14); }
  bool SyncShankNFluteRad() const override { return false; }
};

// Adds a top corner radius to the bottom one inherited from QV_EndMill, in a record of its own.
class QV_KeyCutter : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_KeyCutter();
  // Corner radius is the bottom one; the top one has to be set separately through SetTopCornerRad.
  QV_KeyCutter(double rad, double fluteLen, double unused, double len, double cornerRad,
               double unused2);
  ~QV_KeyCutter() override;
  qv_teToolTypes GetType() const override { return ToolType(5); }
  bool SyncShankNFluteRad() const override { return false; }
  double GetTopCornerRad(bool inPartUnits) const override;
  void SetTopCornerRad(double r) override;

 private:
  std::unique_ptr<KeyCutter> p_kc;
};

// A mill whose radius is a result. Changing nose, corner, lead angle or flute length recomputes
// it, while setting the radius shifts the nose to match.
class QV_FaceMill : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_FaceMill();
  QV_FaceMill(double rad, double fluteLen, double unused, double len, double cornerRad);
  ~QV_FaceMill() override;

  qv_teToolTypes GetType() const override { return ToolType(4); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  bool SyncShankNFluteRad() const override { return false; }
  // Callers that set the radius also move the nose. Code in this class that wants to store the
  // radius alone must call QV_EndMill::SetRad.
  void SetRad(double r) override { SetHeadRad(r); }
  void SetCornerRad(double r) override;
  void SetFluteLen(double len) override;
  // The tip is where the edge starts, so the common tip accessors read and write the nose radius.
  double GetTipRad(bool inPartUnits) const override { return GetNoseRad(inPartUnits); }
  void SetTipRad(double t) override { SetNoseRad(t); }
  double GetRadAtVal(double x) const override;

  virtual void SetLeadAngle(double a);
  virtual double GetLeadAngle() const { return p_facemill->lead_angle; }
  virtual double GetNoseRad(bool inPartUnits) const;
  virtual void SetNoseRad(double n);
  virtual void SetHeadRad(double r);
  // The head radius and the tool radius are the same number, which is why no separate field
  // exists.
  virtual double GetHeadRad(bool inPartUnits) const { return GetRad(inPartUnits); }
  virtual void SetHeadLen(double len);
  virtual double GetHeadLen(bool inPartUnits) const;

 private:
  // R from the edge the nose, corner, lead angle and flute length give; then the notice.
  void DeriveRadius();

  std::unique_ptr<FaceMill> p_facemill;
};

// Keeps its own corner radius beside the one in the QV_EndMill record, and its accessors use its
// own.
class QV_ConvexTipMill : public QV_EndMill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_ConvexTipMill();
  ~QV_ConvexTipMill() override;
  qv_teToolTypes GetType() const override { return ToolType(23); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetCornerRad(bool inPartUnits) const override;
  void SetCornerRad(double r) override;

  virtual double GetFlatRad(bool inPartUnits) const;
  virtual void SetFlatRad(double r);
  virtual double GetConvexRad(bool inPartUnits) const;
  virtual void SetConvexRad(double r);

 private:
  std::unique_ptr<ConvexTip> p_ct;
};

class QV_ThrdMillHalf : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_ThrdMillHalf();
  // thread angle, radius, length, not used, not used: flute length equals the length.
  QV_ThrdMillHalf(double angle, double rad, double len, double unused, double unused2);
  ~QV_ThrdMillHalf() override;
  qv_teToolTypes GetType() const override { return ToolType(15); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  bool SyncShankNFluteRad() const override { return false; }
  double GetRadAtVal(double x) const override;

  // An angle needs no unit scaling, so there is no unit flag here.
  virtual double GetTipAngle() const { return p_thrdmill->thrd_angle; }
  virtual void SetTipAngle(double a) { Store(p_thrdmill->thrd_angle, a); }

 private:
  std::unique_ptr<HalfThrdMill> p_thrdmill;
};

// Combines a pilot, a concave corner above it and a body. The generic flute accessors are mapped
// onto these parts instead of onto the fields of the mill record.
class QV_RoundOver : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_RoundOver();
  ~QV_RoundOver() override;
  qv_teToolTypes GetType() const override { return ToolType(18); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void CreateShankProfile(CPath& path) override;
  bool SyncShankNFluteRad() const override { return false; }
  double GetFluteLen(bool inPartUnits) const override { return GetBodyLen(inPartUnits); }
  void SetFluteLen(double len) override { SetBodyLen(len); }
  double GetFluteRad(bool inPartUnits) const override;
  // Ignored because the flute radius is a sum; change the pilot or the inner corner radius to
  // alter it.
  void SetFluteRad(double) override {}
  double GetTopCornerRad(bool inPartUnits) const override { return GetInnerCornerRad(inPartUnits); }

  virtual double GetInnerCornerRad(bool inPartUnits) const;
  virtual void SetInnerCornerRad(double r) { Store(p_ro->top_corner_rad, r); }
  virtual double GetTipToCornerRadLen(bool inPartUnits) const;
  virtual void SetTipToCornerRadLen(double len) { Store(p_ro->tip_to_topcr_len, len); }
  virtual double GetPilotRad(bool inPartUnits) const;
  virtual void SetPilotRad(double r) { Store(p_ro->pilot_rad, r); }
  virtual void SetBodyLen(double len) { Store(p_ro->body_length, len); }
  virtual double GetBodyLen(bool inPartUnits) const;
  // The body radius is the mill's own radius. It is independent of the flute radius, so changing
  // the pilot leaves it as it was.
  virtual void SetBodyRad(double r) { SetRad(r); }
  virtual double GetBodyRad(bool inPartUnits) const { return GetRad(inPartUnits); }

 private:
  std::unique_ptr<RoundOver> p_ro;
};

// Has no record of its own: the ball radius sits in the shared mill record, the neck in the shank,
// and a fixed flute length in the options.
class QV_Lollipop : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_Lollipop();
  // not used, neck length, neck radius, shank radius, not used: stepped shank of these three.
  QV_Lollipop(double unused, double neckLen, double neckRad, double shankRad, double unused2);
  qv_teToolTypes GetType() const override { return ToolType(22); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  bool SupportOptions() const override { return true; }
  bool SyncShankNFluteRad() const override { return false; }
  // Radius and flute radius both mean the ball, so either pair of accessors works on the same
  // value.
  double GetRad(bool inPartUnits) const override { return GetFluteRad(inPartUnits); }
  void SetRad(double r) override { SetFluteRad(r); }
  double GetFluteRad(bool inPartUnits) const override;
  double GetFluteLen(bool inPartUnits) const override;
  // Has no effect while options are off, since the length is then computed from ball and neck.
  void SetFluteLen(double len) override;
  void SetOptions(bool on) override;

 private:
  // The neck radius of a tapered or stepped shank, else the shank radius; tool units.
  double NeckRad() const;
};

class QV_BarrelMill : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_BarrelMill();
  ~QV_BarrelMill() override;
  qv_teToolTypes GetType() const override { return ToolType(24); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  bool SyncShankNFluteRad() const override { return false; }
  double GetCornerRad(bool inPartUnits) const override;
  void SetCornerRad(double r) override { Store(p_barrel->corner_rad, r); }
  double GetTopCornerRad(bool inPartUnits) const override { return GetCornerRad(inPartUnits); }
  // Top and bottom share one corner radius, so setting the top one changes the bottom one too.
  void SetTopCornerRad(double r) override { SetCornerRad(r); }

  virtual double GetProfileRad(bool inPartUnits) const;
  virtual void SetProfileRad(double r) { Store(p_barrel->profile_rad, r); }

 private:
  std::unique_ptr<Barrel> p_barrel;
};

class QV_DoveTailMill : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_DoveTailMill();
  ~QV_DoveTailMill() override;
  qv_teToolTypes GetType() const override { return ToolType(25); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  bool SyncShankNFluteRad() const override { return false; }
  double GetCornerRad(bool inPartUnits) const override;
  void SetCornerRad(double r) override { Store(p_dt->corner_rad, r); }
  double GetTopCornerRad(bool inPartUnits) const override { return GetCornerRad(inPartUnits); }
  // The taper takes the place of the draft angle. A face mill that takes data from this kind
  // therefore receives the taper as its lead angle, e.g. 5 from the default.
  double GetDraftAngle() const override { return p_dt->taper_angle; }
  void SetDraftAngle(double a) override { Store(p_dt->taper_angle, a); }

 private:
  std::unique_ptr<DoveTail> p_dt;
};

// Keeps two radii: the nominal one, which GetRad and SetRad use, and the largest one, which also
// serves as the shank radius.
class QV_Mill2DForm : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_Mill2DForm();
  explicit QV_Mill2DForm(double nominalRad);
  ~QV_Mill2DForm() override;
  qv_teToolTypes GetType() const override { return ToolType(19); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetRad(bool inPartUnits) const override;
  void SetRad(double r) override { Store(p_form->nominal_rad, r); }
  double GetShankRad(bool inPartUnits) const override { return GetMaxRad(inPartUnits); }
  // Deliberately empty: the shank radius is answered by GetMaxRad, so a shank type has nothing to
  // act on.
  void SetShankType(qv_teShankType) override {}

  virtual double GetMaxRad(bool inPartUnits) const;
  // Must name QV_MillTool, because SetRad in this class writes the nominal radius instead.
  virtual void SetMaxRad(double r) { QV_MillTool::SetRad(r); }

 private:
  std::unique_ptr<Mill2DForm> p_form;
};

// Follows the 2-D form tool in its two radii and adds a reference to a solid.
class QV_Mill3DForm : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_Mill3DForm();
  explicit QV_Mill3DForm(int32_t solidRef);
  ~QV_Mill3DForm() override;
  qv_teToolTypes GetType() const override { return ToolType(20); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetRad(bool inPartUnits) const override;
  void SetRad(double r) override { Store(p_form->nominal_rad, r); }
  double GetShankRad(bool inPartUnits) const override { return GetMaxRad(inPartUnits); }
  void SetShankType(qv_teShankType) override {}

  virtual void SetMaxRad(double r) { QV_MillTool::SetRad(r); }
  virtual double GetMaxRad(bool inPartUnits) const;
  // Callers should expect -1 when no solid was given.
  virtual int32_t GetSolidRef() const { return p_form->solid_ref; }

 private:
  std::unique_ptr<Mill3DForm> p_form;
};

}  // namespace QVTools
