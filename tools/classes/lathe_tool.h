#pragma once
// The base of every turning tool: insert angle, orientation, holder source and the tool's own
// holder data, and the rules that decide where each holder value comes from (the holder
// database, the tool's own holder data, or a neutral value). QV_ISOLathe adds an indexable
// insert; QV_Diamond groups the diamond inserts.
#include <memory>

#include "tools/classes/archive_access.h"
#include "tools/classes/marsk_tool.h"

namespace QVTools {

struct QV_OtherHolder {
  qv_teHolderDimType dim_type = 0;
  qv_tePrimaryCuttingDir cutting_dir = 1;
  double gage_tip_rad = 0;
  double shank = 0.25;
  double f_dim = 0.35;
  bool allow_adapater_block = false;
  bool modify_max_plunge = false;
  double max_plunge_angle = 0.5;
  bool held_obtuse = false;
};

struct QV_CustomLHolder {
  QV_CustomLHolder() = default;
  explicit QV_CustomLHolder(int32_t def) : holder_def(def) {}
  qv_teLHolderDef holder_def = 0;
};

struct LatheTool {
  double insert_angle = 45.0;
  double rot_b_angle = 0;
  double stick_out_len = 1.0;
  bool cut_x_plus = false;
  bool non_std_it_attachement = false;
  qv_teLTlOrient orientation = 6;
  qv_LTlHolderType holder_type = 1;
  double holder_len = 4.0;
  double setup_angle = 0;
  bool face_up = false;
  bool use_standard_touchoff = true;
  QV_OtherHolder holder_data;
  QV_CustomLHolder custom_holder_data;
};

struct IsoTool {
  IsoTool() = default;
  IsoTool(double tipRad, double inscribedCircle, double thickness, double notchRamp)
      : tip_rad(tipRad), inscribed_circle(inscribedCircle), thickness(thickness),
        notch_ramp(notchRamp) {}
  double tip_rad = 0;
  double inscribed_circle = 0.5;
  double thickness = 0;
  double notch_ramp = 0;
};

// The size code of an insert size d (inches; millimetre sizes divided by 25.4 first).
qv_teLTlSize LatheSizeCode(double size, qv_teToolUnits units);

class QV_LatheTool : public QV_MarskTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  ~QV_LatheTool() override;

  // Root operations this branch overrides.
  void PreserveData(const QV_MarskTool* other) override;
  void SetHolderID(double id) override;
  double GetStickOutLen(bool inPartUnits) const override;
  void SetStickOutLen(double len) override;
  void GetTileString(char* out) const override;
  const char* GetPostTypeString() const override;
  const char* GetTypeString() const override;

  // Added operations, in slot order.
  virtual bool GetITNonStdAttachment() const { return p_lt->non_std_it_attachement; }
  virtual void SetITNonStdAttachment(bool on) { Store(p_lt->non_std_it_attachement, on); }
  virtual double GetTipRad(bool inPartUnits) const { return 0; }
  virtual void SetTipRad(double) {}
  virtual double GetInsertAngle() const;
  virtual bool SetInsertAngle(double a);
  virtual qv_teLTlSize GetSizeEnum() const;
  virtual double GetSize(bool inPartUnits) const = 0;
  virtual void SetSize(double size) = 0;
  virtual double GetTipHalfAngle() const { return 0; }
  virtual qv_LTlHolderType GetHolderType() const;
  virtual void SetHolderType(qv_LTlHolderType t);
  virtual qv_teToolHolderType GetCustomHolderType() const;
  virtual int32_t GetIndex() const;
  virtual int32_t SetValuesFromIndex(int32_t index);
  virtual double GetTipOffset(bool inPartUnits) const { return 0; }
  virtual void SetTipOffset(double) {}
  virtual double GetLen(bool inPartUnits) const { return 0; }
  virtual void SetLen(double) {}
  virtual bool UsesNotchRamp() const { return true; }
  virtual double GetNotchRamp(bool inPartUnits) const { return 0; }
  virtual void SetNotchRamp(double) {}
  virtual void SetCutXPlus(bool on) { Store(p_lt->cut_x_plus, on); }
  virtual bool GetCutXPlus() const;
  virtual double GetBAngle() const;
  virtual void SetBAngle(double a) { Store(p_lt->rot_b_angle, a); }
  virtual void SetThickness(double) {}
  virtual double GetThickness(bool inPartUnits) const { return 0; }
  virtual bool SupportsOther() const { return true; }
  virtual void InitValuesFromDB();
  virtual bool GetFaceUp() const { return p_lt->face_up; }
  virtual void SetFaceUp(bool on) { Store(p_lt->face_up, on); }
  virtual void MatchFromDB();
  virtual double GetMaxPlungeAngle() const { return p_lt->holder_data.max_plunge_angle; }
  virtual void SetMaxPlungeAngle(double a) { Store(p_lt->holder_data.max_plunge_angle, a); }
  virtual void SetRenderedHolderLen(double len) { Store(p_lt->holder_len, len); }
  virtual double GetRenderedHolderLen(bool inPartUnits) const {
    return ScaleValue(p_lt->holder_len, inPartUnits);
  }
  virtual void SetSetupAngle(double a) { Store(p_lt->setup_angle, a); }
  virtual double GetSetupAngle() const;
  virtual double GetOrientedPlungeAngle() const { return 0; }
  virtual double GetHolderDataMaxPlungeAngle() const;
  virtual bool SetHolderDataMaxPlungeAngle(double a);
  virtual bool GetHolderDataAllowToolBlock() const;
  virtual bool SetHolderDataAllowToolBlock(bool on);
  virtual bool GetHolderDataModifyMaxPlunge() const;
  virtual bool SetHolderDataModifyMaxPlunge(bool on);
  virtual bool SetHolderDataFDim(double v);
  virtual double GetHolderDataFDim(bool inPartUnits) const;
  virtual bool SetHolderDataShankSize(double v);
  virtual double GetHolderDataShankSize(bool inPartUnits) const;
  virtual bool SetHolderDataGageTipRad(double v);
  virtual double GetHolderDataGageTipRad(bool inPartUnits) const;
  virtual bool SetHolderDataLeadAngle(double lead);
  virtual double GetHolderDataLeadAngle() const;
  virtual bool SetHolderDataCutDir(qv_tePrimaryCuttingDir d);
  virtual qv_tePrimaryCuttingDir GetHolderDataCutDir() const;
  virtual bool SetHolderDataDimType(qv_teHolderDimType t);
  virtual qv_teHolderDimType GetHolderDataDimType() const;
  virtual bool SetCustomHolderAttachment(qv_teLHolderDef def);
  virtual qv_teLHolderDef GetCustomHolderAttachment() const {
    return p_lt->custom_holder_data.holder_def;
  }
  virtual void SetUseStandardTouchOff(bool on) { Store(p_lt->use_standard_touchoff, on); }
  virtual bool UseStandardTouchOff() const { return p_lt->use_standard_touchoff; }
  virtual bool GetHolderDataUseObtuse() const;
  virtual bool SetHolderDataUseObtuse(bool on);

  qv_teLTlOrient GetOrientation() const;
  void SetOrientation(qv_teLTlOrient o);
  bool IsDBHolder() const;
  bool CanBeObtuse() const;
  double GetLegacyStickout(bool inPartUnits) const { return GetStickOutLen(inPartUnits); }

  const LatheTool& LatheRecord() const { return *p_lt; }

  // Used by the insert-angle service of the tool shapes.
  void UpdateInsertAngle();

 protected:
  QV_LatheTool();
  explicit QV_LatheTool(double insertAngle);
  // The round insert clears its included angle when its holder data stops applying.
  virtual void ResetIncludedAngle() {}

 private:
  // Holder-data setters: refused for a database holder and for holder source 4.
  bool HolderDataWritable() const;
  template <typename T>
  bool StoreHolderData(T& field, const T& v) {
    if (!HolderDataWritable()) return false;
    return Store(field, v);
  }
  // A database length (inches) in the tool's units.
  double DBLength(double inches) const;

  std::unique_ptr<LatheTool> p_lt;
};

class QV_ISOLathe : public QV_LatheTool {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  ~QV_ISOLathe() override;
  // Every insert kind draws its own outline; reaching this one is an error the tool-shape
  // services catch ("not implemented").
  void CreateProfile(CPath& path) override;
  void PreserveData(const QV_MarskTool* other) override;
  double GetTipRad(bool inPartUnits) const override;
  void SetTipRad(double r) override;
  qv_teLTlSize GetSizeEnum() const override;
  double GetSize(bool inPartUnits) const override { return GetInscribedCircle(inPartUnits); }
  void SetSize(double size) override { SetInscribedCircle(size); }
  double GetNotchRamp(bool inPartUnits) const override;
  void SetNotchRamp(double r) override;
  void SetThickness(double t) override;
  double GetThickness(bool inPartUnits) const override;
  virtual void SetInscribedCircle(double ic);
  virtual double GetInscribedCircle(bool inPartUnits) const;

  const IsoTool& IsoRecord() const { return *p_iso; }

 protected:
  QV_ISOLathe();
  QV_ISOLathe(double tipRad, double inscribedCircle, double thickness, double notchRamp,
              double insertAngle);

 private:
  std::unique_ptr<IsoTool> p_iso;
};

class QV_Diamond : public QV_ISOLathe {
 public:
  KV_TOOL_ARCHIVE_MEMBER

 protected:
  QV_Diamond() = default;
  QV_Diamond(double tipRad, double inscribedCircle, double thickness, double notchRamp,
             double insertAngle)
      : QV_ISOLathe(tipRad, inscribedCircle, thickness, notchRamp, insertAngle) {}
};

// False only when the tool's position allows a single orientation, the tool is a database
// holder and the orientation is neither 5 nor 6.
bool IsLatheOrientationAllowed(const QV_LatheTool* tool, qv_teLTlOrient orientation);

// Sets the insert angle from the tip (groove and cut-off: the offset itself; other kinds: the
// tip half angle plus the offset) for the cutting kinds the lead-angle derivation applies to.
void SetLTlInsertEdgeAngle(QV_LatheTool* tool, double offset);

}  // namespace QVTools
