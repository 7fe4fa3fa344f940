/* A pocket toolpath in one call. Its command finds the part's pocket boundary itself, with no
   help from the user's selection: of the closed chains of lines and arcs in the current
   workgroup, the one whose box holds another chain's box (the boundary round its island). That
   chain becomes a path and a region; the call asks for a pocket path inside it with a
   quarter-inch tool, writes that path into a new operation on the part's end mill (tool 1) and
   posts the part. The chain's elements, box and turning, the free tool number and the last
   process number before and after the pocket call, and each result, go one line each to the
   file KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define END_MILL 1
/* Line slots looked at; the chains of a part this size lie far below. */
#define LINE_SLOTS 4000
#define MAX_CHAINS 64
#define MAX_CHAIN_ENTITIES 512

/* The 120-byte options record, little-endian, fields at their offsets. */
static void put_i(unsigned char* rec, int offset, int32_t v) { memcpy(rec + offset, &v, sizeof v); }
static void put_d(unsigned char* rec, int offset, double v) { memcpy(rec + offset, &v, sizeof v); }

/* The 48-byte chain descriptor: version 1, start and end entity with their parameters. */
static void describe(unsigned char* d, int32_t start, double t0, int32_t end, double t1) {
  memset(d, 0, 48);
  put_i(d, 0, 1);
  put_i(d, 8, start);
  put_d(d, 16, t0);
  put_i(d, 24, end);
  put_d(d, 32, t1);
}

typedef struct {
  int32_t line;   /* the chain's first line: the chain runs from its start round to it again */
  double box[6];  /* smallest x, y, z, largest x, y, z */
} Chain;

static unsigned char seen[LINE_SLOTS + 1];

/* The closed chains through the workgroup's lines, each once, as paths' boxes. */
static int find_chains(Chain* chains) {
  int32_t list[MAX_CHAIN_ENTITIES];
  int n = 0, k, i;
  memset(seen, 0, sizeof seen);
  for (k = 1; k <= LINE_SLOTS && n < MAX_CHAINS; ++k) {
    const int32_t id = k * 20 + 1;
    double s[3], e[3];
    int32_t count = MAX_CHAIN_ENTITIES;
    unsigned char d[48];
    void* path = 0;
    if (seen[k] || qv_GetGeoLine(id, -1, s, e) != 0) continue;
    if (qv_GetGeoConnectList(id, &count, list) != 0 || count > MAX_CHAIN_ENTITIES) continue;
    for (i = 0; i < count; ++i)
      if (list[i] % 20 == 1 && list[i] / 20 <= LINE_SLOTS) seen[list[i] / 20] = 1;
    describe(d, id, 0.0, id, 0.0);
    if (qv_GeoShapeToPath(d, 0, &path) != 0) continue;
    if (qv_GetPathBBox(path, chains[n].box) == 0) chains[n++].line = id;
    qv_PathDelete(path);
  }
  return n;
}

static int holds(const double* outer, const double* inner) {
  return outer[0] < inner[0] && outer[1] < inner[1] && outer[3] > inner[3] && outer[4] > inner[4];
}

/* The chain round another one: the pocket's boundary; 0 when no chain holds another. */
static int32_t boundary_line(void) {
  static Chain chains[MAX_CHAINS];
  const int n = find_chains(chains);
  int i, j;
  for (i = 0; i < n; ++i)
    for (j = 0; j < n; ++j)
      if (i != j && holds(chains[i].box, chains[j].box)) return chains[i].line;
  return 0;
}

int32_t init_plugin(char* title) {
  strcpy(title, "API pocket");
  return 0;
}

int32_t dispatch(int32_t command) {
  unsigned char options[120], d[48];
  double box[6];
  void* region = 0;
  void* chain = 0;
  void* pocket = 0;
  int32_t line, elements = 0, ccw = -1, tool = 0, process = 0, op = 0, result;
  record("command %d", command);
  line = boundary_line();
  if (line == 0) {
    record("no pocket boundary");
    return 0;
  }
  describe(d, line, 0.0, line, 0.0);
  record("chain path %d", qv_GeoShapeToPath(d, 0, &chain));
  qv_GetPathNumFeat(chain, &elements);
  qv_GetPathBBox(chain, box);
  qv_GetPathDirection(chain, &ccw);
  record("chain: %d elements, box %.4f %.4f to %.4f %.4f, counter-clockwise %d", elements, box[0], box[1], box[3],
         box[4], ccw);
  qv_CreateEmptyRegion(&region, 1);
  record("region loop %d", qv_AddRegionLoop(region, chain, 1));

  memset(options, 0, sizeof options);
  put_i(options, 4, 1);        /* an offset pocket */
  put_d(options, 8, 0.125);    /* tool radius */
  put_d(options, 16, 0.1);     /* step-over */
  put_d(options, 24, 0.1);     /* retract height */
  put_d(options, 32, 0.5);     /* clearance height */
  put_d(options, 40, -0.25);   /* bottom */
  /* Parameters 12 and 13 (offsets 88 and 96) stay 0: no stock is left on the walls, so the
     last ring runs one tool radius inside the boundary. */

  qv_GetFreeTool(&tool);
  qv_GetLastProcess(&process);
  record("before: free tool %d last process %d", tool, process);
  result = qv_CreatePocketPathEx(options, region, &pocket, 0, 0);
  record("pocket %d", result);
  qv_GetFreeTool(&tool);
  qv_GetLastProcess(&process);
  record("after: free tool %d last process %d", tool, process);
  qv_DeleteRegion(region);
  qv_PathDelete(chain);
  if (result != 0) return 0;

  qv_GetFreeOp(&op);
  record("path operation %d", qv_CreatePathMillOp(op, END_MILL, 0.0, pocket));
  qv_PathDelete(pocket);
  record("posting %d", qv_DoPosting(0));
  return 0;
}
