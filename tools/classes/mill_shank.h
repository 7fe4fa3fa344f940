#pragma once
// The part of a mill tool above its flutes: a plain cylinder (straight), a cylinder with a
// narrower neck (stepped), or a neck followed by a taper (tapered). A shank keeps its own units
// and sends its own change notice (tool event 7 for the tool that owns it).
#include <memory>

#include "tools/classes/archive_access.h"
#include "tools/classes/tool_types.h"

class CPath;

namespace QVTools {

struct MillShank {
  double radius = 0.5;
  qv_teToolUnits eDefinedInUnits = kToolInch;
};
struct AdvMillShank {
  double neck_rad = 0.25;
  double neck_len = 0.5;
};
struct TaperedShank {
  double taper_angle = 15;  // degrees
};

class QV_MillShank {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_MillShank();
  explicit QV_MillShank(double r);
  QV_MillShank(double r, qv_teToolUnits u);
  QV_MillShank(const QV_MillShank&) = delete;
  QV_MillShank& operator=(const QV_MillShank&) = delete;

  virtual ~QV_MillShank();
  virtual double GetRad(bool inPartUnits) const;
  virtual void SetRad(double r);
  // Appends the outline, in part units, to path: X along the tool axis from 0 to length, Y the
  // radius (negative side first), every element a line; the outline is closed.
  virtual void CreateProfile(CPath* path, double length) const;
  virtual qv_teShankType GetType() const { return 0; }
  virtual void PreserveData(const QV_MillShank* other);

  qv_teToolUnits GetUnits() const { return p_mill_shank->eDefinedInUnits; }
  void SetUnits(qv_teToolUnits units);
  double ScaleValue(double x, bool inPartUnits) const;
  // Tool event 7 for the store's tool that owns this shank; nothing while no part is open.
  void ChangedData() const;

 private:
  std::unique_ptr<MillShank> p_mill_shank;
};

class QV_StraightShank : public QV_MillShank {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_StraightShank() = default;
  explicit QV_StraightShank(double r) : QV_MillShank(r) {}
};

class QV_MillAdvShank : public QV_MillShank {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_MillAdvShank();
  QV_MillAdvShank(double r, double neckRad, double neckLen);
  ~QV_MillAdvShank() override;
  void PreserveData(const QV_MillShank* other) override;
  virtual double GetShankRad(bool inPartUnits) const { return GetRad(inPartUnits); }
  virtual void SetShankRad(double r) { SetRad(r); }
  virtual double GetNeckLen(bool inPartUnits) const;
  virtual void SetNeckLen(double len);
  virtual double GetNeckRad(bool inPartUnits) const;
  virtual void SetNeckRad(double r);

 private:
  std::unique_ptr<AdvMillShank> p_advshank;
};

class QV_TaperedShank : public QV_MillAdvShank {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_TaperedShank();
  QV_TaperedShank(double angle, double neckRad, double neckLen, double r);
  ~QV_TaperedShank() override;
  void CreateProfile(CPath* path, double length) const override;
  qv_teShankType GetType() const override { return 1; }
  void PreserveData(const QV_MillShank* other) override;
  virtual double GetTaperAngle() const { return p_taper->taper_angle; }
  virtual void SetTaperAngle(double a);
  // The angle that gives a taper of length len (0 for a length that is not positive).
  virtual void SetTaperLen(double len);
  // 0 for an angle of 0 or of 90 degrees and more.
  virtual double GetTaperLen(bool inPartUnits) const;

 private:
  std::unique_ptr<TaperedShank> p_taper;
};

class QV_SteppedShank : public QV_MillAdvShank {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_SteppedShank() = default;
  QV_SteppedShank(double r, double neckRad, double neckLen) : QV_MillAdvShank(r, neckRad, neckLen) {}
  void CreateProfile(CPath* path, double length) const override;
  qv_teShankType GetType() const override { return 2; }
};

// The shank factory: 0 straight, 1 tapered, 2 stepped; a source, when given, is taken over with
// PreserveData. No shank for any other type.
std::unique_ptr<QV_MillShank> CreateMillShank(qv_teShankType type,
                                              const QV_MillShank* from = nullptr);

}  // namespace QVTools
