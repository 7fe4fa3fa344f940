#pragma once
// The base of every milling and hole-making tool: radius, flute and overall lengths, flutes,
// spindle direction, holder settings, the cutter-radius-compensation offset and stick-out, an
// optional shank and an optional options object, and the rules that tie them together.
#include <memory>

#include "tools/classes/archive_access.h"
#include "tools/classes/marsk_tool.h"
#include "tools/classes/mill_options.h"
#include "tools/classes/mill_shank.h"

namespace QVTools {

struct MillTool {
  qv_teDirection spindle_dir = 0;
  double flute_rad = 0.5;
  double flute_len = 1.0;
  double tool_len = 2.0;
  bool bOptions = false;
  qv_teMTlOrient orient = 3;
  qv_teMHolderOpt holder_type = 0;
  qv_teMHolderDesc front_holder_type = 4;
  int32_t flutes = 1;
  double stick_out_len = 1.0;
  int32_t crc_offset = 50;
  double lead_tip = 0.0;
};

class QV_MillTool : public QV_MarskTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_MillTool();
  QV_MillTool(double rad, double len);
  QV_MillTool(double rad, double fluteLen, double len);
  ~QV_MillTool() override;

  // Root operations this branch overrides.
  void SetUnits(qv_teToolUnits units) override;
  void PreserveData(const QV_MarskTool* other) override;
  double GetHolderID() const override;
  double GetStickOutLen(bool inPartUnits) const override;
  void SetStickOutLen(double len) override;
  void GetTileString(char* out) const override;
  const char* GetPostTypeString() const override;
  const char* GetTypeString() const override;

  // Added operations, in slot order.
  virtual void SetShankType(qv_teShankType type);
  virtual double GetShankRad(bool inPartUnits) const;
  virtual double GetTopCornerRad(bool inPartUnits) const;
  virtual void SetTopCornerRad(double r);
  virtual double GetCornerRad(bool inPartUnits) const { return 0; }
  virtual void SetCornerRad(double r) {}
  virtual double GetRad(bool inPartUnits) const;
  virtual void SetRad(double r);
  virtual void SetNumFlutes(int32_t n);
  virtual int32_t GetNumFlutes() const { return p_mt->flutes; }
  virtual double GetLen(bool inPartUnits) const;
  virtual void SetLen(double len);
  virtual double GetFluteLen(bool inPartUnits) const;
  virtual void SetFluteLen(double len);
  virtual double GetFluteRad(bool inPartUnits) const;
  virtual void SetFluteRad(double r);
  virtual bool SupportOptions() const { return false; }
  virtual bool GetOptions() const;
  virtual void SetOptions(bool on);
  virtual double GetTipRad(bool inPartUnits) const;
  virtual void SetTipRad(double t);
  virtual double GetDraftAngle() const;
  virtual void SetDraftAngle(double a);
  // The shank outline from X = 0 over the length above the flutes; nothing without a shank.
  virtual void CreateShankProfile(CPath& path);
  virtual bool SyncShankNFluteRad() const { return true; }
  virtual int32_t GetCRCOffset() const;
  virtual void SetCRCOffset(int32_t n);
  virtual int32_t GetRawCRCOffset() const;
  virtual double GetPitch() const { return 0; }
  virtual void SetPitch(double) {}
  virtual double GetTPI() const { return 0; }
  virtual void SetTPI(double) {}
  // Radius of the cutting part at height x above the tip, both in part units.
  virtual double GetRadAtVal(double x) const;
  virtual qv_teToolHolderType GetCustomHolderType() const;

  double GetLeadTip(bool inPartUnits) const { return ScaleValue(p_mt->lead_tip, inPartUnits); }
  void SetLeadTip(double len) { Store(p_mt->lead_tip, len); }
  qv_teDirection GetSpindleDir() const { return p_mt->spindle_dir; }
  void SetSpindleDir(qv_teDirection d) { Store(p_mt->spindle_dir, d); }
  qv_teMTlOrient GetOrientation() const { return p_mt->orient; }
  void SetOrientation(qv_teMTlOrient o) { Store(p_mt->orient, o); }
  qv_teMHolderOpt GetHolderType() const { return p_mt->holder_type; }
  void SetHolderType(qv_teMHolderOpt t) { Store(p_mt->holder_type, t); }
  qv_teMHolderDesc GetFrontHolderType() const { return p_mt->front_holder_type; }
  void SetFrontHolderType(qv_teMHolderDesc t) { Store(p_mt->front_holder_type, t); }
  QV_MillOptions* GetOptionsPtr() { return p_options.get(); }
  const QV_MillOptions* GetOptionsPtr() const { return p_options.get(); }
  QV_MillShank* GetShank() { return p_shank.get(); }
  const QV_MillShank* GetShank() const { return p_shank.get(); }

  qv_teShankType GetShankType() const;  // -99 without a shank
  void SetShankRad(double r);
  double GetShankLen(bool inPartUnits) const;
  void SetShankLen(double len);
  double GetTopShankLen(bool inPartUnits) const;

  const MillTool& MillRecord() const { return *p_mt; }

 protected:
  // For the kinds' constructors.
  void SetShankObject(std::unique_ptr<QV_MillShank> shank) { p_shank = std::move(shank); }
  void SetOptionsObject(std::unique_ptr<QV_MillOptions> options) { p_options = std::move(options); }

 private:
  // Gives a straight shank radius r, a tapered or stepped one neck radius r.
  void ShankFollowsRadius(double r);

  std::unique_ptr<MillTool> p_mt;
  std::unique_ptr<QV_MillShank> p_shank;
  std::unique_ptr<QV_MillOptions> p_options;
};

}  // namespace QVTools
