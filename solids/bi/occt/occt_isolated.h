// Readers of outside data run where a crash of OpenCASCADE cannot reach the program: a child
// process under OpenCASCADE's signal and exception guards, which hands back the shapes it made
// as OpenCASCADE's own binary shapes. A file that makes the reader fail, dereference null or
// run out of memory is refused with its reason; the open part lives on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

namespace bi::occt {

// The work done in the child: fills shapes (and a name for each) and answers 0, else an error
// number of the body interface with `why` in words.
using IsolatedRead =
    std::function<int(std::vector<TopoDS_Shape>& shapes, std::vector<std::string>& names, std::string& why)>;

// What the child may take: a reader that loops or waits, or that a crafted count sends after
// gigabytes, is stopped when it passes either, with its process group.
struct IsolatedLimits {
  int seconds = 120;
  // Resident memory the child may add to what it shares with the program at the fork.
  size_t bytes = size_t(1) << 30;
};

// Runs `read` in a child process and gives back what it made; 0, else the error number (the
// child's own, or kBiErrModellerFailure when it died or was stopped) with `why` filled.
int RunIsolated(const IsolatedRead& read, std::vector<TopoDS_Shape>& shapes, std::vector<std::string>& names,
                std::string& why, const IsolatedLimits& limits = {});

// The checks a shape block passes before any of it reaches OpenCASCADE's reader: the version
// line of a binary shape, its tables in their order, and each table's count within the bytes
// of its table. False with `why` for a block that fails one.
bool BoundShapeBlock(const uint8_t* data, size_t len, std::string& why);

}  // namespace bi::occt
