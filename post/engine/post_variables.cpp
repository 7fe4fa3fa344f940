/*
 * Holds the post program's named flags, numbers and number maps in one store and serves them to
 * the operators, the plug-in entry points and the debug getters. Access to flags and numbers by
 * name upper-cases the name first, while map names are used as given. The plug-in functions add
 * argument checks on top of those accessors. The axis and element getters at the end read stepper
 * states instead of the store.
 */
#include "post/engine/post_variables.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "post/flow/post_step_states.h"
#include "post/output/axis_val.h"
#include "post/output/axis_value_queries.h"
#include "post/output/post_interp_set.h"

bool PostNameLess::operator()(const std::string& a, const std::string& b) const {
  // std::string compares its chars through char_traits<char>, which is unsigned byte order.
  return a < b;
}

PostVariableStore& PostVariables() {
  // Built on the first call, so code that runs during static initialisation can use it too.
  static PostVariableStore store;
  return store;
}

// The whole store is replaced, so a pointer got earlier from FindNumberMap dangles after this
// call.
void ClearPostVariables() { PostVariables() = PostVariableStore{}; }

std::string PostVariableName(const std::string& name) {
  // Works on a copy: "feed2a" becomes "FEED2A", and bytes above 127 stay as they are, so accented
  // UTF-8 letters keep their case.
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

namespace {

// Using find rather than operator[] keeps a miss from creating an entry; the miss yields false or
// 0.0. A caller that must tell a stored 0 from a miss has to pass notFound.
template <typename Map>
typename Map::mapped_type Read(const Map& map, const char* name, uint8_t* notFound) {
  const auto it = name ? map.find(PostVariableName(name)) : map.end();
  const bool missing = it == map.end();
  if (notFound) *notFound = missing ? 1 : 0;
  return missing ? typename Map::mapped_type{} : it->second;
}

template <typename Map>
bool NameAt(const Map& map, int32_t index, std::string& name) {
  if (index < 0 || static_cast<size_t>(index) >= map.size()) return false;
  // Walks from the first entry, so the cost grows with index. Positions follow the sorted keys:
  // with A and C stored, index 1 is C until B is added.
  name = std::next(map.begin(), index)->first;
  return true;
}

// The caller's buffer holds 256 bytes: a longer name is cut to 255 characters.
template <typename Map>
void NameAt(const Map& map, int32_t index, char* buffer) {
  std::string name;
  if (!buffer || !NameAt(map, index, name)) return;
  const size_t n = std::min<size_t>(name.size(), 255);
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
}

}  // namespace

bool GetPostFlag(const char* name, uint8_t* notFound) { return Read(PostVariables().PostFlags, name, notFound); }
bool GetPostFlag(const std::string& name, uint8_t* notFound) { return GetPostFlag(name.c_str(), notFound); }
void SetPostFlag(const char* name, bool value) {
  if (name) PostVariables().PostFlags[PostVariableName(name)] = value;
}
void SetPostFlag(const std::string& name, bool value) { SetPostFlag(name.c_str(), value); }
int32_t CountPostFlags() { return static_cast<int32_t>(PostVariables().PostFlags.size()); }
void GetPostFlagName(int32_t index, char* buffer) { NameAt(PostVariables().PostFlags, index, buffer); }
bool GetPostFlagName(int32_t index, std::string& name) { return NameAt(PostVariables().PostFlags, index, name); }
void ClearPostFlags() { PostVariables().PostFlags.clear(); }

double GetPostNumber(const char* name, uint8_t* notFound) { return Read(PostVariables().PostNumbers, name, notFound); }
double GetPostNumber(const std::string& name, uint8_t* notFound) { return GetPostNumber(name.c_str(), notFound); }
void SetPostNumber(const char* name, double value) {
  if (name) PostVariables().PostNumbers[PostVariableName(name)] = value;
}
void SetPostNumber(const std::string& name, double value) { SetPostNumber(name.c_str(), value); }
int32_t CountPostNumbers() { return static_cast<int32_t>(PostVariables().PostNumbers.size()); }
void GetPostNumberName(int32_t index, char* buffer) { NameAt(PostVariables().PostNumbers, index, buffer); }
bool GetPostNumberName(int32_t index, std::string& name) { return NameAt(PostVariables().PostNumbers, index, name); }
void ClearPostNumbers() { PostVariables().PostNumbers.clear(); }

// Same table as the plug-in accessors, so PostVarGetD with the name "12" reads what an operator
// saved as numbered variable 12.
double GetGlobalVariable(const std::string& name, uint8_t* notFound) { return GetPostNumber(name, notFound); }
void SetGlobalVariable(const std::string& name, double value) { SetPostNumber(name, value); }
void SetPostSwitch(const std::string& name, bool value) { SetPostFlag(name, value); }

// The pointer stays good while other maps are added, since std::map does not move its nodes.
const PostNumberMap* FindNumberMap(const std::string& name) {
  const auto& maps = PostVariables().NumberMaps;
  const auto it = maps.find(name);
  return it == maps.end() ? nullptr : &it->second;
}

int32_t NumberMapSize(const std::string& name) {
  const PostNumberMap* m = FindNumberMap(name);
  return m ? static_cast<int32_t>(m->size()) : 0;
}

void ClearNumberMap(const std::string& name) { PostVariables().NumberMaps[name].clear(); }

void SetNumberMapValue(const std::string& name, double key, double value) {
  // Keys match only when the doubles are equal: 0.1 + 0.2 and 0.3 make two entries.
  PostVariables().NumberMaps[name][key] = value;
}

double GetNumberMapValue(const std::string& name, double key) {
  auto& maps = PostVariables().NumberMaps;
  const auto it = maps.find(name);
  if (it == maps.end()) return 0.0;
  // An absent key is inserted here, so a read can change NumberMapSize: a map holding keys 1 and 2
  // has size 3 after key 5 is read.
  return it->second[key];
}

bool TextMapExists(const std::string& name) { return PostVariables().TextMaps.count(name) != 0; }
int32_t TextMapSize(const std::string& name) {
  const auto& maps = PostVariables().TextMaps;
  const auto it = maps.find(name);
  return it == maps.end() ? 0 : static_cast<int32_t>(it->second.size());
}

void SetSplineOutput(bool on) { PostVariables().SplineOutput = on; }
bool GetSplineOutput() { return PostVariables().SplineOutput; }

namespace {
// The names are upper-cased in a 256-byte buffer: a longer one is no name of a post variable.
bool TooLong(const char* name) { return std::strlen(name) > kPostVarNameMax; }
}  // namespace

int32_t PostVarGetD(const char* name, double* value) {
  // The null tests come first because TooLong runs strlen on the name.
  if (!name || !value || TooLong(name)) return -2;
  uint8_t missing = 1;
  const double v = GetPostNumber(name, &missing);
  if (missing) return -1;
  *value = v;
  return 0;
}

int32_t PostVarGetB(const char* name, int32_t* value) {
  if (!name || !value || TooLong(name)) return -2;
  uint8_t missing = 1;
  const bool v = GetPostFlag(name, &missing);
  if (missing) return -1;
  *value = v ? 1 : 0;
  return 0;
}

// Here -1 reports a null name, while the getters answer -2 for that and keep -1 for a missing
// variable.
int32_t PostVarSetD(const char* name, double value) {
  if (!name) return -1;
  if (TooLong(name)) return -2;
  SetPostNumber(name, value);
  return 0;
}

int32_t PostVarSetB(const char* name, int32_t value) {
  if (!name) return -1;
  if (TooLong(name)) return -2;
  SetPostFlag(name, value == 1);
  return 0;
}

// Only the exact decimal text matches: 7 finds the flag "7", not "07".
bool GetDebugPostFlag(int32_t n) { return GetPostFlag(std::to_string(n)); }
double GetDebugPostNumber(int32_t n) { return GetPostNumber(std::to_string(n)); }

namespace {

constexpr int32_t kDebugSignedState = 21;
constexpr int32_t kElementState = 17;

bool LinearSlot(int32_t axis) { return axis >= 0 && axis <= 2; }

}  // namespace

double GetDebugSignedAxisValue(int32_t axis) {
  // The range test must precede the linearMirror lookup, which uses axis as its array index.
  if (!LinearSlot(axis)) return 0.0;
  const double v = LinearValueAtIfPresent(axis, kDebugSignedState).value;
  return AxisMirror().linearMirror[static_cast<size_t>(axis)] ? -v : v;
}

double GetDebugAxisValue(int32_t axis, bool variant) {
  if (!LinearSlot(axis)) return 0.0;
  return LinearValueAtIfPresent(axis, GetCurStepStateID(variant, true)).value;
}

int32_t GetDebugElementType() { return GetStepState(kElementState).feat.feature.type; }
