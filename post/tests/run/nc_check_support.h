#pragma once
// Reading posted NC programs in the tests: the words of a line, the program's arcs and canned
// cycles as our own reading sees them, and LinuxCNC's interpreter run on the file through
// scripts/rs274.sh with what its canonical output says.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/vecmat.h"

namespace nccheck {

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The words of an NC line: letter and value.
using Words = std::vector<std::pair<char, double>>;
inline Words WordsOf(const std::string& line) {
  Words out;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c < 'A' || c > 'Z') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < line.size() && (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == '.' ||
                                 line[end] == '-' || line[end] == '+'))
      ++end;
    out.emplace_back(c, std::atof(line.substr(i + 1, end - i - 1).c_str()));
    i = end;
  }
  return out;
}
inline bool HasCode(const Words& words, char letter, double value) {
  for (const auto& w : words)
    if (w.first == letter && std::fabs(w.second - value) < 1e-9) return true;
  return false;
}
inline bool HasLetter(const Words& words, char letter) {
  for (const auto& w : words)
    if (w.first == letter) return true;
  return false;
}

// Our own reading of a program in absolute XY with modal motion: every G2/G3 block must carry I
// or J and no K, with its ends at one distance from its centre within `arcTolerance`; the arc end
// points in order, and for every canned cycle (G81, G73, G83, G82) its code and the number of
// blocks with axis words before its G80.
struct ProgramReading {
  std::vector<std::pair<double, double>> arcEnds;
  std::vector<std::pair<int, int>> cycles;  // code, hole blocks
  // The X and Y of each hole block, cycle by cycle.
  std::vector<std::vector<std::pair<double, double>>> cycleHoles;
};
inline ProgramReading ReadProgram(const std::vector<std::string>& lines, double arcTolerance = 2e-4) {
  ProgramReading r;
  double x = 0, y = 0;
  int motion = -1;
  bool inCycle = false;
  for (const std::string& line : lines) {
    const Words words = WordsOf(line);
    for (int g : {0, 1, 2, 3})
      if (HasCode(words, 'G', g)) motion = g;
    for (int g : {81, 82, 73, 83})
      if (HasCode(words, 'G', g)) {
        inCycle = true;
        r.cycles.emplace_back(g, 0);
        r.cycleHoles.emplace_back();
        motion = g;
      }
    const bool cancel = HasCode(words, 'G', 80);
    if (cancel) {
      inCycle = false;
      motion = -1;
    }
    double nx = x, ny = y, i = 0, j = 0;
    bool moved = false;
    for (const auto& w : words) {
      if (w.first == 'X') nx = w.second, moved = true;
      if (w.first == 'Y') ny = w.second, moved = true;
      if (w.first == 'Z') moved = true;
      if (w.first == 'I') i = w.second;
      if (w.first == 'J') j = w.second;
    }
    if (inCycle && moved && !cancel) {
      ++r.cycles.back().second;
      r.cycleHoles.back().emplace_back(nx, ny);
    }
    if ((motion == 2 || motion == 3) && moved) {
      EXPECT_TRUE(HasLetter(words, 'I') || HasLetter(words, 'J')) << line;
      EXPECT_FALSE(HasLetter(words, 'K')) << line;
      const double cx = x + i, cy = y + j;
      EXPECT_NEAR(std::hypot(x - cx, y - cy), std::hypot(nx - cx, ny - cy), arcTolerance) << line;
      r.arcEnds.emplace_back(nx, ny);
    }
    x = nx;
    y = ny;
  }
  return r;
}

// The interpreter's run of a program: its exit status (77: it cannot be installed) and its
// canonical lines.
struct Interpreted {
  int status = -1;
  std::vector<std::string> lines;
};
inline Interpreted RunRs274(const std::string& nc, const std::string& tools) {
  Interpreted r;
  const std::string cmd = "'" + std::string(KV_SCRIPTS_DIR) + "/rs274.sh' -t '" + tools + "' '" + nc + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::string line;
  while (fgets(buf, sizeof buf, p)) {
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      r.lines.push_back(line);
      line.clear();
    }
  }
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The numbers inside the parentheses of a canonical call such as "ARC_FEED(1.0, 2.0, ...)".
inline std::vector<double> CallArguments(const std::string& line, const std::string& call) {
  std::vector<double> out;
  const size_t at = line.find(call + "(");
  if (at == std::string::npos) return out;
  std::stringstream in(line.substr(at + call.size() + 1));
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::atof(item.c_str()));
  return out;
}

// What the interpreter's calls say of the spindle: every feed (STRAIGHT_FEED, ARC_FEED) is made
// with the spindle turning clockwise at the speed of the tool changed to last (a tool missing
// from the map is not checked for its speed), and no tool is changed with the spindle turning
// (the interpreter stops it first). The number of spindle starts and of feeds checked.
struct SpindleReading {
  int starts = 0;
  int cuts = 0;
};
inline SpindleReading ExpectCutsWithTheSpindleTurning(const Interpreted& run, const std::map<int, double>& speedOfTool) {
  SpindleReading r;
  bool turning = false;
  double speed = 0;
  int tool = 0;
  for (const std::string& l : run.lines) {
    if (l.find("CHANGE_TOOL(") != std::string::npos) {
      EXPECT_FALSE(turning) << l;
      const std::vector<double> a = CallArguments(l, "CHANGE_TOOL");
      tool = a.empty() ? 0 : static_cast<int>(a[0]);
    } else if (l.find("SET_SPINDLE_SPEED(") != std::string::npos) {
      const std::vector<double> a = CallArguments(l, "SET_SPINDLE_SPEED");
      speed = a.size() >= 2 ? a[1] : 0;
    } else if (l.find("START_SPINDLE_CLOCKWISE(") != std::string::npos) {
      turning = true;
      ++r.starts;
    } else if (l.find("STOP_SPINDLE_TURNING(") != std::string::npos ||
               l.find("START_SPINDLE_COUNTERCLOCKWISE(") != std::string::npos) {
      turning = false;
    } else if (l.find("STRAIGHT_FEED(") != std::string::npos || l.find("ARC_FEED(") != std::string::npos) {
      ++r.cuts;
      EXPECT_TRUE(turning) << l;
      if (const auto it = speedOfTool.find(tool); it != speedOfTool.end()) {
        EXPECT_DOUBLE_EQ(speed, it->second) << l;
      }
    }
  }
  return r;
}

// What the interpreter did: the end of every ARC_FEED and every STRAIGHT_FEED (x, y, z).
struct InterpreterMoves {
  std::vector<std::pair<double, double>> arcEnds;
  std::vector<std::vector<double>> feeds;
};
inline InterpreterMoves MovesOf(const Interpreted& run) {
  InterpreterMoves m;
  for (const std::string& l : run.lines) {
    if (l.find("ARC_FEED(") != std::string::npos) {
      const std::vector<double> a = CallArguments(l, "ARC_FEED");
      if (a.size() >= 2) m.arcEnds.emplace_back(a[0], a[1]);
    }
    if (l.find("STRAIGHT_FEED(") != std::string::npos) {
      const std::vector<double> a = CallArguments(l, "STRAIGHT_FEED");
      if (a.size() >= 3) m.feeds.push_back({a[0], a[1], a[2]});
    }
  }
  return m;
}

// Points along the moves the interpreter made, no farther apart than step, both ends of each
// included: every STRAIGHT_FEED, every ARC_FEED in the XY plane (an arc or a helix: X and Y of
// its end and of its centre, its turn, counter-clockwise when positive, and its end Z), and
// every STRAIGHT_TRAVERSE too when asked. A move starts where the one before it ended; the first
// move, from wherever the machine stood, gives its end alone.
inline std::vector<TPt3d> PointsAlongMoves(const Interpreted& run, double step, bool traverses = false) {
  std::vector<TPt3d> out;
  bool known = false;
  TPt3d at{0, 0, 0};
  for (const std::string& l : run.lines) {
    const bool feed = l.find("STRAIGHT_FEED(") != std::string::npos;
    const bool traverse = l.find("STRAIGHT_TRAVERSE(") != std::string::npos;
    const bool arc = l.find("ARC_FEED(") != std::string::npos;
    if (!feed && !traverse && !arc) continue;
    const std::vector<double> a = CallArguments(l, arc ? "ARC_FEED" : feed ? "STRAIGHT_FEED" : "STRAIGHT_TRAVERSE");
    if (a.size() < (arc ? 6u : 3u)) continue;
    const TPt3d to = arc ? TPt3d{a[0], a[1], a[5]} : TPt3d{a[0], a[1], a[2]};
    const bool keep = !traverse || traverses;
    if (keep && !known) out.push_back(to);
    if (keep && known && !arc) {
      const TPt3d d = to - at;
      const int n = std::max(1, int(std::ceil(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / step)));
      for (int k = 0; k <= n; ++k) out.push_back(at + d * (double(k) / n));
    }
    if (keep && known && arc) {
      const double cx = a[2], cy = a[3];
      const int turns = int(std::lround(a[4]));
      const double r0 = std::hypot(at.x - cx, at.y - cy), r1 = std::hypot(to.x - cx, to.y - cy);
      const double a0 = std::atan2(at.y - cy, at.x - cx), a1 = std::atan2(to.y - cy, to.x - cx);
      double sweep = a1 - a0;
      if (turns > 0) {
        while (sweep <= 1e-12) sweep += 2 * M_PI;
        sweep += 2 * M_PI * (turns - 1);
      } else {
        while (sweep >= -1e-12) sweep -= 2 * M_PI;
        sweep -= 2 * M_PI * (-turns - 1);
      }
      const double len = std::hypot(std::fabs(sweep) * std::max(r0, r1), to.z - at.z);
      const int n = std::max(1, int(std::ceil(len / step)));
      for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n, ang = a0 + sweep * t, r = r0 + (r1 - r0) * t;
        out.push_back({cx + r * std::cos(ang), cy + r * std::sin(ang), at.z + (to.z - at.z) * t});
      }
    }
    at = to;
    known = true;
  }
  return out;
}

// The interpreter's reading against ours: its arcs end where ours do, and every hole is fed to
// its depth at its X and Y once by each of `cycles` drilling operations; both within tol.
inline void ExpectInterpreterAgrees(const Interpreted& run, const ProgramReading& ours, const std::vector<TPt3d>& holes,
                                    int cycles, double tol) {
  const InterpreterMoves moves = MovesOf(run);
  ASSERT_EQ(moves.arcEnds.size(), ours.arcEnds.size());
  for (size_t k = 0; k < moves.arcEnds.size(); ++k) {
    EXPECT_NEAR(moves.arcEnds[k].first, ours.arcEnds[k].first, tol) << k;
    EXPECT_NEAR(moves.arcEnds[k].second, ours.arcEnds[k].second, tol) << k;
  }
  for (const TPt3d& h : holes) {
    int n = 0;
    for (const std::vector<double>& f : moves.feeds)
      if (std::fabs(f[0] - h.x) < tol && std::fabs(f[1] - h.y) < tol && std::fabs(f[2] - h.z) < tol) ++n;
    EXPECT_EQ(n, cycles) << h.x << " " << h.y;
  }
}

}  // namespace nccheck
