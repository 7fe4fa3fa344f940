#include "post/definition/post_lookups.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <string_view>

#include "post/definition/post_tables.h"
#include "post/engine/format_output.h"
#include "post/run/program_setup.h"

namespace Korvanex::PostEngine {

namespace {

bool Lists(const FlowAxisSetOutputInfo& m, const std::string& axisSet) {
  return std::find(m.flowAxisSets.begin(), m.flowAxisSets.end(), axisSet) != m.flowAxisSets.end();
}

std::string UpperCase(const std::string& text) {
  const std::locale loc;
  std::string s = text;
  // The locale's case table is looked up once for the whole text (a label is asked for at every
  // feed word), not once a character: the same table, the same letters.
  if (!s.empty()) std::use_facet<std::ctype<char>>(loc).toupper(s.data(), s.data() + s.size());
  return s;
}

std::string TrimWhite(const std::string& s) {
  auto white = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t b = 0, e = s.size();
  while (e > b && white(s[e - 1])) --e;
  while (b < e && white(s[b])) ++b;
  return s.substr(b, e - b);
}

// The blanks a plain key is trimmed of, and the characters it is made of.
bool KeyBlank(char c) { return c == ' ' || c == '\t'; }
bool KeyChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The key of a label made of capitals and digits between blanks (the feed word's " F", every
// axis letter): no case table maps those elsewhere, and a blank or tab is white in every locale.
// Empty when the label needs the full treatment.
std::string_view PlainKey(const std::string& label) {
  size_t b = 0, e = label.size();
  while (e > b && KeyBlank(label[e - 1])) --e;
  while (b < e && KeyBlank(label[b])) ++b;
  for (size_t i = b; i < e; ++i)
    if (!KeyChar(label[i])) return {};
  return std::string_view(label).substr(b, e - b);
}

const FormatPtr& ForUnits(const LabelFormat& entry, bool metric) {
  if (metric && entry.metric) return entry.metric;
  return entry.inch;
}

}  // namespace

std::shared_ptr<FlowAxisSetOutputInfo> FindOutputMode(const std::string& mode, int32_t flow,
                                                      const std::string& axisSet) {
  const auto& def = PostFormPtr();
  if (!def) return nullptr;
  for (const std::string& name : {mode, std::string("OnPart")}) {
    for (const FlowAxisSetOutputInfo& m : def->outputModes)
      if (m.modeName == name && Lists(m, axisSet) && m.flow == flow)
        return std::make_shared<FlowAxisSetOutputInfo>(m);
  }
  return nullptr;
}

bool HasOutputMode(const std::string& mode, const std::string& set, int32_t flow) {
  const auto& def = PostFormPtr();
  if (!def) return false;
  return std::any_of(def->outputModes.begin(), def->outputModes.end(), [&](const FlowAxisSetOutputInfo& m) {
    return m.modeName == mode && m.setName == set && m.flow == flow;
  });
}

std::shared_ptr<ModeCommandData> FindModeCommands(const std::string& mode) {
  const auto& def = PostFormPtr();
  if (!def) return nullptr;
  for (const ModeCommandData& m : def->modeMovementCommands)
    if (m.modeName == mode) return std::make_shared<ModeCommandData>(m);
  return nullptr;
}

int32_t GetRotaryAxisMode(const std::string& axis) {
  const auto& def = PostFormPtr();
  if (!def) return 0;
  for (const RotaryAxisOutputInfo& r : def->rotaryAxisModes)
    if (r.name == axis) return r.mode;
  return 0;
}

bool HasLabelFormat(const std::string& label) {
  const auto& def = PostFormPtr();
  return def && def->formats.count(UpperCase(label)) != 0;
}

FormatPtr GetLabelFormat(const std::string& label, bool metric) {
  const auto& def = PostFormPtr();
  if (!def) return GetDefaultLabelFormat(metric);
  // A plain label is looked up as it stands, without building the key text at every word, and a
  // one-letter one in the table by letter; one not found takes the full path, which finds the
  // same key missing and goes on by its letters.
  if (const std::string_view plain = PlainKey(label); !plain.empty()) {
    if (plain.size() == 1) {
      if (const LabelFormat* entry = def->formats.ByChar(plain[0])) return ForUnits(*entry, metric);
    } else {
      const auto it = plain.size() == label.size() ? def->formats.find(label) : def->formats.find(std::string(plain));
      if (it != def->formats.end()) return ForUnits(it->second, metric);
    }
  }
  const std::string key = TrimWhite(UpperCase(label));
  if (key.empty()) return GetDefaultLabelFormat(metric);
  const auto it = def->formats.find(key);
  if (it != def->formats.end()) return ForUnits(it->second, metric);
  for (char c : key) {
    if (!std::isalpha(static_cast<unsigned char>(c))) continue;
    const LabelFormat* entry = def->formats.ByChar(c);
    return entry ? ForUnits(*entry, metric) : GetDefaultLabelFormat(metric);
  }
  return GetDefaultLabelFormat(metric);
}

const Format* LabelFormatInPlace(const std::string& label, bool metric) {
  // A label that is one capital or digit between blanks is looked up by GetLabelFormat in the
  // table by character and nowhere else once found there: the same entry and the same choice of
  // its two formats, read where they stand.
  // The one character is found by a single scan (a feed word asks at every block): its first
  // non-blank must be a capital or digit and all after it blank, which is PlainKey's key of size 1.
  const char* const text = label.data();
  const size_t n = label.size();
  size_t b = 0;
  while (b < n && KeyBlank(text[b])) ++b;
  if (b == n) return nullptr;
  const char c = text[b];
  if (!KeyChar(c)) return nullptr;
  for (size_t i = b + 1; i < n; ++i)
    if (!KeyBlank(text[i])) return nullptr;
  const auto& def = PostFormPtr();
  if (!def) return nullptr;
  const LabelFormat* entry = def->formats.ByChar(c);
  if (!entry) return nullptr;
  return ForUnits(*entry, metric).get();
}

FormatPtr GetDefaultLabelFormat(bool metric) {
  const auto& def = PostFormPtr();
  if (!def) return Format::Empty();
  const LabelFormat& d = def->formInfo.defaultFormat;
  if (metric && d.metric) return d.metric;
  if (d.inch) return d.inch;
  return Format::Empty();
}

std::string GetWfoCode(const std::vector<WFORange>& ranges, int32_t index) {
  if (index < 0) return {};  // no offset lies before a range's start
  for (const WFORange& r : ranges) {
    if (!(index < r.endNumber - r.startNumber)) continue;
    if (r.code.letter.empty()) return {};
    std::string code = r.code.letter;
    if (r.code.useNumber) {
      const FormatPtr f = GetLabelFormat(r.code.letter, PostOutputIsMetric());
      code += FormatInt(r.startNumber + index, f ? *f : *Format::Empty()).str();
    }
    return code;
  }
  return {};
}

bool SetAxisOffset(const std::string& axis, double offset) {
  const auto& def = PostFormPtr();
  if (!def) return false;
  bool changed = false;
  for (FlowAxisSetOutputInfo& m : def->outputModes)
    for (AxisOutputInfo& a : m.axes)
      if (a.name == axis) {
        a.offset = offset;
        changed = true;
      }
  return changed;
}

}  // namespace Korvanex::PostEngine
