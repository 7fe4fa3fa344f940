/*
 * Counts what a finished Z cut produced and appends the result as a text report.
 * NC_Tess_WriteStats walks the groups, loops and features once, filling the record's counters and,
 * through NC_Tess_CountSurface, a table with one row per source surface. The table is then folded
 * into the counters, and only after that are the totals, the ratios and the rows printed. The
 * counters stay in the record after the call, and they are filled even when the file cannot be
 * opened.
 */
#include "toolpaths/duz3/tess_stats.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cstdio>
#include <ctime>

#include "services/folders.h"
#include "toolpaths/contour/comparison_support.h"
#include "toolpaths/nckernel/nc_feature.h"
#include "toolpaths/nckernel/nc_loop.h"
#include "toolpaths/nckernel/nc_tess.h"
#include "toolpaths/nckernel/nc_tool.h"

namespace {

// Bit k of the mask stands for kind k. The range test comes first because shifting a 32-bit value
// by a negative count or by 32 and more is undefined.
bool IsVerticalKind(int32_t kind) { return kind >= 0 && kind < 32 && ((NC_KindVertical >> kind) & 1) != 0; }

// The counter a surface row of the kind adds to (-1: none).
int32_t KindCounter(int32_t kind) {
  switch (kind) {
    case 2: return 3;
    case 16: return 4;
    case 3: return 5;
    case 4: return 6;
    case 5: return 7;
    case 6: return 8;
    case 9: return 9;
    case 8: return 10;
    case 11: return 11;
    case 13: return 20;
    case 14: return 21;
    case 15: return 22;
    default: return -1;
  }
}

std::string Upper(std::string s) {
  // The cast keeps characters above 127 from reaching toupper as negative values, for which its
  // behaviour is undefined.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

int32_t NC_Tess_CountSurface(const NC_Feature* f, NC_SurfaceTable& table) {
  if (!IsVerticalKind(f->kind)) return -1;
  int32_t a = 0, b = 0;
  NC_Feature_SourcePair(f, &a, &b);
  int32_t row = -1;
  // Rows are matched by the source pair alone, so a row keeps the kind of the feature that opened
  // it. The search is linear and stops at the first match.
  for (size_t i = 0; i < table.size() && row < 0; ++i)
    if (table[i][1] == a && table[i][2] == b) row = int32_t(i);
  if (row < 0) {
    table.push_back({f->kind, a, b, 0, 0, 0, 0, 0});
    row = int32_t(table.size()) - 1;
  }
  auto& r = table[size_t(row)];
  const bool arc = NC_Feature_IsArc(f);
  // An exact line adds to column 3 and an exact arc to column 5; other fits go to 4 and 6. A
  // feature with the tail fit adds to none of these, yet its row exists and is returned. Column 7
  // is left to NC_Tess_WriteStats.
  if (f->fit == NC_Fit_Exact) ++r[arc ? 5 : 3];
  else if (f->fit != NC_Fit_Tail) ++r[arc ? 6 : 4];
  return row;
}

std::string NC_Tess_StatsFileName() {
  char folder[1024] = {};
  qv_GetFolderPath(0, folder, int32_t(sizeof folder));
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  // Upper-casing precedes the search, so one spelling of the extension is enough: "Plate.ekvx"
  // gives "PLATE_Duz3Stat.txt".
  std::string name = Upper(ContourPartDocName().substr(0, 255));
  if (const size_t cut = name.find(".EKVX"); cut != std::string::npos) name.resize(cut);
  return path + name + "_Duz3Stat.txt";
}

void NC_Tess_WriteStats(NC_Tess* t, const NC_LoopGroups& groups) {
  std::vector<int32_t>& c = t->counters;
  // Zeroed on each call, so the figures describe these groups alone and do not add up over several
  // cuts.
  c.assign(kTessCounterCount, 0);
  double zTop = -DBL_MAX, zBottom = DBL_MAX;
  int32_t slices = 0, nets = 0;
  NC_SurfaceTable table;
  for (const auto& g : groups) {
    if (!g) continue;
    // The group's first 16-bit field is its removed flag: 1 when it holds no usable loops.
    if (g->reserved == 1) continue;
    ++slices;
    if (g->retried == 1) ++nets;
    for (int32_t i = 0; i < g->count; ++i) {
      NC_Loop* l = &g->loops[i];
      if (l->removed == 1) continue;
      ++c[0];
      // Compacting changes the loop itself, although the groups arrive as const. It has to precede
      // the run count and the walk below, which both read the loop's features afterwards.
      NC_Loop_Compact(l);
      // Adds up the vertical runs, which the scorecard later uses as the number of exact arcs to
      // expect (A).
      c[23] += NC_Loop_CountVerticalRuns(l);
      for (int32_t k = 0; k < l->count; ++k) {
        const NC_Feature* f = &l->features[k];
        if (f->state == NC_State_Deleted) continue;
        ++c[1];
        if (f->creator == 0) ++c[2];
        ++c[NC_Feature_IsArc(f) ? 13 : 12];
        // The same test is made with two limits. The tail test comes first and the second is its
        // else branch, so a feature counts as a tail or a pseudo tail but not as both.
        const bool tail = NC_Loop_IsShortConnector(l, k, -9999.9);
        if (tail) ++c[14];
        else if (NC_Loop_IsShortConnector(l, k, 0.1)) ++c[15];
        const double z = NC_Feature_Start(f).z;
        zTop = std::max(zTop, z);
        zBottom = std::min(zBottom, z);
        if (IsVerticalKind(f->kind)) {
          const int32_t row = NC_Tess_CountSurface(f, table);
          if (tail && row >= 0) ++table[size_t(row)][7];
        }
      }
    }
  }
  for (const auto& r : table) {
    // One per row, so these counters give surfaces and not features: three exact arcs from one
    // source pair of kind 3 add 1 to counter 5 but 3 to counter 16.
    if (const int32_t k = KindCounter(r[0]); k >= 0) ++c[size_t(k)];
    c[18] += r[3];
    c[19] += r[4];
    c[16] += r[5];
    c[17] += r[6];
  }

  // Opened for appending, so reports of successive cuts follow one another in the file.
  FILE* out = std::fopen(NC_Tess_StatsFileName().c_str(), "a");
  if (!out) return;
  const std::time_t now = std::time(nullptr);
  std::fprintf(out, " \n\n\n\n *** NC_Tessellation Statistics** %s \n\n", std::asctime(std::localtime(&now)));
  const NC_Tool* tool = t->tool;
  std::fprintf(out, " TOOL radius         %f \n", tool ? tool->Radius() : 0.0);
  std::fprintf(out, "      corner radius  %f \n\n", tool ? tool->CornerRadius() : 0.0);
  std::fprintf(out, " Clearance           %f \n\n", tool ? tool->Offset() : 0.0);
  std::fprintf(out, " Z Top               %f \n", zTop);
  std::fprintf(out, " Z Bottom            %f \n", zBottom);
  std::fprintf(out, " Tolerance           %f \n\n", t->tol);
  std::fprintf(out, " num_Slices      %d \n", slices);
  std::fprintf(out, " num_Nets        %d \n\n", nets);
  std::fprintf(out, " num_Loop        %d \n\n", c[0]);
  std::fprintf(out, " num_Feature     %d \n", c[1]);
  std::fprintf(out, "   num_Line      %d \n", c[12]);
  std::fprintf(out, "   num_Arc       %d \n\n", c[13]);
  std::fprintf(out, " num_NotSet      %d \n\n", c[2]);
  if (c[3] != 0) std::fprintf(out, "       !!!!!!!!!!!!!!!!!!!!!!!!!!! VAS should be 0 \n");
  std::fprintf(out, " num_VAS         %d \n", c[3]);
  if (c[3] != 0) std::fprintf(out, "       !!!!!!!!!!!!!!!!!!!!!!!!!!! VAS should be 0 \n\n");
  std::fprintf(out, " num_Vertical    %d \n\n", c[4]);
  std::fprintf(out, " num_VCyl        %d \n", c[5]);
  std::fprintf(out, " num_VCone       %d \n", c[6]);
  std::fprintf(out, " num_VTorus      %d \n", c[7]);
  std::fprintf(out, " num_Sphere      %d \n\n", c[8]);
  std::fprintf(out, " num_VEdge       %d \n", c[9]);
  std::fprintf(out, " num_VKnob       %d \n\n", c[11]);
  std::fprintf(out, " num_HEdge       %d \n\n", c[10]);
  std::fprintf(out, " num_Line_Exact  %d \n", c[18]);
  std::fprintf(out, " num_Line_Approx %d \n\n", c[19]);
  std::fprintf(out, " num_Arc_Exact   %d \n", c[16]);
  std::fprintf(out, " num_Arc_Approx  %d \n\n", c[17]);
  std::fprintf(out, " num_Tail        %d \n\n", c[14]);
  std::fprintf(out, " num_PseudoTail  %d \n\n", c[15]);
  std::fprintf(out, "  ********************** RATIO SCORECARD *********************\n\n");
  // D is what remains of all arcs after the approximate and exact ones of vertical surfaces, so B
  // + C + D equals c[13], the divisor of the third ratio.
  const int32_t A = c[23], B = c[17], C = c[16], D = c[13] - c[17] - c[16], E = c[14], F = c[15];
  std::fprintf(out, "    (A) Exact  Vertical Arcs expected  %d \n\n", A);
  std::fprintf(out, "    (B) Approx Vertical Arcs computed  %d \n", B);
  std::fprintf(out, "    (C) Exact  Vertical Arcs computed  %d \n", C);
  std::fprintf(out, "    (D) Non-   Vertical Arcs computed  %d \n\n", D);
  std::fprintf(out, "    (E) num_Tail                       %d \n", E);
  std::fprintf(out, "    (F) num_PseudoTail                 %d \n\n", F);
  // The leading 100.0 makes the whole expression floating point: 6 exact arcs out of 8 expected
  // give 75, where integer division would give 0. With none expected the score is 100.
  const double r1 = A != 0 ? 100.0 * C / A : 100.0;
  // Without a divisor the ratio is 100 if there are tails at all and 0 if there are none; 3 tails
  // against 12 vertical arcs give 25.
  const double r2 = B + C != 0 ? 100.0 * E / (B + C) : (E != 0 ? 100.0 : 0.0);
  const double r3 = c[13] > 0 ? 100.0 * F / c[13] : (F != 0 ? 100.0 : 0.0);
  std::fprintf(out, "     C / A           = %7.2f %% \n\n", r1);
  std::fprintf(out, "     E / (B + C)     = %7.2f %% \n\n", r2);
  std::fprintf(out, "     F / (B + C + D) = %7.2f %% \n\n", r3);
  std::fprintf(out, "  ************************************************************\n\n");
  std::fprintf(out, " SURFACE   TYPE        -----LINE------       -----ARC------        TAIL \n");
  std::fprintf(out, "                       Exact    Approx       Exact    Approx               \n\n");
  // The printed number is the row's position in the table, that is, the order in which the walk
  // first met the surfaces.
  for (size_t i = 0; i < table.size(); ++i) {
    char kind[32] = {};
    NC_Feature_KindName(table[i][0], kind);
    std::fprintf(out, " %5d %8s %10d %10d %10d %10d %10d  \n", int32_t(i), kind, table[i][3], table[i][4], table[i][5],
                 table[i][6], table[i][7]);
  }
  std::fclose(out);
}
