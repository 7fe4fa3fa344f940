#pragma once
// The program-iterator handles of plug-ins: the cell that holds the iterator, what the interface
// keeps beside each iterator it made or reset (the plug-in's own functions and its serial
// number), and the reading of the versioned reset record into the iterator's settings.
#include <cstdint>
#include <vector>

#include "machine/progitr/prog_itr.h"
#include "plugins/api/qv_plugin.h"

namespace qvprogitr {

// The iterator behind a handle (a cell holding the iterator's pointer); null for none.
inline ProgItr* ItrOf(void* handle) { return handle ? *static_cast<ProgItr**>(handle) : nullptr; }

// The options a reset record gives, read field by field as far as its version goes; every
// field the version lacks takes its default. False for a version outside 1 to 22.
bool ReadResetRecord(const ProgItrResetOptions& in, ProgItrResetOptions& out);

// The settings a reset hands to the iterator: the record's flags and limits, the flow list and
// the choice of maker and run kind. The plug-in's functions are reached through trampolines that
// find the handle again; flows must outlive the reset.
ProgItrSettings SettingsFromRecord(const ProgItrResetOptions& rec, const std::vector<int32_t>* flows);

// A number given to each iterator the interface makes, copies or first resets, never reused: the
// caches shared by all iterators are tagged with it, so that a new iterator at the freed address
// of a deleted one never reads the old one's lists. 0 for an iterator the interface never saw.
uint64_t ItrSerial(const ProgItr* itr);
// Raised by every reset through the interface.
uint64_t ItrResetCount(const ProgItr* itr);

}  // namespace qvprogitr
