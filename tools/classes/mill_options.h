#pragma once
// Optional geometry of some mill kinds: a draft (taper) angle, a non-cutting radius, a top
// corner radius, a lollipop's cutting length. The class of the object fixes which values exist;
// the owning tool's bOptions says whether they are in force. Setters store without comparing
// or notifying: the owning tool's setters do both.
#include <memory>

#include "tools/classes/archive_access.h"
#include "tools/classes/tool_types.h"

namespace QVTools {

struct MillOptions { qv_teToolUnits eUnits = kToolInch; };
struct TaperMillOptions { double taper_angle = 0; };
struct NonCuttingOptions { double non_cutting_rad = 0; };
struct TopCornerOptions { double top_corner_rad = 0; };
struct LolliOpts { double len = 0.75; };
struct TaperNCornerRadOpts {
  double taper_angle = 0;
  double top_corner_rad = 0;
};

class QV_MillOptions {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_MillOptions();
  QV_MillOptions(const QV_MillOptions& other);
  QV_MillOptions& operator=(const QV_MillOptions&) = delete;
  virtual ~QV_MillOptions();
  // Takes over every value the two classes share, most derived level first.
  virtual void PreserveData(const QV_MillOptions* other);
  virtual qv_teOptionsType GetType() const { return 0; }

  void SetUnits(qv_teToolUnits units) { p_options->eUnits = units; }
  double ScaleValue(double x, bool inPartUnits) const;
  qv_teToolUnits GetUnits() const { return p_options->eUnits; }

 private:
  std::unique_ptr<MillOptions> p_options;
};

class QV_TaperMillOptions : public QV_MillOptions {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_TaperMillOptions();
  explicit QV_TaperMillOptions(double angle);
  QV_TaperMillOptions(const QV_TaperMillOptions& other);
  ~QV_TaperMillOptions() override;
  void PreserveData(const QV_MillOptions* other) override;
  qv_teOptionsType GetType() const override { return 1; }
  virtual double GetTaperAngle() const { return ptr_taper->taper_angle; }
  virtual void SetTaperAngle(double a) { ptr_taper->taper_angle = a; }
  // The level's own angle, whatever a derived class does with its own.
  double BaseTaperAngle() const { return ptr_taper->taper_angle; }

 private:
  std::unique_ptr<TaperMillOptions> ptr_taper;
};

class QV_NonCuttionOptions : public QV_TaperMillOptions {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_NonCuttionOptions();
  // Copies only the non-cutting radius: units 1 and taper angle 0.
  QV_NonCuttionOptions(const QV_NonCuttionOptions& other);
  ~QV_NonCuttionOptions() override;
  void PreserveData(const QV_MillOptions* other) override;
  qv_teOptionsType GetType() const override { return 2; }
  virtual double GetNonCuttingRad(bool inPartUnits) const;
  virtual void SetNonCuttingRad(double r) { nc_options->non_cutting_rad = r; }

 private:
  std::unique_ptr<NonCuttingOptions> nc_options;
};

class QV_TopCornerOptions : public QV_NonCuttionOptions {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_TopCornerOptions();
  QV_TopCornerOptions(const QV_TopCornerOptions& other);
  ~QV_TopCornerOptions() override;
  void PreserveData(const QV_MillOptions* other) override;
  qv_teOptionsType GetType() const override { return 3; }
  double GetTopCornerRad(bool inPartUnits) const;
  void SetTopCornerRad(double r) { tcr_options->top_corner_rad = r; }

 private:
  std::unique_ptr<TopCornerOptions> tcr_options;
};

class QV_LollipopOpts : public QV_MillOptions {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_LollipopOpts();
  explicit QV_LollipopOpts(double len);
  ~QV_LollipopOpts() override;
  void PreserveData(const QV_MillOptions* other) override;
  qv_teOptionsType GetType() const override { return 4; }
  virtual void SetLen(double len) { p_lolli->len = len; }
  virtual double GetLen(bool inPartUnits) const;

 private:
  std::unique_ptr<LolliOpts> p_lolli;
};

// Has two taper angles, its base's and its own; every taper accessor uses its own.
class QV_TCRNDraftOptions : public QV_TaperMillOptions {
 public:
  KV_TOOL_ARCHIVE_MEMBER
  QV_TCRNDraftOptions();
  QV_TCRNDraftOptions(double angle, double topCornerRad);
  ~QV_TCRNDraftOptions() override;
  void PreserveData(const QV_MillOptions* other) override;
  qv_teOptionsType GetType() const override { return 5; }
  double GetTaperAngle() const override { return ptr_tapernrad->taper_angle; }
  void SetTaperAngle(double a) override { ptr_tapernrad->taper_angle = a; }
  virtual double GetTopCornerRad(bool inPartUnits) const;
  virtual void SetTopCornerRad(double r) { ptr_tapernrad->top_corner_rad = r; }

 private:
  std::unique_ptr<TaperNCornerRadOpts> ptr_tapernrad;
};

// The options factory: 1 taper, 2 non-cutting, 3 top corner, 4 lollipop, 5 draft with top
// corner; a source, when given, is taken over with PreserveData. No object for 0 and any other
// type.
std::unique_ptr<QV_MillOptions> CreateMillOptions(qv_teOptionsType type,
                                                  const QV_MillOptions* from = nullptr);

}  // namespace QVTools
