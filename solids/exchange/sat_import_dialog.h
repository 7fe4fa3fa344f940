#pragma once
// The SAT import's unit dialog (window 148): the file's header and box, the file's unit, and
// the scale the bodies are read with (millimetres per file unit), with a box for converting the
// bodies' geometry. Run modally by the SAT import; the last accepted scale is its default.
#include <cstdint>

#include "solids/exchange/sat_exchange.h"
#include "toolkit/dlog/cdlog.h"

constexpr int16_t kSatImportDialog = 3162, kSatImportWindow = 148;

class CSATImport : public CDlog {
 public:
  // unit: the scale shown when above 0; otherwise the file's unit, or the stored default when
  // the file gives none. convert: the box's start value.
  CSATImport(const SatImportDisplay& display, double unit, uint8_t convert = 1);
  ~CSATImport() override;
  void ItemHit(int16_t item, EventRecord& event) override;
  void SaveValues() override;
  // -1 until OK stores the field (and again after Cancel).
  double GetSATScale() const { return scale_; }
  uint8_t GetSATFlag() const { return flag_; }

 private:
  const SatImportDisplay* display_;
  double scale_ = -1;
  uint8_t flag_ = 1;
};

// The scale the dialog shows first: unit when above 0, else the file's, else the last used.
double SatImportStartScale(const SatImportDisplay& display, double unit);
