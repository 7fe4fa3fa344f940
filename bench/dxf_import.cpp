// DXF import at drawing size, against ezdxf (Debian's python3-ezdxf, run by /usr/bin/python3)
// reading the same files:
//   - plain drawings of 10^5 and 10^6 entities (chains of lines and arcs whose links meet, so the
//     end joiner has work): our whole import (read, joined, finished) against ezdxf.readfile;
//   - six nested levels of ten INSERTs (10^5 lines from a file of a few kB): our import against
//     ezdxf reading the file and exploding every INSERT down to its lines.
// Each line gives both times, their ratio (ours / ezdxf's) and the entities each side made.
// Usage: bench_dxf_import [work folder] [largest plain count, default 1000000]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/wireframe_part.h"
#include "document/undo/undo_manager.h"
#include "document/undo_registry.h"
#include "exchange/dxf/dxf_reader.h"
#include "geometry/entity_access.h"
#include "geometry/geo_services.h"
#include "geometry/plane_geom.h"
#include "geometry/workgroups.h"
#include "solids/exchange/import_filter.h"
#include "solids/exchange/import_sink.h"

namespace {

constexpr char kProgram[] = "bench_dxf_import";

void Put(std::string& s, int code, const std::string& value) {
  s += std::to_string(code);
  s += '\n';
  s += value;
  s += '\n';
}

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// Chains of ten links, a line or (one in four) a quarter arc, each starting where the last ended.
void WritePlain(const std::string& path, size_t count) {
  std::mt19937_64 rng(210);
  std::uniform_real_distribution<double> where(0, 1000), angle(0, 6.283185307179586), len(0.2, 1.0);
  std::string s;
  s.reserve(count * 90);
  Put(s, 0, "SECTION");
  Put(s, 2, "ENTITIES");
  size_t made = 0;
  while (made < count) {
    double x = where(rng), y = where(rng);
    for (int k = 0; k < 10 && made < count; ++k, ++made) {
      const double a = angle(rng), l = len(rng);
      if (k % 4 == 3) {
        // A quarter arc about a centre l to the left of the direction a, starting at (x, y).
        const double cx = x - l * std::sin(a), cy = y + l * std::cos(a);
        const double start = std::atan2(y - cy, x - cx) * 57.29577951308232;
        Put(s, 0, "ARC");
        Put(s, 8, "0");
        Put(s, 10, Num(cx));
        Put(s, 20, Num(cy));
        Put(s, 30, "0.0");
        Put(s, 40, Num(l));
        Put(s, 50, Num(start));
        Put(s, 51, Num(start + 90));
        // The next link starts at the arc's end as the reader works it out from what was written.
        const double end = std::stod(Num(start + 90)) / 57.29577951308232;
        x = std::stod(Num(std::stod(Num(cx)) + std::stod(Num(l)) * std::cos(end)));
        y = std::stod(Num(std::stod(Num(cy)) + std::stod(Num(l)) * std::sin(end)));
      } else {
        const double x2 = std::stod(Num(x + l * std::cos(a))), y2 = std::stod(Num(y + l * std::sin(a)));
        Put(s, 0, "LINE");
        Put(s, 8, "0");
        Put(s, 10, Num(x));
        Put(s, 20, Num(y));
        Put(s, 30, "0.0");
        Put(s, 11, Num(x2));
        Put(s, 21, Num(y2));
        Put(s, 31, "0.0");
        x = x2;
        y = y2;
      }
    }
  }
  Put(s, 0, "ENDSEC");
  Put(s, 0, "EOF");
  std::ofstream(path, std::ios::binary) << s;
}

// Block b0 is one line; block bN holds ten INSERTs of bN-1 side by side; the entities hold ten
// INSERTs of b4: 10^5 lines over six levels.
void WriteNested(const std::string& path) {
  std::string s;
  Put(s, 0, "SECTION");
  Put(s, 2, "BLOCKS");
  Put(s, 0, "BLOCK");
  Put(s, 2, "b0");
  Put(s, 10, "0.0");
  Put(s, 20, "0.0");
  Put(s, 0, "LINE");
  Put(s, 8, "0");
  Put(s, 10, "0.0");
  Put(s, 20, "0.0");
  Put(s, 11, "0.5");
  Put(s, 21, "0.0");
  Put(s, 0, "ENDBLK");
  double step = 1;
  for (int level = 1; level <= 4; ++level) {
    Put(s, 0, "BLOCK");
    Put(s, 2, "b" + std::to_string(level));
    Put(s, 10, "0.0");
    Put(s, 20, "0.0");
    for (int k = 0; k < 10; ++k) {
      Put(s, 0, "INSERT");
      Put(s, 8, "0");
      Put(s, 2, "b" + std::to_string(level - 1));
      // Odd levels go along x, even ones along y, so no two lines touch.
      Put(s, 10, Num(level % 2 ? k * step : 0));
      Put(s, 20, Num(level % 2 ? 0 : k * step));
    }
    Put(s, 0, "ENDBLK");
    if (level % 2 == 0) step *= 10;
  }
  Put(s, 0, "ENDSEC");
  Put(s, 0, "SECTION");
  Put(s, 2, "ENTITIES");
  for (int k = 0; k < 10; ++k) {
    Put(s, 0, "INSERT");
    Put(s, 8, "0");
    Put(s, 2, "b4");
    Put(s, 10, Num(k * step * 10));
    Put(s, 20, "0.0");
  }
  Put(s, 0, "ENDSEC");
  Put(s, 0, "EOF");
  std::ofstream(path, std::ios::binary) << s;
}

struct Ours {
  double seconds = 0;
  long lines = 0, arcs = 0;
  int32_t undoSteps = 0;
};

Ours ImportOurs(const std::string& path) {
  ImportFilter& f = ImportPlacementFilter();
  f = DefaultImportFilter();
  f.WriteErrorLog = 0;
  f.ImportSolids = 0;
  f.EndPointMode = 2;
  ClearImportPlacementLists();
  const int16_t before = GetWGListCount();
  const int32_t stepsBefore = UndoHistoryCount();
  Ours o;
  const auto t0 = bench::Clock::now();
  if (DxfImportFile(path.c_str(), "bench.dxf", nullptr, nullptr) != 1) bench::Fail(kProgram, "the import");
  o.seconds = bench::Seconds(t0, bench::Clock::now());
  o.undoSteps = UndoHistoryCount() - stepsBefore;
  const int16_t keep = GetCurWG();
  for (int16_t i = before + 1; i <= GetWGListCount(); ++i) {
    SetCurWG(GetWGListEntry(i));
    for (int32_t s = 1; s <= GetLineCount(false); ++s) {
      trLine l;
      if (GetLineRecord(s, false, l) && !IsDeletedStatus(l.status)) ++o.lines;
    }
    for (int32_t s = 1; s <= GetCircleCount(false); ++s) {
      trCircle c;
      if (GetCircleRecord(s, false, c) && !IsDeletedStatus(c.status)) ++o.arcs;
    }
  }
  SetCurWG(keep);
  return o;
}

struct Theirs {
  double seconds = -1;
  long entities = -1;
};

// ezdxf reads the file (and with explode, expands every INSERT to what it places).
Theirs ImportEzdxf(const std::string& folder, const std::string& path, bool explode) {
  const std::string script = folder + "/ezdxf_read.py";
  std::ofstream(script) << "import sys, ezdxf\n"
                           "doc = ezdxf.readfile(sys.argv[1])\n"
                           "msp = doc.modelspace()\n"
                           "def walk(e):\n"
                           "    if e.dxftype() == 'INSERT':\n"
                           "        for v in e.virtual_entities():\n"
                           "            yield from walk(v)\n"
                           "    else:\n"
                           "        yield e\n"
                           "n = 0\n"
                           "for e in msp:\n"
                           "    n += sum(1 for _ in walk(e)) if sys.argv[2] == '1' else 1\n"
                           "print(n)\n";
  Theirs t;
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' " + (explode ? "1" : "0");
  const auto t0 = bench::Clock::now();
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return t;
  char buf[64] = {};
  if (std::fgets(buf, sizeof buf, p)) t.entities = std::atol(buf);
  const int rc = pclose(p);
  if (rc == 0 && t.entities >= 0) t.seconds = bench::Seconds(t0, bench::Clock::now());
  return t;
}

void Report(const char* what, const Ours& o, const Theirs& t) {
  std::printf("%-34s ours %8.2f s (%ld lines, %ld arcs, %d undo steps)   ezdxf %8.2f s (%ld entities)   ratio %.2f\n",
              what, o.seconds, o.lines, o.arcs, int(o.undoSteps), t.seconds, t.entities,
              t.seconds > 0 ? o.seconds / t.seconds : -1.0);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool removeDir = false;
  const std::string folder = bench::WorkFolder(argc, argv, kProgram, &removeDir);
  const size_t largest = argc > 2 ? size_t(std::atol(argv[2])) : 1000000;
  SetPartUnits(false);
  bench::OpenWireframePart(folder, kProgram);
  // The undo steps the import records go into the part's undo history, as in the program.
  GeoServiceHooks hooks = GetGeoServiceHooks();
  hooks.pushUndoState = &PushUndoState;
  SetGeoServiceHooks(hooks);

  const std::string nested = folder + "/nested.dxf";
  WriteNested(nested);
  Report("nested INSERTs (10^5 lines)", ImportOurs(nested), ImportEzdxf(folder, nested, true));
  for (size_t count = 100000; count <= largest; count *= 10) {
    const std::string plain = folder + "/plain" + std::to_string(count) + ".dxf";
    WritePlain(plain, count);
    char what[64];
    std::snprintf(what, sizeof what, "plain drawing (%zu entities)", count);
    Report(what, ImportOurs(plain), ImportEzdxf(folder, plain, false));
    std::filesystem::remove(plain);
  }
  if (removeDir) std::filesystem::remove_all(folder);
  return 0;
}
