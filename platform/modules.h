#pragma once
// Modules loaded at run time (shared objects), addressed by their entry-point names. A module is
// loaded by its full path only: a bare name would go through the library search path, which
// never holds the program's own folder and may hold a stranger's module of the same name.
// Entries are looked up on every call, as the callers ask for them. Why a load or a look-up
// failed (the loader's own text) goes to the debug log.
#include <string>

using ModuleRef = void*;

// Loads the module at the absolute path (resolving its symbols now, keeping them local); null
// when the path is not absolute or the module cannot be loaded.
ModuleRef LoadModule(const std::string& fullPath);
// The module of that file name in the folder ("PathProbe.so" in the program folder); null for a
// name that holds a "/" or a folder that is not absolute.
ModuleRef LoadModuleIn(const std::string& folder, const std::string& name);
// The entry of that name; null when the module has none (or no module is given).
void* FindModuleEntry(ModuleRef module, const char* name);
template <typename Fn>
Fn ModuleEntry(ModuleRef module, const char* name) {
  return reinterpret_cast<Fn>(FindModuleEntry(module, name));
}
// Frees the module; nothing for null.
void FreeModule(ModuleRef module);

// Where the loader's failure texts go (null: stderr when KV_LOG is "debug"). The program points
// it at its debug log.
void SetModuleDebugSink(void (*sink)(const char* text));
// The last failure text, for tests and callers that report it.
const std::string& LastModuleError();
