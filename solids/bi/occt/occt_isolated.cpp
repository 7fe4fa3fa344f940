// OpenCASCADE converts a signal into a C++ exception only inside OCC_CATCH_SIGNALS, which needs
// this before its header.
#define OCC_CONVERT_SIGNALS 1
#include "solids/bi/occt/occt_isolated.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <sstream>

#include <BRep_Tool.hxx>
#include <BinTools.hxx>
#include <OSD.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "solids/bi/bi_errors.h"

// A fuzzer run under the sanitizers files the input of any process that dies as a crash: the
// child's death is this reader's answer, not a fault of the program.
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

namespace bi::occt {
namespace {

// The child's answer: "KVIS", error (4), why (4 + n), count (4), per shape name (4 + n) and
// binary shape (4 + n), then "DONE", so that a child that died halfway is told apart.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}
void PutText(std::string& out, const std::string& s) {
  PutU32(out, uint32_t(s.size()));
  out += s;
}

struct Cursor {
  const std::string& s;
  size_t at = 0;
  bool ok = true;
  uint32_t u32() {
    if (s.size() - at < 4) return ok = false, 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    at += 4;
    return v;
  }
  std::string text() {
    const uint32_t n = u32();
    if (!ok || s.size() - at < n) return ok = false, std::string();
    std::string t = s.substr(at, n);
    at += n;
    return t;
  }
};

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

[[noreturn]] void ChildRun(int fd, const IsolatedRead& read) {
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(nullptr);
  // A process group of its own: whatever the child's runtime signals to "its group" as it dies
  // stays with the child.
  ::setpgid(0, 0);
  // The child dies of its own accord (an abort, a limit): no handler of the parent's runs.
  for (int sig : {SIGABRT, SIGINT, SIGTERM, SIGALRM, SIGXFSZ, SIGUSR1, SIGUSR2}) ::signal(sig, SIG_DFL);
  // Null dereferences and the like become OSD_SIGSEGV and its kin inside OCC_CATCH_SIGNALS.
  OSD::SetSignal(Standard_False);
  std::vector<TopoDS_Shape> shapes;
  std::vector<std::string> names;
  std::string why;
  int error = 0;
  try {
    OCC_CATCH_SIGNALS
    error = read(shapes, names, why);
  } catch (const Standard_Failure& f) {
    error = kBiErrModellerFailure;
    why = std::string("OpenCASCADE's reader failed on it (") + f.DynamicType()->Name() + ": " +
          f.GetMessageString() + ")";
  } catch (const std::bad_alloc&) {
    error = kBiErrModellerFailure;
    why = "OpenCASCADE's reader ran out of memory on it";
  } catch (const std::exception& x) {
    error = kBiErrModellerFailure;
    why = std::string("OpenCASCADE's reader failed on it (") + x.what() + ")";
  }
  std::string out = "KVIS";
  PutU32(out, uint32_t(error));
  PutText(out, why);
  std::vector<std::string> blobs;
  if (error == 0) {
    try {
      OCC_CATCH_SIGNALS
      for (const TopoDS_Shape& s : shapes) {
        std::ostringstream os(std::ios::binary);
        // A face without a surface is a facet face: its triangles are all it has.
        bool facets = false;
        for (TopExp_Explorer x(s, TopAbs_FACE); x.More() && !facets; x.Next()) {
          TopLoc_Location l;
          facets = BRep_Tool::Surface(TopoDS::Face(x.Current()), l).IsNull();
        }
        BinTools::Write(s, os, facets ? Standard_True : Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
        if (!os) throw Standard_Failure("the shape could not be written");
        blobs.push_back(os.str());
      }
    } catch (...) {
      // Nothing is handed back: the parent sees a frame without its end and refuses.
      ::_exit(3);
    }
  }
  PutU32(out, uint32_t(blobs.size()));
  for (size_t i = 0; i < blobs.size(); ++i) {
    PutText(out, i < names.size() ? names[i] : std::string());
    PutText(out, blobs[i]);
  }
  out += "DONE";
  // _exit: neither the parent's exit handlers nor a leak check run in the child.
  ::_exit(WriteAll(fd, out) ? 0 : 4);
}

// The resident bytes of process `pid` (0 for self), 0 when they cannot be read.
size_t ResidentBytes(pid_t pid) {
  const std::string path = pid ? "/proc/" + std::to_string(pid) + "/statm" : std::string("/proc/self/statm");
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  const int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return got == 2 ? size_t(resident) * size_t(::sysconf(_SC_PAGESIZE)) : 0;
}

// Waits for the child to end without reaping it, so that its process group cannot have been
// taken by another process when it is stopped; false when `deadline` passes first.
bool AwaitEnd(pid_t pid, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    siginfo_t info{};
    const int r = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r < 0 && errno == EINTR) continue;
    // Reaped unseen (SIGCHLD ignored) or ended.
    if (r < 0 || info.si_pid == pid) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::usleep(2000);
  }
}

}  // namespace

int RunIsolated(const IsolatedRead& read, std::vector<TopoDS_Shape>& shapes, std::vector<std::string>& names,
                std::string& why, const IsolatedLimits& limits) {
  shapes.clear();
  names.clear();
  why.clear();
  int fds[2];
  if (::pipe(fds) != 0) {
    why = std::string("no pipe for the modeller's reader: ") + std::strerror(errno);
    return kBiErrModellerFailure;
  }
  // The child starts sharing what the program holds: its own growth is what the limit bounds.
  const size_t base = ResidentBytes(0);
  const pid_t pid = ::fork();
  if (pid < 0) {
    why = std::string("no process for the modeller's reader: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return kBiErrModellerFailure;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ChildRun(fds[1], read);
  }
  // Both sides set the group, so that it is the child's before either goes on.
  ::setpgid(pid, pid);
  ::close(fds[1]);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limits.seconds);
  const size_t ceiling = base + limits.bytes;
  std::string stopped;
  std::string got;
  char buf[65536];
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      stopped = "the modeller's reader took longer than " + std::to_string(limits.seconds) + " s and was stopped";
      break;
    }
    if (limits.bytes && ResidentBytes(pid) > ceiling) {
      stopped = "the modeller's reader needed more than " + std::to_string(limits.bytes >> 20) +
                " MB of memory and was stopped";
      break;
    }
    // Short waits: memory a crafted count asks for grows fast.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{fds[0], POLLIN, 0};
    const int r = ::poll(&p, 1, int(left < 10 ? left + 1 : 10));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (r == 0) continue;
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got.append(buf, size_t(n));
  }
  ::close(fds[0]);
  // A child that closed its end but lingers is held to the same deadline.
  if (stopped.empty() && !AwaitEnd(pid, deadline))
    stopped = "the modeller's reader took longer than " + std::to_string(limits.seconds) + " s and was stopped";
  // Whatever the child started goes with it; the child is not reaped yet, so its group is its own.
  ::kill(-pid, SIGKILL);
  if (!stopped.empty()) ::kill(pid, SIGKILL);
  int status = 0;
  pid_t w;
  do w = ::waitpid(pid, &status, 0);
  while (w < 0 && errno == EINTR);
  if (!stopped.empty()) {
    why = stopped;
    return kBiErrModellerFailure;
  }
  // With SIGCHLD ignored the child is reaped unseen: its frame alone then tells.
  if (w == pid && WIFSIGNALED(status)) {
    why = "the modeller's reader crashed on it (signal " + std::to_string(WTERMSIG(status)) + ")";
    return kBiErrModellerFailure;
  }
  Cursor c{got};
  const bool framed = got.size() >= 8 && got.compare(0, 4, "KVIS") == 0 &&
                      got.compare(got.size() - 4, 4, "DONE") == 0;
  if (!framed || (w == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))) {
    why = "the modeller's reader stopped before it had finished";
    return kBiErrModellerFailure;
  }
  c.at = 4;
  const int error = int(c.u32());
  why = c.text();
  const uint32_t count = c.u32();
  if (!c.ok) {
    why = "the modeller's reader answered in pieces";
    return kBiErrModellerFailure;
  }
  if (error != 0) return error;
  // The child wrote these shapes itself, from shapes OpenCASCADE built.
  try {
    OCC_CATCH_SIGNALS
    for (uint32_t i = 0; i < count && c.ok; ++i) {
      std::string name = c.text();
      const std::string blob = c.text();
      if (!c.ok) break;
      std::istringstream is(blob, std::ios::binary);
      TopoDS_Shape s;
      BinTools::Read(s, is);
      if (s.IsNull()) throw Standard_Failure("a shape handed back is empty");
      shapes.push_back(s);
      names.push_back(std::move(name));
    }
  } catch (const Standard_Failure& f) {
    shapes.clear();
    names.clear();
    why = std::string("the shapes of the modeller's reader could not be taken over (") + f.GetMessageString() + ")";
    return kBiErrModellerFailure;
  }
  if (!c.ok || c.at != got.size() - 4) {
    shapes.clear();
    names.clear();
    why = "the modeller's reader answered in pieces";
    return kBiErrModellerFailure;
  }
  return 0;
}

namespace {

// A section header "<name> <count>\n" at `at`; false when the bytes there are not one.
bool SectionAt(const uint8_t* d, size_t len, size_t at, const char* name, size_t& count, size_t& end) {
  const size_t n = std::strlen(name);
  if (len - at < n + 3 || std::memcmp(d + at, name, n) != 0 || d[at + n] != ' ') return false;
  size_t i = at + n + 1, digits = 0;
  count = 0;
  while (i < len && d[i] >= '0' && d[i] <= '9' && digits < 10) count = count * 10 + size_t(d[i] - '0'), ++i, ++digits;
  if (digits == 0 || i >= len || d[i] != '\n') return false;
  end = i + 1;
  return true;
}

// The first header of `name` at or after `from`.
bool FindSection(const uint8_t* d, size_t len, size_t from, const char* name, size_t& at, size_t& count,
                 size_t& end) {
  for (size_t i = from; i < len; ++i)
    if (d[i] == uint8_t(name[0]) && SectionAt(d, len, i, name, count, end)) return at = i, true;
  return false;
}

// Little-endian fields of OpenCASCADE's binary records.
uint32_t U32At(const uint8_t* d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
uint32_t U16At(const uint8_t* d, size_t at) { return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8; }

// The records of the 3-D curve table, [at, end), walked as far as their kinds are known here:
// a B-spline's pole and knot counts are what the reader allocates before it reads a pole, so
// each must fit the bytes left in the table. A kind not known ends the walk, not the read.
bool WalkCurves(const uint8_t* d, size_t at, size_t end, size_t count, std::string& why) {
  for (size_t k = 1; k <= count && at < end; ++k) {
    const size_t left = end - at;
    uint64_t need = 0;
    switch (d[at]) {
      case 1: need = 1 + 6 * 8; break;       // line: point, direction
      case 2: need = 1 + 12 * 8 + 8; break;  // circle: placement, radius
      case 6:                                // Bezier: rational, degree (2 bytes), poles
        if (left < 4 || d[at + 1] != 0) return true;
        need = 4 + uint64_t(U16At(d, at + 2) + 1) * 24;
        break;
      case 7: {  // B-spline: rational, periodic, degree (2 bytes), poles, knots, then their data
        if (left < 13) break;
        const uint64_t poles = U32At(d, at + 5), knots = U32At(d, at + 9);
        need = 13 + poles * (d[at + 1] ? 32 : 24) + knots * 12;
        if (need > left)
          return why = "the shape block's curve " + std::to_string(k) + " counts " + std::to_string(poles) +
                       " poles and " + std::to_string(knots) + " knots in " + std::to_string(left) + " bytes",
                 false;
        break;
      }
      default: return true;
    }
    if (need == 0 || need > left)
      return why = "the shape block's curve " + std::to_string(k) + " runs past the end of its table", false;
    at += size_t(need);
  }
  return true;
}

// The triangulations, [at, end): node and triangle counts (what the reader allocates first)
// against the bytes left. A triangulation with normals ends the walk.
bool WalkTriangulations(const uint8_t* d, size_t at, size_t end, size_t count, std::string& why) {
  for (size_t k = 1; k <= count && at < end; ++k) {
    const size_t left = end - at;
    if (left < 18) return why = "the shape block's triangulation " + std::to_string(k) + " runs past the end of its table", false;
    const uint64_t nodes = U32At(d, at), triangles = U32At(d, at + 4);
    // Nodes, their parameters when given, triangles; the deflection and two flags before them.
    const uint64_t need = 18 + nodes * (d[at + 8] ? 40 : 24) + triangles * 12;
    if (need > left)
      return why = "the shape block's triangulation " + std::to_string(k) + " counts " + std::to_string(nodes) +
                   " nodes and " + std::to_string(triangles) + " triangles in " + std::to_string(left) + " bytes",
             false;
    if (d[at + 9] != 0) return true;
    at += size_t(need);
  }
  return true;
}

}  // namespace

bool BoundShapeBlock(const uint8_t* d, size_t len, std::string& why) {
  static const char* const kVersions[] = {"Open CASCADE Topology V1 (c)", "Open CASCADE Topology V2 (c)",
                                          "Open CASCADE Topology V3 (c)",
                                          "Open CASCADE Topology V4, (c) Open Cascade"};
  if (!d || len == 0) return why = "the shape block is empty", false;
  size_t at = 0;
  while (at < len && (d[at] == '\n' || d[at] == '\r')) ++at;
  size_t eol = at;
  while (eol < len && eol - at < 100 && d[eol] != '\n') ++eol;
  if (eol >= len || d[eol] != '\n') return why = "the shape block has no version line", false;
  size_t vlen = eol - at;
  if (vlen && d[at + vlen - 1] == '\r') --vlen;
  bool known = false;
  for (const char* v : kVersions) known = known || (std::strlen(v) == vlen && !std::memcmp(d + at, v, vlen));
  if (!known) return why = "the shape block is not of a known version", false;
  const bool current = vlen == std::strlen(kVersions[3]) && !std::memcmp(d + at, kVersions[3], vlen);
  // The reader takes the sections in this order; each record takes at least one byte, so a
  // count beyond its section's bytes is damage, whatever the records are.
  static const char* const kSections[] = {"Locations", "Curve2ds", "Curves", "Polygon3D", "PolygonOnTriangulations",
                                          "Surfaces",  "Triangulations", "TShapes"};
  size_t pos = eol + 1, prevEnd = 0, prevCount = 0;
  const char* prevName = nullptr;
  for (const char* name : kSections) {
    size_t sat = 0, count = 0, end = 0;
    // Locations follow the version line at once; every later header follows its section's records.
    const bool found = prevName ? FindSection(d, len, pos, name, sat, count, end)
                                : SectionAt(d, len, pos, name, count, end) && (sat = pos, true);
    if (!found) return why = std::string("the shape block has no ") + name + " table where it belongs", false;
    if (prevName && prevCount > sat - prevEnd)
      return why = std::string("the shape block's ") + prevName + " table counts " + std::to_string(prevCount) +
                   " records in " + std::to_string(sat - prevEnd) + " bytes",
             false;
    // The records' own counts, in the layout of the current version.
    if (prevName && current && !std::strcmp(prevName, "Curves") && !WalkCurves(d, prevEnd, sat, prevCount, why))
      return false;
    if (prevName && current && !std::strcmp(prevName, "Triangulations") &&
        !WalkTriangulations(d, prevEnd, sat, prevCount, why))
      return false;
    prevName = name, prevEnd = end, prevCount = count, pos = end;
  }
  // The shapes' records, then the root shape's reference.
  if (prevCount == 0) return why = "the shape block holds no shapes", false;
  if (prevCount > len - prevEnd) return why = "the shape block's TShapes table counts more records than it has bytes", false;
  return true;
}

}  // namespace bi::occt
