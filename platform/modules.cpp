#include "platform/modules.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void (*gSink)(const char*) = nullptr;
std::string gLastError;

void Note(const std::string& text) {
  gLastError = text;
  if (gSink) {
    gSink(text.c_str());
    return;
  }
  static const bool debug = [] {
    const char* v = std::getenv("KV_LOG");
    return v && std::strcmp(v, "debug") == 0;
  }();
  if (debug) std::fprintf(stderr, "korvanex: %s\n", text.c_str());
}

void NoteDl(const char* what, const std::string& subject) {
  const char* why = dlerror();
  Note(std::string(what) + " " + subject + ": " + (why ? why : "unknown error"));
}

}  // namespace

ModuleRef LoadModule(const std::string& fullPath) {
  if (fullPath.empty() || fullPath[0] != '/') {
    Note("module path is not absolute: " + fullPath);
    return nullptr;
  }
  dlerror();
  void* h = dlopen(fullPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) NoteDl("cannot load module", fullPath);
  return h;
}

ModuleRef LoadModuleIn(const std::string& folder, const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) {
    Note("module name is not a file name: " + name);
    return nullptr;
  }
  if (folder.empty()) {
    Note("no folder for module " + name);
    return nullptr;
  }
  return LoadModule(folder.back() == '/' ? folder + name : folder + "/" + name);
}

void* FindModuleEntry(ModuleRef module, const char* name) {
  if (!module || !name) return nullptr;
  dlerror();
  void* entry = dlsym(module, name);
  if (!entry) NoteDl("module has no entry", name);
  return entry;
}

void FreeModule(ModuleRef module) {
  if (!module) return;
  if (dlclose(module) != 0) NoteDl("cannot free module", "");
}

void SetModuleDebugSink(void (*sink)(const char*)) { gSink = sink; }
const std::string& LastModuleError() { return gLastError; }
