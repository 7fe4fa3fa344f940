#pragma once
// The vocabulary of the lathe utility types (an action and a device) and what the utility
// dialog (window 208) shows for each: the device choices, the parameter rows, the switch
// pop-ups, the state check boxes and the "Forward" pair, from the names the type's data holds.
// Also the standard data layouts registered at start-up, the picking into a row, the Move
// Toolgroup enabling and the text report of the registered types. No window code here: the
// dialog lays its items out from these answers.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Real parameters, by number (their row titles are texts 12 + number of list 170).
inline constexpr int32_t kUtilParamCount = 20;
extern const char* const kUtilParamNames[kUtilParamCount];
// Int states 0 or 1 (check boxes).
inline constexpr int32_t kUtilStateCount = 12;
extern const char* const kUtilStateNames[kUtilStateCount];
// Int switches (pop-up entries): 0-2 work pieces, 3 the machining mode.
inline constexpr int32_t kUtilSwitchCount = 4;
extern const char* const kUtilSwitchNames[kUtilSwitchCount];

inline constexpr int32_t kUtilActionCount = 18;
inline constexpr int32_t kUtilMovePart = 2;
inline constexpr int32_t kUtilMoveToolgroup = 11;
inline constexpr int32_t kUtilParamRows = 7;  // the dialog's parameter rows
inline constexpr int32_t kUtilTimeParam = 6;

// Parameter, state and switch numbers of a name; -1 when it is none of them.
int32_t UtilParamIndex(std::string_view name);
int32_t UtilStateIndex(std::string_view name);
int32_t UtilSwitchIndex(std::string_view name);

// Device choices: the option code of a radio button and the device it stands for. -1 when the
// action has no such code.
int32_t UtilDeviceOfCode(int32_t action, int32_t code);
// The codes an action offers, in button order (none for an action without device choices).
std::vector<int32_t> UtilOfferedCodes(int32_t action);

// Whether (action, device) is a registered utility type.
using UtilTypeRegistered = std::function<bool(int32_t action, int32_t device)>;
// Whether the type's data holds a value of this name.
using UtilHasName = std::function<bool(std::string_view name)>;

// The action pop-up's entries: the registered actions in menu order (Move Part is never one).
std::vector<int32_t> UtilActionMenu(const UtilTypeRegistered& registered);
// The first registered action other than Move Part and its first device; false when none.
bool UtilReplacementForMovePart(const UtilTypeRegistered& registered, int32_t* action, int32_t* device);
// The lowest registered device of an action, -1 when none.
int32_t UtilFirstDevice(const UtilTypeRegistered& registered, int32_t action);

// The candidates of a type as its layout row lists them, before the data is asked.
struct UtilLayoutRow {
  std::vector<int32_t> params;    // display order, "Time" not included
  std::vector<int32_t> switches;  // switch numbers
  std::vector<int32_t> states;
  bool forward = false;
};
UtilLayoutRow UtilCandidates(int32_t action, int32_t device);

struct UtilLayout {
  std::vector<int32_t> deviceCodes;  // the offered codes whose device is registered
  std::vector<int32_t> params;       // at most kUtilParamRows, display order
  std::vector<int32_t> notShown;     // parameters of the data past the last row
  std::vector<int32_t> switches;     // shown pop-ups
  std::vector<bool> switchEnabled;   // beside switches: the data has the name
  std::vector<int32_t> states;
  bool forward = false;
  bool userFlow = false;
  bool moveToolgroup = false;  // the data has "NewPos"
};
// The layout of (action, device) over the data's names. Parameters past the seventh row are
// listed in notShown (and logged) and keep their stored values.
UtilLayout CollectUtilLayout(int32_t action, int32_t device, const UtilHasName& has,
                             const UtilTypeRegistered& registered);

// The value names of a type's standard data layout: the row's parameters and "Time" (reals),
// its switches, states and "Forward", and the Move Toolgroup values (ints but "XValue" and
// "ZValue"); "MovesTool" for Move Toolgroup.
struct UtilStdField {
  std::string name;
  bool real = false;
};
std::vector<UtilStdField> UtilStdFields(int32_t action, int32_t device);
// The standard descriptor's name of a type name ("…StdUtilOp.MRK.<name>").
std::string UtilStdDescriptorName(std::string_view typeName);
// Registers one standard descriptor per utility type name whose action no registered
// descriptor serves yet (a loaded module's own layout stays). Reals are type 8 (8 bytes), ints
// type 4 (4 bytes), packed in order. Returns how many were registered.
int32_t RegisterStdUtilOpDescriptors();

// Dependent enabling: whether a parameter row or the "Forward" pair is enabled for the stored
// states (state(name) the stored 0/1; absent states read 0).
bool UtilParamRowEnabled(int32_t param, const std::function<int32_t(std::string_view)>& state,
                         const UtilHasName& has);
bool UtilForwardEnabled(const std::function<int32_t(std::string_view)>& state, const UtilHasName& has);

// Move Toolgroup items from "NewPos", "XNew" and "ZNew".
struct UtilToolgroupItems {
  bool newXZEnabled = false;  // radios 69/70 and 74/75
  bool xValueShown = false;   // item 71 (and 87)
  bool zValueShown = false;   // item 76
  bool csEnabled = false;     // "CSSpindleZX" radios
  bool toolTipEnabled = false;
  bool toolTipZero = true;  // "ToolTip" is stored as 0
};
UtilToolgroupItems UtilToolgroupLayout(int32_t newPos, int32_t xNew, int32_t zNew);

// What a pick puts into a parameter row: 1 the point's first coordinate, 2 its second, 0 none.
int32_t UtilPickCoordinate(int32_t param);
// The value a picked point gives a parameter row; false when the row takes none.
bool UtilPickedPointValue(int32_t param, double first, double second, double* out);
// A picked line's direction angle in degrees (-180, 180], for an "Orientation" row.
double UtilLineAngle(double x0, double y0, double x1, double y1);
// A row's value as the dialog shows it: 5 decimals in an inch part, 3 in a metric one.
std::string UtilFormatValue(double v, bool inch);
// The unit label text of a parameter row in list 170, 0 for none.
int16_t UtilUnitText(int32_t param, bool inch);

// Report names (empty when an action or device has none).
std::string_view UtilActionReportName(int32_t action);
std::string_view UtilDeviceReportName(int32_t action, int32_t device);
// The report's text: the model file name and an empty line, then each registered action but
// Move Part, the devices of actions 0, 1 and 7 indented by five blanks, then an empty line.
std::string UtilReportText(std::string_view modelName, const UtilTypeRegistered& registered);
// Writes "Report_<model>.xls" into folder when "QSXReport.opt" is there, through a temporary
// file and one rename. 0 written, 1 not asked for, -1 the file could not be written.
int32_t WriteUtilReport(const std::string& folder, std::string_view modelName,
                        const UtilTypeRegistered& registered);
