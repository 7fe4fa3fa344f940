#pragma once
// The utility dialog's view of a lathe utility process or operation, through the utility
// binder: its type, the named values of its custom data, its tool and its tile.
#include <cstdint>
#include <memory>

#include "ui/dialogs/util_dlog.h"

// Null when the record does not bind (no utility data). A block shorter than its type's layout
// is lengthened with zeros first, so that every value the layout names can be stored.
std::unique_ptr<UtilOpAccess> MakeUtilOpAccess(int32_t record, bool isOperation);
