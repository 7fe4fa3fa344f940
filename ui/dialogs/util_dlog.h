#pragma once
// The program's own utility operation dialog (window 208) apart from its window: the bound
// record's type and named values, laid out as the dialog shows them, and the edits its items
// make. The record is reached through UtilOpAccess, which the program fills with the utility
// binder of the process or operation.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ui/dialogs/util_dlog_layout.h"

class UtilOpAccess {
 public:
  virtual ~UtilOpAccess() = default;
  virtual bool Valid() const = 0;
  virtual bool IsProcess() const = 0;
  virtual int32_t Action() const = 0;
  virtual int32_t Device() const = 0;
  virtual bool Registered(int32_t action, int32_t device) const = 0;
  // Gives the record the type; false when none is registered for it.
  virtual bool SetType(int32_t action, int32_t device) = 0;
  virtual bool Has(std::string_view name) const = 0;
  virtual bool GetInt(std::string_view name, int32_t* out) const = 0;
  virtual bool GetReal(std::string_view name, double* out) const = 0;
  virtual bool SetInt(std::string_view name, int32_t v) = 0;
  virtual bool SetReal(std::string_view name, double v) = 0;
  // Process mode: the process's tool set to none.
  virtual void ClearTool() = 0;
  virtual void RefreshTile() = 0;
};

// Made by the program for the current process (process mode) or operation; null when there is
// none.
using UtilOpAccessFactory = std::unique_ptr<UtilOpAccess> (*)(bool processMode);
void SetUtilOpAccessFactory(UtilOpAccessFactory factory);
UtilOpAccessFactory GetUtilOpAccessFactory();

class UtilDlogModel {
 public:
  explicit UtilDlogModel(UtilOpAccess& access) : access_(access) {}

  // Algorithm of the layout: Move Part replaced by the first other registered action, the
  // type's candidates collected over its data, the Move Toolgroup values kept consistent.
  void Layout();
  const UtilLayout& Shown() const { return layout_; }
  const UtilToolgroupItems& Toolgroup() const { return toolgroup_; }
  int32_t Action() const { return access_.Action(); }
  int32_t Device() const { return access_.Device(); }

  // Item hits.
  bool ChooseAction(int32_t action);
  bool ChooseDeviceCode(int32_t code);
  bool ToggleState(int32_t state);
  bool SetInt(std::string_view name, int32_t v);  // switches, radio pairs, Move Toolgroup ints
  bool EditRow(int32_t row, double v);             // a parameter row's value
  bool EditToolgroupValue(bool z, double v);       // items 71 ("XValue") and 76 ("ZValue")
  // Picks: a point in the current coordinate system, a line's two ends.
  bool PickPoint(int32_t row, double first, double second);
  bool PickToolgroupPoint(double first, double second);
  bool PickLine(int32_t row, double x0, double y0, double x1, double y1);

  // Dependent enabling of a row and of the "Forward" pair.
  bool RowEnabled(int32_t row) const;
  bool ForwardEnabled() const;
  // A row's value as shown (5 decimals in an inch part, 3 in a metric one).
  std::string RowText(int32_t row, bool inch) const;

 private:
  int32_t State(std::string_view name) const;
  UtilOpAccess& access_;
  UtilLayout layout_;
  UtilToolgroupItems toolgroup_;
};
