#pragma once
// The post program's global values by name: flags and numbers (names upper-cased on every
// access, in the C locale: only a to z change), the named number maps of the map operators, and
// the run's spline-output switch. One store for the program, kept in one place so that the
// debug dumps can list every table by name; the program set-up of each run empties it. Names
// may be of any length: the buffer forms of the name-by-index readers copy at most 255
// characters and the terminating zero.
#include <cstdint>
#include <map>
#include <string>

// Byte-wise key order: unsigned comparison of the common prefix, then the shorter key first.
struct PostNameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// A named number map: keys compared as doubles, exactly.
using PostNumberMap = std::map<double, double>;

struct PostVariableStore {
  std::map<std::string, bool, PostNameLess> PostFlags;
  std::map<std::string, double, PostNameLess> PostNumbers;  // also the numbered variables
  std::map<std::string, PostNumberMap> NumberMaps;           // names compared case-sensitively
  std::map<std::string, std::map<double, std::string>> TextMaps;  // nothing adds to it
  bool SplineOutput = false;
};
PostVariableStore& PostVariables();
// The run's start: no flags, numbers or maps, and splines turned into lines.
void ClearPostVariables();

// The upper-case form every flag and number name is stored under.
std::string PostVariableName(const std::string& name);

// ---- Flags ----
// A null name reads as missing. notFound, when given, is set to 1 for a missing name, else 0.
bool GetPostFlag(const char* name, uint8_t* notFound = nullptr);
bool GetPostFlag(const std::string& name, uint8_t* notFound = nullptr);
// A null name does nothing; otherwise the flag is created or overwritten.
void SetPostFlag(const char* name, bool value);
void SetPostFlag(const std::string& name, bool value);
int32_t CountPostFlags();
// The name at a position of the key order into buffer (at least 256 bytes); an index outside 0
// to count - 1 leaves buffer as it was.
void GetPostFlagName(int32_t index, char* buffer);
// The same into a string; false (name unchanged) outside the range.
bool GetPostFlagName(int32_t index, std::string& name);
void ClearPostFlags();

// ---- Numbers ----
double GetPostNumber(const char* name, uint8_t* notFound = nullptr);
double GetPostNumber(const std::string& name, uint8_t* notFound = nullptr);
void SetPostNumber(const char* name, double value);
void SetPostNumber(const std::string& name, double value);
int32_t CountPostNumbers();
void GetPostNumberName(int32_t index, char* buffer);
bool GetPostNumberName(int32_t index, std::string& name);
void ClearPostNumbers();

// The names the built-ins and the operation flow use for the same two tables.
double GetGlobalVariable(const std::string& name, uint8_t* notFound = nullptr);
void SetGlobalVariable(const std::string& name, double value);
// The named switches of the post program (commands 353 and 354): the global flags.
void SetPostSwitch(const std::string& name, bool value);

// ---- Named number maps ----
// Null when the map does not exist.
const PostNumberMap* FindNumberMap(const std::string& name);
// 0 when the map does not exist.
int32_t NumberMapSize(const std::string& name);
// Empties the map, creating it empty when absent.
void ClearNumberMap(const std::string& name);
// Creates the map when absent; inserts or overwrites the entry.
void SetNumberMapValue(const std::string& name, double key, double value);
// 0 from a map that does not exist (which stays absent); a missing key of an existing map is
// inserted with 0.
double GetNumberMapValue(const std::string& name, double key);
// The text maps: always absent.
bool TextMapExists(const std::string& name);
int32_t TextMapSize(const std::string& name);

// ---- Spline output ----
void SetSplineOutput(bool on);
bool GetSplineOutput();

// ---- Bodies of the plug-in entry points ----
// Names of more than kPostVarNameMax characters are refused with -2 (nothing read or set).
inline constexpr size_t kPostVarNameMax = 255;
// 0 with the value when the variable exists; -2 for a null name or output, -1 for a missing
// variable; the output is left unchanged whenever the answer is not 0.
int32_t PostVarGetD(const char* name, double* value);
int32_t PostVarGetB(const char* name, int32_t* value);
// -1 for a null name, else 0. A flag set from an integer is true only for 1.
int32_t PostVarSetD(const char* name, double value);
int32_t PostVarSetB(const char* name, int32_t value);
// The debug getters: the flag or number whose name is the decimal text of n; false / 0 when absent.
bool GetDebugPostFlag(int32_t n);
double GetDebugPostNumber(int32_t n);

// ---- Debug values of the internal plug-in interface ----
// The value of linear slot 0, 1 or 2 at stepper state 21, negated when that axis is mirrored;
// 0 without such a slot.
double GetDebugSignedAxisValue(int32_t axis);
// The value of linear slot 0, 1 or 2 at the stepper state that belongs to the current one
// (variant: the second choice); 0 without such a slot.
double GetDebugAxisValue(int32_t axis, bool variant);
// The element type of the toolpath element of stepper state 17.
int32_t GetDebugElementType();
