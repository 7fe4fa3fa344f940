/* What a plug-in sees of the display and the interface, through the exports only. Each command
   writes its lines to the file KV_PLUGIN_RECORD names:
   1 the view: scale, zoom, pans, standard views, the raw trackball view read and set back, the
     display-state stack and refused display kinds;
   2 a progress indicator, the shared handle map, numbers formatted as the dialogs do, and the
     plug-in table with this plug-in's own entry renamed and checked;
   3 the tile lists: the operation list's selection, first row and scrolling with the tile
     events they raise, the hidden tool list selected without showing it;
   4 file, idle and draw procedures registered; 5 what the file and draw procedures heard (the
     script saves the part under a new name between the two), then they are taken away but for
     the close rows;
   6 the cut-part render: callbacks of kinds 0 and 1, the render on, the rendered stock volume of
     work piece 1, the render played through and the volume again, then the operations the
     callbacks saw, in order. */
#include <stdint.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

#define kMaxSeen 256
static int32_t gSeen[kMaxSeen][2];
static int gSeenCount = 0;

static void Saw(int32_t kind, void* data) {
  if (gSeenCount >= kMaxSeen || !data) return;
  gSeen[gSeenCount][0] = kind;
  gSeen[gSeenCount][1] = *(int32_t*)data;
  ++gSeenCount;
}
static void OpStarts(void* data, int32_t position) {
  (void)position;
  Saw(0, data);
}
static void OpEnds(void* data, int32_t position) {
  (void)position;
  Saw(1, data);
}

static void Render(void) {
  double before = -1, after = -1, boxVolume = 0;
  int i;
  record("callback 0 (%d)", qv_SetRenderCallBack(0, OpStarts));
  record("callback 0 again (%d)", qv_SetRenderCallBack(0, OpStarts));
  record("callback 1 (%d)", qv_SetRenderCallBack(1, OpEnds));
  record("callback 6 (%d)", qv_SetRenderCallBack(6, OpEnds));
  /* The demo part has no stock of its own: a block over every toolpath's reach, from 0.25
     below the deepest point up to the part's top at Z 0, 0.5 wider each side than the paths. */
  {
    double stock[6] = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30}, box[6];
    int32_t n = 0, op, k;
    qv_GetNumOps(&n);
    for (op = 1; op <= n; ++op) {
      QvPathHandle path = NULL;
      if (qv_GetOpPath(op, &path) == 0 && path && qv_GetPathBBox(path, box) == 0)
        for (k = 0; k < 3; ++k) {
          if (box[k] < stock[k]) stock[k] = box[k];
          if (box[k + 3] > stock[k + 3]) stock[k + 3] = box[k + 3];
        }
      qv_PathDelete(path);
    }
    stock[0] -= 0.5;
    stock[1] -= 0.5;
    stock[3] += 0.5;
    stock[4] += 0.5;
    stock[2] -= 0.25;
    stock[5] = 0;
    record("stock box (%d)", qv_SetWPStockBox(1, stock));
    boxVolume = (stock[3] - stock[0]) * (stock[4] - stock[1]) * (stock[5] - stock[2]);
  }
  record("render on (%d)", qv_InitRender());
  record("speed 101 (%d)", qv_SetRenderSpeed(101));
  record("volume before (%d)", qv_GetRenderVolume(1, &before));
  /* The uncut stock is the block: within 1% of its volume. */
  record("volume before is the block %d", boxVolume > 0 && before > 0.99 * boxVolume && before < 1.01 * boxVolume);
  record("play (%d)", qv_StartRender(0, 0));
  record("volume after (%d)", qv_GetRenderVolume(1, &after));
  record("volume smaller %d", after < before && after > 0);
  record("volumes %.4f %.4f", before, after);
  for (i = 0; i < gSeenCount; ++i) record("operation %s %d", gSeen[i][0] == 0 ? "start" : "end", gSeen[i][1]);
}

static void View(void) {
  double scale = 0, block[15], zeros[12];
  int32_t r;
  memset(zeros, 0, sizeof zeros);
  r = qv_GetViewScale(&scale);
  record("scale (%d) positive %d", r, scale > 0);
  record("zoom -1 (%d)", qv_ZoomView(-1));
  record("zoom 2 (%d)", qv_ZoomView(2));
  {
    double twice = 0;
    qv_GetViewScale(&twice);
    record("zoom doubled %d", twice > 1.999 * scale && twice < 2.001 * scale);
  }
  record("pan 8 (%d)", qv_PanView(8, 0.25));
  record("pan 1 (%d)", qv_PanView(1, 0.25));
  record("zero matrix (%d)", qv_SetViewMatrix(zeros));
  for (r = 0; r <= 8; ++r) record("standard view %d (%d)", r, qv_SetViewOrientation(r));
  record("trackball read (%d)", qv_TrackballControl(108, 0, 0, block));
  record("trackball set (%d)", qv_TrackballControl(109, 0, 1, block));
  record("trackball without block (%d)", qv_TrackballControl(110, 0, 0, NULL));
  record("pop empty (%d)", qv_PopDisplayState());
  record("push (%d)", qv_PushDisplayState());
  record("pop (%d)", qv_PopDisplayState());
  record("display kind 16 (%d)", qv_SetDisplayState(16, 0));
  record("display kind 4 state 3 (%d)", qv_SetDisplayState(4, 3));
  record("zoom to fit (%d)", qv_ZoomView(0));
  record("redraw (%d)", qv_TriggerRedraw());
}

/* The plug-in table: this plug-in's own entry is among them, under its title. */
static void Entries(void) {
  char path[260], title[80];
  int32_t count = -1, i, dispatch = 0, menu = 0, item = 0, found = 0, r;
  r = qv_GetNumPlugInEntry(&count);
  record("entries (%d) some %d", r, count > 0);
  for (i = 0; i < count; ++i) {
    if (qv_GetPlugInEntry(i, path, title, &dispatch, &menu, &item) != 0) continue;
    if (strcmp(title, "UI probe") != 0) continue;
    found = 1;
    record("own entry: path ends \"%s\"", strlen(path) >= 11 ? path + strlen(path) - 11 : path);
    record("own entry: name (%d)", qv_SetMenuEntryName(i, "UI probe, renamed"));
    record("own entry: check (%d)", qv_SetMenuEntryCheck(i, 1));
  }
  record("own entry found %d", found);
  record("entry past the end (%d)", qv_GetPlugInEntry(count, path, title, NULL, NULL, NULL));
  record("menu style (%d)", qv_SetPlugInMenuStyle(1));
}

static void Services(void) {
  char text[64];
  int32_t key = 0;
  void* value = (void*)&key;
  void* back = NULL;
  int32_t r;
  record("progress without (%d)", qv_SetProgress(0.5));
  record("progress start (%d)", qv_StartProgress("ui probe"));
  record("progress 1.5 (%d)", qv_SetProgress(1.5));
  record("progress half (%d)", qv_SetProgress(0.5));
  record("progress stop (%d)", qv_StopProgress());
  record("map read unknown (%d)", qv_ManageWindowHandleMap(&key, &back, 2));
  record("map store (%d)", qv_ManageWindowHandleMap(&key, &value, 0));
  r = qv_ManageWindowHandleMap(&key, &back, 2);
  record("map read (%d) same %d", r, back == value);
  record("map erase (%d)", qv_ManageWindowHandleMap(&key, NULL, 1));
  record("window slot 233 (%d)", qv_ShowManagedWindow(233, 5));
  record("not a window (%d)", qv_ManageWindow(text, 0, 1, NULL));
  qv_PrecisionString(text, 1.5, 1, 4);
  record("precision \"%s\"", text);
  qv_PrecisionString(text, -0.0001, 1, 2);
  record("precision \"%s\"", text);
  record("balloon 79 (%d)", qv_HandleBalloonHelp(79, text, NULL, NULL, NULL, NULL, NULL));
  Entries();
}

int32_t init_plugin(char* title) {
  strcpy(title, "UI probe");
  return 0;
}

/* Tile events as they come, a line each. */
static int32_t TileEvent(struct qv_tile_event* event, void* userData) {
  if (event && userData == (void*)&gSeenCount)
    record("tile event list %d action %d number %d value %d", event->list, event->action, event->number,
           event->value);
  return 1;
}

/* The operation list driven through the tile functions; the part's operations stay as they are,
   so the render that follows plays the same program. */
static void Tiles(void) {
  int32_t rows = 0, n = 0, first = 0, selected = -1, shown = -1, rc, rc2;
  record("tile callback (%d)", qv_SetTileEventCallback(TileEvent, &gSeenCount));
  record("tile callback null (%d)", qv_SetTileEventCallback(NULL, NULL));
  rc = qv_GetTileListSize(2, &rows);
  record("rows (%d) some %d", rc, rows > 0);
  qv_GetNumOps(&n);
  record("operations %d", n);
  record("select 2 (%d)", qv_SetTileSelect(2, 2, 1));
  rc = qv_GetTileSelect(2, 2, &selected);
  record("selected 2 (%d) %d", rc, selected);
  record("deselect 2 (%d)", qv_SetTileSelect(2, 2, 0));
  rc = qv_GetTileSelect(2, 2, &selected);
  record("selected 2 (%d) %d", rc, selected);
  record("select past the end (%d)", qv_SetTileSelect(2, 16001, 1));
  record("start 0 (%d)", qv_SetTileListStart(2, 0));
  rc = qv_GetTileListValue(2, 1, &first);
  record("first row (%d) %d", rc, first);
  record("scroll to 1 kept (%d)", qv_ScrollTileListEx(2, 1, 2));
  record("hide tools (%d)", qv_HideTileList(0));
  record("select tool -1 (%d)", qv_SetTileSelect(0, -1, 1));
  rc = qv_TileListShown(0, &shown);
  record("tools shown (%d) %d", rc, shown);
  rc = qv_GetTileSelect(0, 1, &selected);
  record("tool 1 selected (%d) %d", rc, selected);
  qv_SetTileSelect(0, -1, 0);
  record("shown null (%d)", qv_TileListShown(0, NULL));
  rc = qv_RemoveTileEventCallback((void*)TileEvent);
  rc2 = qv_RemoveTileEventCallback((void*)TileEvent);
  record("remove callback (%d) again (%d)", rc, rc2);
  record("select 3 unheard (%d)", qv_SetTileSelect(2, 3, 1));
  qv_SetTileSelect(2, 3, 0);
}

/* The callbacks of command 4, heard until command 5 takes them away. */
static const char* BaseName(const char* path) {
  const char* slash = path ? strrchr(path, '/') : NULL;
  return slash ? slash + 1 : (path ? path : "(none)");
}
static void FileRow1(const char* path) { record("file row 1 %s", BaseName(path)); }
static void FileRow2(const char* path) { record("file row 2 %s", BaseName(path)); }
static void FileRow3(const char* path) { record("file row 3 %s", BaseName(path)); }
static void FileRow4(const char* path) { record("file row 4 %s", BaseName(path)); }
static void FileRow9(const char* path) { record("file row 9 %s", BaseName(path)); }
/* Whether an idle pass falls between two script lines depends on the machine's load, so the
   passes are not counted here; the registration and its removal are. */
static void Idle(int32_t index) { (void)index; }
static int gRepaintsBegun = 0, gRepaintsEnded = 0;
static int32_t RepaintBegins(void* data) {
  (void)data;
  ++gRepaintsBegun;
  return 0;
}
static int32_t RepaintEnds(void* data) {
  (void)data;
  ++gRepaintsEnded;
  return 0;
}

static void Callbacks(void) {
  record("file rows (%d %d %d %d %d)", qv_SetFileIOCallBack(1, FileRow1), qv_SetFileIOCallBack(2, FileRow2),
         qv_SetFileIOCallBack(3, FileRow3), qv_SetFileIOCallBack(4, FileRow4), qv_SetFileIOCallBack(9, FileRow9));
  record("file row 13 (%d)", qv_SetFileIOCallBack(13, FileRow1));
  record("idle (%d)", qv_SetIdleCallBack(Idle));
  record("draw rows (%d %d) row 10 (%d)", qv_SetDrawCallBack(0, RepaintBegins), qv_SetDrawCallBack(1, RepaintEnds),
         qv_SetDrawCallBack(10, RepaintEnds));
}

static void CallbacksHeard(void) {
  int32_t rc;
  gRepaintsBegun = gRepaintsEnded = 0;
  rc = qv_Redraw();
  record("redraw (%d) begun %d ended %d", rc, gRepaintsBegun > 0, gRepaintsEnded == gRepaintsBegun);
  record("cleared (%d %d %d %d)", qv_ClearFileIOCallBack(3, FileRow3), qv_ClearFileIOCallBack(4, FileRow4),
         qv_ClearIdleCallBack(Idle), qv_ClearDrawCallBack(0, (qv_plain_proc)RepaintBegins));
  qv_ClearDrawCallBack(1, (qv_plain_proc)RepaintEnds);
  qv_ClearFileIOCallBack(9, FileRow9);
}

int32_t dispatch(int32_t command) {
  record("command %d", command);
  if (command == 1) View();
  if (command == 2) Services();
  if (command == 3) Tiles();
  if (command == 4) Callbacks();
  if (command == 5) CallbacksHeard();
  if (command == 6) Render();
  return 0;
}
