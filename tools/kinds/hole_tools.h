#pragma once
// The hole-making mill kinds: the drill with its spot drill, centre drill, tap, rigid tap and
// countersink, the boring bar with its back bore, and the reamer. Each keeps its cone or pilot
// consistent when one dimension changes and answers the radius at a height for its point.
#include <memory>

#include "tools/classes/archive_access.h"
#include "tools/classes/mill_tool.h"

namespace QVTools {

struct Drill { double tip_angle = 118; };
struct CDrill {
  double shoulder_angle = 45;
  double pilot_rad = 0.5;
  double pilot_len = 0.5;
};
struct Tap {
  double non_cutting_tip = 0;  // archived, read by no accessor
  double pitch = 1.5;          // millimetres per turn
};
struct CounterSink { double taper_length = 0.25; };
struct Bore { double non_cutting_tip_len = 0; };
struct BBore { double cutting_tip_len = 1.0; };
struct Reamer {
  double non_cutting_tip_len = 0;
  double non_cutting_tip_rad = 0.5;
};

class QV_Drill : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_Drill();
  explicit QV_Drill(double tipAngle);
  // tip angle, radius, length: the flute length equals the length.
  QV_Drill(double tipAngle, double rad, double len);
  ~QV_Drill() override;

  qv_teToolTypes GetType() const override { return ToolType(6); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetTipRad(bool) const override { return 0; }
  double GetRadAtVal(double x) const override;

  virtual double GetTipAngle() const { return p_drill->tip_angle; }
  virtual void SetTipAngle(double a) { Store(p_drill->tip_angle, a); }

 protected:
  // The length of the point's cone measured from the tip, part units.
  virtual double ConeLen() const { return GetFluteLen(true); }
  // The drill outline shared by the drill, spot drill and countersink.
  void DrawDrillOutline(CPath& path);

 private:
  std::unique_ptr<Drill> p_drill;
};

class QV_SpotDrill : public QV_Drill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_SpotDrill();
  qv_teToolTypes GetType() const override { return ToolType(8); }
  void PreserveData(const QV_MarskTool* other) override;
};

class QV_CenterDrill : public QV_Drill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_CenterDrill();
  ~QV_CenterDrill() override;

  qv_teToolTypes GetType() const override { return ToolType(7); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  void GetTileString(char* out) const override;
  bool SyncShankNFluteRad() const override { return false; }
  double GetRad(bool inPartUnits) const override { return GetPilotRad(inPartUnits); }
  void SetRad(double r) override { SetPilotRad(r); }
  double GetFluteLen(bool inPartUnits) const override;
  void SetFluteLen(double len) override;
  double GetDraftAngle() const override { return p_cdrill->shoulder_angle; }
  void SetDraftAngle(double a) override { Store(p_cdrill->shoulder_angle, a); }
  double GetRadAtVal(double x) const override;

  virtual double GetPilotRad(bool inPartUnits) const;
  virtual void SetPilotRad(double r) { Store(p_cdrill->pilot_rad, r); }
  virtual double GetPilotLen(bool inPartUnits) const;
  virtual void SetPilotLen(double len) { Store(p_cdrill->pilot_len, len); }
  virtual double GetShoulderRad(bool inPartUnits) const { return GetShankRad(inPartUnits); }
  virtual void SetShoulderRad(double r) { SetShankRad(r); }
  virtual void ChangeShankType(qv_teShankType) {}

 protected:
  // P·tan(90° − tip angle / 2), tool units.
  double GetTipLen() const;

 private:
  // |S − P| / tan(shoulder angle), 0 for an angle of 0 or of 90 and more; tool units.
  double ShoulderLen() const;

  std::unique_ptr<CDrill> p_cdrill;
};

class QV_Tap : public QV_Drill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_Tap();
  ~QV_Tap() override;

  qv_teToolTypes GetType() const override { return ToolType(10); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  double GetPitch() const override { return p_tap->pitch; }
  void SetPitch(double p) override { Store(p_tap->pitch, p); }
  // A pitch or count of 0 converts to 0 rather than dividing by it.
  double GetTPI() const override;
  void SetTPI(double t) override;

  virtual double GetNonCuttingLen(bool inPartUnits) const { return GetLeadTip(inPartUnits); }
  virtual void SetNonCuttingLen(double len) { SetLeadTip(len); }

  const Tap& TapRecord() const { return *p_tap; }

 private:
  std::unique_ptr<Tap> p_tap;
};

class QV_RigidTap : public QV_Tap {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  qv_teToolTypes GetType() const override { return ToolType(17); }
};

class QV_CounterSink : public QV_Drill {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_CounterSink();
  ~QV_CounterSink() override;

  qv_teToolTypes GetType() const override { return ToolType(11); }
  void PreserveData(const QV_MarskTool* other) override;
  bool SyncShankNFluteRad() const override { return false; }
  double GetTipRad(bool inPartUnits) const override;
  void SetTipRad(double t) override;
  void SetRad(double r) override;
  void SetTipAngle(double a) override;
  double GetRadAtVal(double x) const override;

  virtual void SetTaperLen(double len);
  virtual double GetTaperLen(bool inPartUnits) const;

 protected:
  double ConeLen() const override { return GetTaperLen(true); }

 private:
  std::unique_ptr<CounterSink> p_cs;
};

class QV_Bore : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_Bore();
  ~QV_Bore() override;

  qv_teToolTypes GetType() const override { return ToolType(9); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  bool SyncShankNFluteRad() const override { return false; }
  void SetRad(double r) override;

  virtual double GetNonCuttingLen(bool inPartUnits) const;
  virtual void SetNonCuttingLen(double len) { Store(p_bore->non_cutting_tip_len, len); }

 private:
  std::unique_ptr<Bore> p_bore;
};

class QV_BackBore : public QV_Bore {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_BackBore();
  ~QV_BackBore() override;

  qv_teToolTypes GetType() const override { return ToolType(16); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateShankProfile(CPath& path) override;
  double GetFluteLen(bool inPartUnits) const override { return GetCuttingLen(inPartUnits); }
  void SetFluteLen(double len) override { SetCuttingLen(len); }

  virtual double GetCuttingLen(bool inPartUnits) const;
  virtual void SetCuttingLen(double len) { Store(p_bbore->cutting_tip_len, len); }

 private:
  std::unique_ptr<BBore> p_bbore;
};

class QV_Reamer : public QV_MillTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_Reamer();
  // radius, flute length, non-cutting tip length, non-cutting tip radius, not used, length.
  QV_Reamer(double rad, double fluteLen, double ncLen, double ncRad, double unused, double len);
  ~QV_Reamer() override;

  qv_teToolTypes GetType() const override { return ToolType(12); }
  void PreserveData(const QV_MarskTool* other) override;
  void CreateProfile(CPath& path) override;
  bool SupportOptions() const override { return true; }

  virtual double GetNonCuttingLen(bool inPartUnits) const;
  virtual void SetNonCuttingLen(double len) { Store(p_reamer->non_cutting_tip_len, len); }
  virtual double GetNonCuttingRad(bool inPartUnits) const;
  virtual void SetNonCuttingRad(double r) { Store(p_reamer->non_cutting_tip_rad, r); }

 private:
  std::unique_ptr<Reamer> p_reamer;
};

}  // namespace QVTools
