/*
 * Turns the utility dialog's item hits and picks into edits of the bound record, and keeps only a
 * derived layout of its own. Layout rebuilds layout_ and toolgroup_ from the record, and the row
 * methods index the layout_.params it left, so it must have run before a row is edited or read. A
 * change of type or of one of the three Move Toolgroup switches runs Layout again; other edits
 * leave the rows as they stand. The edits return false when the record lacks the value or refuses
 * it.
 */
#include "ui/dialogs/util_dlog.h"

namespace {

UtilOpAccessFactory gFactory = nullptr;

}  // namespace

void SetUtilOpAccessFactory(UtilOpAccessFactory factory) { gFactory = factory; }
UtilOpAccessFactory GetUtilOpAccessFactory() { return gFactory; }

// A value that is absent or can't be read counts as 0, so callers need no test of their own.
int32_t UtilDlogModel::State(std::string_view name) const {
  int32_t v = 0;
  return access_.GetInt(name, &v) ? v : 0;
}

void UtilDlogModel::Layout() {
  if (!access_.Valid()) return;
  const UtilTypeRegistered registered = [this](int32_t a, int32_t d) { return access_.Registered(a, d); };
  // Comes before the collection below, which reads action and device back from the record.
  if (access_.Action() == kUtilMovePart) {
    int32_t action = 0, device = 0;
    if (UtilReplacementForMovePart(registered, &action, &device)) access_.SetType(action, device);
  }
  const UtilHasName has = [this](std::string_view n) { return access_.Has(n); };
  layout_ = CollectUtilLayout(access_.Action(), access_.Device(), has, registered);
  toolgroup_ = UtilToolgroupItems{};
  if (layout_.moveToolgroup) {
    toolgroup_ = UtilToolgroupLayout(State("NewPos"), State("XNew"), State("ZNew"));
    // The tool tip is chosen only for a new position with both values; otherwise it is 0.
    if (toolgroup_.toolTipZero && access_.Has("ToolTip") && State("ToolTip") != 0) access_.SetInt("ToolTip", 0);
  }
}

bool UtilDlogModel::ChooseAction(int32_t action) {
  const UtilTypeRegistered registered = [this](int32_t a, int32_t d) { return access_.Registered(a, d); };
  // The lowest registered device is taken; with none the record keeps its old type.
  const int32_t device = UtilFirstDevice(registered, action);
  if (device < 0 || !access_.SetType(action, device)) return false;
  // A type that does not move the tool leaves its process without one.
  if (access_.IsProcess() && !access_.Has("MovesTool")) access_.ClearTool();
  // Runs after SetType because the new type's data may hold other names, which changes the rows.
  Layout();
  access_.RefreshTile();
  return true;
}

bool UtilDlogModel::ChooseDeviceCode(int32_t code) {
  const int32_t device = UtilDeviceOfCode(access_.Action(), code);
  if (device < 0 || !access_.Registered(access_.Action(), device)) return false;
  if (!access_.SetType(access_.Action(), device)) return false;
  Layout();
  access_.RefreshTile();
  return true;
}

bool UtilDlogModel::ToggleState(int32_t state) {
  if (state < 0 || state >= kUtilStateCount) return false;
  const char* name = kUtilStateNames[state];
  if (!access_.Has(name)) return false;
  // A nonzero value becomes 0 and 0 becomes 1.
  return access_.SetInt(name, State(name) ? 0 : 1);
}

bool UtilDlogModel::SetInt(std::string_view name, int32_t v) {
  if (!access_.Has(name) || !access_.SetInt(name, v)) return false;
  // These three decide the toolgroup items. With all at 1 and "ToolTip" at 1, setting "ZNew" to 0
  // makes Layout store "ToolTip" as 0.
  if (name == "NewPos" || name == "XNew" || name == "ZNew") Layout();
  return true;
}

bool UtilDlogModel::EditRow(int32_t row, double v) {
  if (row < 0 || row >= int32_t(layout_.params.size())) return false;
  // The row is a position on screen; params translates it to the parameter number that names the
  // value.
  return access_.SetReal(kUtilParamNames[layout_.params[size_t(row)]], v);
}

bool UtilDlogModel::EditToolgroupValue(bool z, double v) {
  const char* name = z ? "ZValue" : "XValue";
  return access_.Has(name) && access_.SetReal(name, v);
}

bool UtilDlogModel::PickPoint(int32_t row, double first, double second) {
  // Move Toolgroup has values outside the rows, so the row number is ignored here.
  if (access_.Action() == kUtilMoveToolgroup) return PickToolgroupPoint(first, second);
  if (row < 0 || row >= int32_t(layout_.params.size())) return false;
  double v = 0;
  if (!UtilPickedPointValue(layout_.params[size_t(row)], first, second, &v)) return false;
  return EditRow(row, v);
}

bool UtilDlogModel::PickToolgroupPoint(double first, double second) {
  // The second coordinate goes to X and the first to Z. Both edits run before the results are
  // joined, so a success in X doesn't skip Z.
  const bool x = EditToolgroupValue(false, second);
  const bool z = EditToolgroupValue(true, first);
  return x || z;
}

bool UtilDlogModel::PickLine(int32_t row, double x0, double y0, double x1, double y1) {
  if (row < 0 || row >= int32_t(layout_.params.size())) return false;
  if (layout_.params[size_t(row)] != UtilParamIndex("Orientation")) return false;
  return EditRow(row, UtilLineAngle(x0, y0, x1, y1));
}

bool UtilDlogModel::RowEnabled(int32_t row) const {
  if (row < 0 || row >= int32_t(layout_.params.size())) return false;
  return UtilParamRowEnabled(
      layout_.params[size_t(row)], [this](std::string_view n) { return State(n); },
      [this](std::string_view n) { return access_.Has(n); });
}

bool UtilDlogModel::ForwardEnabled() const {
  return UtilForwardEnabled([this](std::string_view n) { return State(n); },
                            [this](std::string_view n) { return access_.Has(n); });
}

std::string UtilDlogModel::RowText(int32_t row, bool inch) const {
  if (row < 0 || row >= int32_t(layout_.params.size())) return {};
  double v = 0;
  // v stays 0 when nothing is read, and the row then shows zero.
  access_.GetReal(kUtilParamNames[layout_.params[size_t(row)]], &v);
  return UtilFormatValue(v, inch);
}
