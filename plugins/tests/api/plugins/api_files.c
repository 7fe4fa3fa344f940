/* The program's files and folders as a plug-in sees them. Command 0 writes the interface
   version, the folder table (paths made relative to the program folder and the user folder, so
   the answers are the same on every machine), the import filters, the culture, the current CS
   with its matrix and the names and axis labels of the part's CSs to the file KV_PLUGIN_RECORD
   names; then it saves the part as "saved.ekvx" beside that file and writes an image of its own
   as "image.bmp" there. Command 1 writes the open part's file name (the saved part, reopened). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

static char gProgram[256], gUser[256];

static const char* Relative(const char* path, char* out) {
  size_t p = strlen(gProgram), u = strlen(gUser);
  if (p && strlen(path) + 1 == p && strncmp(path, gProgram, p - 1) == 0)
    snprintf(out, 300, "<program> without its '/'");
  else if (p && strncmp(path, gProgram, p) == 0)
    snprintf(out, 300, "<program>/%s", path + p);
  else if (u && strncmp(path, gUser, u) == 0)
    snprintf(out, 300, "<user>/%s", path + u);
  else
    snprintf(out, 300, "<elsewhere>");
  return out;
}

/* The folder of the file KV_PLUGIN_RECORD names, with its '/'. */
static void RecordFolder(char* out) {
  const char* path = getenv("KV_PLUGIN_RECORD");
  const char* slash = path ? strrchr(path, '/') : NULL;
  out[0] = 0;
  if (slash) {
    memcpy(out, path, (size_t)(slash - path + 1));
    out[slash - path + 1] = 0;
  }
}

static void Folders(void) {
  char path[256], temp8[256], temp9[256], rel[300];
  int32_t code, r;
  qv_GetFolderPath(0, gProgram, 0);
  qv_GetFolderPath(5, gUser, 0);
  for (code = 0; code <= 42; ++code) {
    r = qv_GetFolderPath(code, path, 0);
    if (code == 8 || code == 9) continue; /* the run's own numbered folder: compared below */
    record("folder %d (%d) %s", code, r, r == 0 ? Relative(path, rel) : "-");
  }
  qv_GetFolderPath(8, temp8, 0);
  qv_GetFolderPath(9, temp9, 0);
  record("folders 8 and 9 the same %d, ending in '/' %d", strcmp(temp8, temp9) == 0,
         temp8[0] != 0 && temp8[strlen(temp8) - 1] == '/');
  r = qv_GetFolderPath(43, path, 0);
  record("folder 43 (%d) empty %d", r, path[0] == 0);
}

static void Program(void) {
  int32_t v[3] = {-9, -9, -9}, count = -1, i, r;
  char name[256], ext[256], culture[16];
  r = qv_GetAPIVersion(v);
  record("version (%d) numbers read %d", r, v[0] >= 0 && v[1] >= 0 && v[2] >= 0);
  r = qv_GetCultureName(culture, sizeof culture);
  record("culture (%d) \"%s\"", r, culture);
  r = qv_GetCultureName(culture, 3);
  record("culture in 3 bytes (%d) \"%s\"", r, culture);
  r = qv_GetDefaultFileImportCount(&count);
  record("import filters (%d) %d", r, count);
  for (i = 0; i <= count; ++i) {
    strcpy(name, "unchanged");
    strcpy(ext, "unchanged");
    r = qv_GetDefaultFileFilter(i, name, ext);
    record("filter %d (%d) \"%s\" \"%s\"", i, r, name, ext);
  }
}

static void CoordinateSystems(void) {
  int16_t cs = 0;
  int32_t count = 0, i, axis, r;
  double m[12];
  char name[256], label[256];
  r = qv_GetCurCS(&cs);
  record("current CS (%d) %d", r, cs);
  r = qv_GetCS(cs, m);
  record("its matrix (%d) %.4f %.4f %.4f %.4f / %.4f %.4f %.4f %.4f / %.4f %.4f %.4f %.4f", r, m[0], m[1], m[2],
         m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11]);
  r = qv_GetCSCount(&count);
  record("CSs (%d) %d", r, count);
  for (i = 0; i < count; ++i) {
    char line[1024];
    if (qv_GetCSNumber(i, &cs) != 0) continue;
    qv_GetCSName(cs, name);
    snprintf(line, sizeof line, "CS %d \"%s\"", cs, name);
    for (axis = 0; axis < 3; ++axis) {
      label[0] = 0;
      r = qv_GetCSAxisStr(label, cs, axis, 0);
      snprintf(line + strlen(line), sizeof line - strlen(line), " %s(%d)", label, r);
    }
    record("%s", line);
  }
}

static void SaveAndImage(void) {
  char folder[256], path[300];
  /* Rows of 4 bytes: three pixels and a byte the file writes as 0. */
  static const uint8_t pixels[8] = {1, 2, 3, 0xEE, 4, 5, 6, 0xDD};
  qv_OffscreenImage image = {pixels, 4, 0, 0, 2, 3, 8};
  RecordFolder(folder);
  snprintf(path, sizeof path, "%ssaved.ekvx", folder);
  record("saved (%d)", qv_SavePartAsForApi(path, 0));
  snprintf(path, sizeof path, "%simage.bmp", folder);
  record("image (%d)", qv_WriteOffscreenBmp(path, &image));
}

int32_t init_plugin(char* title) {
  strcpy(title, "API files");
  return 0;
}

int32_t dispatch(int32_t command) {
  char path[256];
  const char* name;
  record("command %d", command);
  if (command == 1) {
    qv_GetFilePath(path);
    name = strrchr(path, '/');
    record("open part %s", name ? name + 1 : path);
    return 0;
  }
  Program();
  Folders();
  CoordinateSystems();
  SaveAndImage();
  return 0;
}
