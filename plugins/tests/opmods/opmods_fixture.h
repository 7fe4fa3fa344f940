#pragma once
// Modifier types registered by the tests: each records the messages it gets, and answers as the
// test sets it up.
#include "plugins/api/qv_plugin.h"
#include "plugins/opmods/tpt_manager.h"

#include <cstdio>
#include <string>
#include <vector>

namespace opmodtest {

struct TypeState {
  std::string name;
  uint8_t allowProcess = 1;  // message 3's flag
  int32_t processResult = 0; // message 4's answer
  uint8_t usesSelection = 0; // message 15's flag
  int32_t allowDoit = 1;     // message 17's value
  // What each message saw: "name msg op", message 4 adds the processed count it read, the
  // configuration messages their bytes.
  std::vector<std::string>* log = nullptr;
  // Message 4's own work (the end-to-end type adds to the toolpath).
  void (*onProcess)(int16_t op, const OpModData* data) = nullptr;
};

inline std::string Hex(const void* p, int32_t n) {
  std::string s;
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (int32_t i = 0; b && i < n; ++i) s += (i ? " " : "") + std::to_string(b[i]);
  return s;
}

inline int32_t RecordingType(void* context, int32_t message, intptr_t argument, void* data) {
  TypeState& t = *static_cast<TypeState*>(context);
  std::string line = t.name + " " + std::to_string(message) + " " + std::to_string(argument);
  int32_t result = 0;
  switch (message) {
    case 0:
    case 1:
      std::snprintf(reinterpret_cast<char*>(argument), 1024, "%s text %d", t.name.c_str(), message);
      line = t.name + " " + std::to_string(message) + " size " + std::to_string(reinterpret_cast<intptr_t>(data));
      break;
    case 2:
      line = t.name + " 2 " + static_cast<OpModTypeEntry*>(reinterpret_cast<void*>(argument))->text1;
      break;
    case 3: *static_cast<uint8_t*>(data) = t.allowProcess; break;
    case 4: {
      int32_t count = -7;
      const int32_t r = qv_TPTGetNumProcessed(&count);
      const OpModData* d = static_cast<const OpModData*>(data);
      line += " [" + Hex(d->data, d->size) + "] done " + std::to_string(r);
      if (t.onProcess) t.onProcess(int16_t(argument), d);
      result = t.processResult;
      break;
    }
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14: {
      const OpModData* d = static_cast<const OpModData*>(data);
      line += std::string(" ") + (d->name ? d->name : "-") + " [" + Hex(d->data, d->size) + "]";
      break;
    }
    case 15: *static_cast<uint8_t*>(data) = t.usesSelection; break;
    case 17: *static_cast<int32_t*>(data) = t.allowDoit; break;
    default: break;
  }
  if (t.log) t.log->push_back(line);
  return result;
}

// The log without the selection questions (message 15) that runs and edits ask around records.
inline std::vector<std::string> Work(const std::vector<std::string>& log) {
  std::vector<std::string> out;
  for (const std::string& l : log)
    if (l.find(" 15 ") == std::string::npos) out.push_back(l);
  return out;
}

// An entry over the test's own storage (the manager copies what it keeps).
struct EntrySpec {
  std::string name;
  std::vector<uint8_t> config;
  int32_t identifier = -1;
  int32_t priority = -1;
  uint8_t enabled = 1;
  std::vector<uint8_t> selection;
};
class EntryList {
 public:
  explicit EntryList(std::vector<EntrySpec> specs) : specs_(std::move(specs)) {
    for (EntrySpec& s : specs_) {
      OpModEntry e{};
      e.priority = s.priority;
      e.identifier = s.identifier;
      e.name = s.name.data();
      e.enabled = s.enabled;
      e.configSize = int32_t(s.config.size());
      e.config = s.config.empty() ? nullptr : s.config.data();
      e.selectionSize = int32_t(s.selection.size());
      e.selection = s.selection.empty() ? nullptr : s.selection.data();
      entries_.push_back(e);
    }
    list_.count = int32_t(entries_.size());
    list_.entries = entries_.empty() ? nullptr : entries_.data();
  }
  const OpModAttrList* get() const { return &list_; }
  OpModEntry& operator[](size_t i) { return entries_[i]; }

 private:
  std::vector<EntrySpec> specs_;
  std::vector<OpModEntry> entries_;
  OpModAttrList list_{};
};

}  // namespace opmodtest
