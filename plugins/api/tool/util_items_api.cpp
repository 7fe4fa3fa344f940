// The utility items of an operation (feed, spindle, offset, text and the other items placed along
// its toolpath) for plug-ins. Every function answers -10 while the utility markers dialog is
// open (the markers dialog module says so), before anything else: the dialog edits the same set and must not lose an item under it.
#include <cstring>

#include "document/operations.h"
#include "plugins/api/api_op_functions.h"
#include "plugins/api/api_op_support.h"
#include "plugins/api/qv_plugin.h"
#include "tools/utility/utool.h"

namespace {

constexpr int32_t kTextSize = 256;

// Null for a number outside 0 to kMaxUToolOp. The range is tested before the narrowing to 16 bits:
// narrowed first, 65537 would become 1 and pass for operation 1.
UtilToolSet* SetOf(int32_t op) {
  if (op < 0 || op > kMaxUToolOp) return nullptr;
  return GetToolSetByIndex(int16_t(op));
}

// The filter that separates the plain calls from the Ex calls: the plain count and list see only
// feed-rate items whose mode is not 3, while the Ex calls see every item by its raw index.
bool Listed(const UTool* t) { return t && t->kind() == kUFeedRate && static_cast<const UFeedRate*>(t)->mode != 3; }

// Writes the values of `kind` into the item. An item holds the values of its own kind only, so
// values of another kind have nowhere to go and change nothing.
void WriteItem(UTool* t, int32_t kind, int32_t source, double value, int32_t intValue, const char* text) {
  // The static_casts below rely on this test, since the switch runs on the caller's kind.
  if (t->kind() != kind) return;
  switch (kind) {
    case kUFeedRate: {
      auto* f = static_cast<UFeedRate*>(t);
      // Only source 0 stores the value. With source 2 and value 50 the mode becomes 2 and the old
      // value stays; a source outside 0 to 3 changes neither. Source 3 also takes the item out of
      // the plain list.
      if (source == 0) {
        f->mode = 0;
        f->value = value;
      } else if (source >= 1 && source <= 3) {
        f->mode = source;
      }
      break;
    }
    case kUSpindleSpeed: {
      auto* s = static_cast<USpindleSpeed*>(t);
      s->speed = value;
      s->reverse = uint8_t(intValue);
      break;
    }
    case kUTlOffsetNum: static_cast<UTlOffsetNum*>(t)->number = intValue; break;
    // At most 255 characters are read, so a full 256-byte buffer without a NUL is not overrun. A
    // null text empties the item's text.
    case kUText: static_cast<UText*>(t)->text = text ? std::string(text, strnlen(text, kTextSize - 1)) : std::string(); break;
    case kUCRC: static_cast<UCRC*>(t)->mode = intValue; break;
    case kUDwell: {
      auto* d = static_cast<UDwell*>(t);
      d->value = value;
      d->flag = uint8_t(intValue);
      break;
    }
    case kUProgramStop: static_cast<UProgramStop*>(t)->flag = uint8_t(intValue); break;
    case kUTlSubPos: static_cast<UTlSubPos*>(t)->value = value; break;
    case kUAngleMin: static_cast<UAngleMin*>(t)->value = intValue; break;
    default: break;
  }
}

}  // namespace

extern "C" {

// Counts items of every kind. An existing but empty set is a success with count 0, where
// qv_GetNumUtilTool answers -1.
int32_t qv_GetNumUtilToolEx(int32_t op, int32_t* count) {
  if (UtilMarkerDialogOpen()) return -10;
  if (!count) return -1;
  const UtilToolSet* set = SetOf(op);
  *count = set ? set->CountTools() : 0;
  return set ? 0 : -1;
}

int32_t qv_GetUtilToolEx(int32_t op, int32_t* kind, int32_t* source, int32_t* element, double* param, double* value,
                         int32_t* intValue, char* text, int32_t item) {
  if (UtilMarkerDialogOpen()) return -10;
  // Tested before the pointers: a negative item answers 0 and writes nothing.
  if (item < 0) return 0;
  if (!kind || !source || !element || !param || !value || !intValue) return -1;
  // An operation out of range is passed as -1, so that narrowing cannot turn it into another
  // operation's number.
  const int32_t r = GetUtilToolInfo(item, int16_t(op >= 0 && op <= kMaxUToolOp ? op : -1), kind, source, element,
                                    param, value, intValue, text);
  if (r != 0) return r;
  return *kind >= kUFeedRate && *kind <= kUAngleMin ? 0 : -3;
}

int32_t qv_GetNumUtilTool(int32_t op, int32_t* count) {
  if (UtilMarkerDialogOpen()) return -10;
  if (!count) return -1;
  *count = 0;
  const UtilToolSet* set = SetOf(op);
  if (!set || set->CountTools() == 0) return -1;
  for (int32_t i = 0; i < set->CountTools(); ++i) *count += Listed(set->At(i)) ? 1 : 0;
  return 0;
}

// The item counts along the plain list and is turned into a raw index for the Ex call. Past the
// dialog test, every failure is reported as -1, whatever the inner code was.
int32_t qv_GetUtilTool(int32_t op, int32_t* source, int32_t* element, double* param, double* value, int32_t item) {
  if (UtilMarkerDialogOpen()) return -10;
  const int32_t raw = UtilToolListToRawIndex(op, item);
  if (raw < 0) return -1;
  int32_t kind = 0, intValue = 0;
  return qv_GetUtilToolEx(op, &kind, source, element, param, value, &intValue, nullptr, raw) == 0 ? 0 : -1;
}

int32_t qv_GetUtilToolList(int32_t op, int32_t* sources, int32_t* elements, double* params, double* values) {
  if (UtilMarkerDialogOpen()) return -10;
  const UtilToolSet* set = SetOf(op);
  if (!set || set->CountTools() == 0) return -1;
  int32_t n = 0;
  for (int32_t i = 0; i < set->CountTools(); ++i) {
    // Results are packed: for a text, a feed rate, a feed rate of mode 3 and a feed rate, raw
    // items 1 and 3 land in entries 0 and 1. The arrays therefore need qv_GetNumUtilTool entries.
    if (!Listed(set->At(i))) continue;
    int32_t kind = 0, source = 0, element = 0, intValue = 0;
    double param = 0, value = 0;
    GetUtilToolInfo(i, int16_t(op), &kind, &source, &element, &param, &value, &intValue, nullptr);
    if (sources) sources[n] = source;
    if (elements) elements[n] = element;
    if (params) params[n] = param;
    if (values) values[n] = value;
    ++n;
  }
  return 0;
}

// Entries are indexed by raw item, so each array needs room for the count from
// qv_GetNumUtilToolEx. Sources, values, intValues and texts may be null.
int32_t qv_GetUtilToolListEx(int32_t op, int32_t* kinds, int32_t* sources, int32_t* elements, double* params,
                             double* values, int32_t* intValues, char (*texts)[256]) {
  if (UtilMarkerDialogOpen()) return -10;
  if (!kinds || !elements || !params) return -1;
  const UtilToolSet* set = SetOf(op);
  if (!set) return -1;
  for (int32_t i = 0; i < set->CountTools(); ++i) {
    int32_t source = 0, intValue = 0;
    double value = 0;
    char* text = texts ? texts[i] : nullptr;
    // Cleared first, so an item for which no text gets written reads as an empty string.
    if (text) text[0] = 0;
    GetUtilToolInfo(i, int16_t(op), &kinds[i], &source, &elements[i], &params[i], &value, &intValue, text);
    if (sources) sources[i] = source;
    if (values) values[i] = value;
    if (intValues) intValues[i] = intValue;
  }
  return 0;
}

int32_t qv_SetUtilToolEx(int32_t op, int32_t item, int32_t kind, int32_t source, double value, int32_t intValue,
                         const char* text) {
  if (UtilMarkerDialogOpen()) return -10;
  UtilToolSet* set = SetOf(op);
  if (!set) return -1;
  if (item < 0 || item >= set->CountTools()) return -2;
  // A kind that differs from the item's own changes nothing, yet the notification still goes out
  // and the answer is 0.
  WriteItem(set->At(item), kind, source, value, intValue, text);
  NotifyUToolChange(0, int16_t(op));
  return 0;
}

int32_t qv_SetUtilTool(int32_t op, int32_t item, int32_t source, double value) {
  if (UtilMarkerDialogOpen()) return -10;
  const int32_t raw = UtilToolListToRawIndex(op, item);
  if (raw < 0) return -1;
  return qv_SetUtilToolEx(op, raw, kUFeedRate, source, value, 0, nullptr);
}

int32_t qv_SetUtilToolList(int32_t op, int32_t count, const int32_t* sources, const int32_t* elements,
                           const double* params, const double* values) {
  if (UtilMarkerDialogOpen()) return -10;
  // The arrays may be null when count is 0; such a call only removes the old list.
  if (count < 0 || (count > 0 && (!sources || !elements || !params || !values))) return -1;
  // An operation in range passes even when it has no set yet; only a number out of range is
  // refused.
  if (!SetOf(op) && (op < 0 || op > kMaxUToolOp)) return -1;
  qv_DeleteUtilToolList(op);
  for (int32_t i = 0; i < count; ++i) {
    int32_t at = -1;
    const int32_t r = qv_AddUtilToolEx(op, kUFeedRate, sources[i], elements[i], params[i], values[i], 0, nullptr, &at);
    // Stops at the first failure: if the third add fails, the first two items stay.
    if (r != 0) return r;
  }
  return 0;
}

int32_t qv_SetUtilToolListEx(int32_t op, int32_t count, const int32_t* kinds, const int32_t* sources,
                             const int32_t* elements, const double* params, const double* values,
                             const int32_t* intValues, const char (*texts)[256]) {
  if (UtilMarkerDialogOpen()) return -10;
  // Unlike qv_SetUtilToolList, a count of 0 is refused. All arguments are tested before the
  // delete, so a refused call leaves the existing items alone.
  if (count <= 0 || !kinds || !elements || !params || op < 0 || op > kMaxUToolOp) return -1;
  UTools::DeleteOpUTools(int16_t(op));
  for (int32_t i = 0; i < count; ++i) {
    int32_t at = -1;
    const int32_t r = qv_AddUtilToolEx(op, kinds[i], sources ? sources[i] : 0, elements[i], params[i],
                                       values ? values[i] : 0.0, intValues ? intValues[i] : 0,
                                       texts ? texts[i] : nullptr, &at);
    if (r != 0) return r;
  }
  return 0;
}

int32_t qv_UpdateUtilTools(int32_t op, int32_t reset) {
  if (UtilMarkerDialogOpen()) return -10;
  // Operation 0 is refused here, although the other calls accept it.
  if (op < 1 || op > kMaxUToolOp || GetOpStatus(int16_t(op)) == 0) return -1;
  // Deleting has to come before the update, which then starts without the old items.
  if (reset) UTools::DeleteOpUTools(int16_t(op));
  UpdateOpUTools(int16_t(op));
  return 0;
}

}  // extern "C"
