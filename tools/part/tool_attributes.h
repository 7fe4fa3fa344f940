#pragma once
// What a tool carries beside its tool object when it travels to a tool file, the tool clipboard
// or a process file: its custom holder record ('tlat', id = tool number, "Tool Attribute": the
// raw bytes of its "MK_CUSTOM_HOLDER" value) and its user attributes ('stab', id = tool number,
// "saved tool atts"). The file is a resource file by its reference number; the attributes are
// those of the part's attribute store (the tool's list by its attribute index).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "tools/part/saved_attribute_block.h"

namespace QVTools {
class QV_MarskTool;
}

// The part attribute that holds a tool's custom holder as an opaque block (type 4, binary).
inline constexpr const char* kCustomHolderAttName = "MK_CUSTOM_HOLDER";

// The resource type under which the stored path of tool k (0 to 1999: profile cells below
// 1000, lathe shapes and holder outlines from 1000) is copied into a tool file: its bytes from
// the least significant are 'A' + k / 1000 and the hundreds, tens and ones digits of k. The
// capital letter keeps the copies out of the path store's own codes ('a' upwards), which a tool
// file also carries as a copy of the part: "a012" would be the part's stored path of serial 12.
ResType PathTypeCode(int32_t k);

// 0; -1 when the part has no "MK_CUSTOM_HOLDER" definition, -2 when tool n has no attribute
// list, -3 when the list has no such attribute.
int32_t WriteHolderRecord(int16_t file, int32_t n);
// 0, also when the file has no 'tlat' id (the tool's attribute then stays as it was); -1 when
// the definition cannot be installed, -2 when no attribute list can be added, -3 when no
// attribute can be added.
int32_t ReadHolderRecord(int16_t file, int16_t id, int32_t n);

// 0; -2 when the tool's attribute list is empty (nothing written), -1 when the tool has no
// attribute list. Attributes of a type above 7 are not written.
int32_t WriteSavedAttributes(int16_t file, int32_t n);
// 0; -1 when the file has no 'stab' id or it is empty. A damaged block installs the records
// before the damage and logs the rest.
int32_t ReadSavedAttributes(int16_t file, int16_t id, int32_t n);

// Custom holder type 4 with lathe holder type 3 or mill holder type 1.
bool HasSolidCustomHolder(const QVTools::QV_MarskTool* tool);
// A lathe tool with holder type 3 or a mill tool with holder type 1, custom holder type 0.
bool HasPathCustomHolder(const QVTools::QV_MarskTool* tool);

// Every tool in use of the part's table: its holder record and saved attributes into the file
// (ids = tool numbers), in place of any the file holds. Tools without either write nothing of
// it, and the file keeps no record of a number without a tool.
void WriteToolAttributeRecords(int16_t file);
// The holder record and saved attributes of source tool `source` of the file onto part tool n.
void ReadToolAttributeRecords(int16_t file, int16_t source, int32_t n);
