// Opens arbitrary bytes as a resource file and reads everything in it: every resource of
// every type with loading on, its information and attributes, and the strings of 'STR#'
// lists. A file that opens is then written back and must read back the same.
#include "platform/memory.h"
#include "platform/resources.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Entry {
  ResType type;
  int16_t id;
  int16_t attrs;
  std::string name;
  std::string data;
};

const std::string& TempPath() {
  static const std::string path = [] {
    // A memory file system keeps the syncs of the write-back cheap.
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string t = std::string(dir) + "/kv_fuzz_resfile_XXXXXX";
    const int fd = mkstemp(t.data());
    if (fd < 0) std::abort();
    close(fd);
    std::atexit([] { unlink(TempPath().c_str()); });
    return t;
  }();
  return path;
}

bool WriteInput(const uint8_t* data, size_t size) {
  const int fd = open(TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  return done == size;
}

std::vector<Entry> ReadEverything() {
  std::vector<Entry> out;
  SetResLoad(true);
  const int16_t types = Count1Types();
  for (int16_t t = 1; t <= types; ++t) {
    ResType type = 0;
    Get1IndType(&type, t);
    const int16_t n = Count1Resources(type);
    for (int16_t i = 1; i <= n; ++i) {
      Handle h = Get1IndResource(type, i);
      if (!h) std::abort();  // every resource of an accepted file reads
      Entry e{};
      char name[256];
      int16_t id = 0;
      ResType rt = 0;
      getresinfo(h, &id, &rt, name);
      Str255 pname;
      GetResInfo(h, nullptr, nullptr, pname);
      // The C form ends at the first zero byte of the name.
      if (rt != type || std::strlen(name) > pname[0] || std::memcmp(name, pname + 1, std::strlen(name)) != 0)
        std::abort();
      e.type = rt;
      e.id = id;
      e.attrs = GetResAttrs(h);
      e.name.assign(reinterpret_cast<const char*>(pname + 1), pname[0]);
      if (GetMaxResourceSize(h) != GetHandleSize(h)) std::abort();
      e.data.assign(*h, size_t(GetHandleSize(h)));
      if (type == FourCC("STR#")) {
        char s[256];
        for (int16_t k = 0; k <= 4; ++k) get1indstring(s, id, k);
      }
      out.push_back(std::move(e));
    }
  }
  return out;
}

bool Same(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].type != b[i].type || a[i].id != b[i].id || a[i].attrs != b[i].attrs ||
        a[i].name != b[i].name || a[i].data != b[i].data)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) return 0;
  int16_t ref = openresfile(TempPath().c_str(), fsRdWrPerm);
  if (ref < 0) return 0;
  const std::vector<Entry> first = ReadEverything();
  // Write it back through an update of one changed resource, and read it again.
  if (!first.empty()) {
    Handle h = Get1IndResource(first.front().type, 1);
    if (!(GetResAttrs(h) & resProtected)) ChangedResource(h);
  }
  CloseResFile(ref);
  if (ResError() != noErr) std::abort();
  ref = openresfile(TempPath().c_str(), fsRdPerm);
  if (ref < 0) std::abort();
  if (!Same(first, ReadEverything())) std::abort();
  CloseResFile(ref);
  return 0;
}
