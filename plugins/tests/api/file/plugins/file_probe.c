/* The part's settings and files as a plug-in reaches them through the exports alone. Command 2
   reads the units (field I 6) and the stock box (field D 9), sets the comment with
   qv_SetPartComment and reads it back in its wide form (field WS 82, its length field I 84),
   saves a copy in the current part version as "file_copy.ekvx" in the program's "samples/out/"
   folder, writes the geometry window there as "file_probe.bmp", opens the copy and reads its
   comment back, then walks the package tree "pkg/" beside the answer file. Every answer goes to
   the file KV_PLUGIN_RECORD names. */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <uchar.h>

#include "plugins/api/qv_plugin.h"
#include "plugins/tests/host/plugins/record.h"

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

static void Fields(void) {
  int32_t inch = -1, r;
  double box[6] = {0, 0, 0, 0, 0, 0};
  r = qv_GetPartInfoI(6, &inch);
  record("units %d (%d)", inch, r);
  r = qv_GetPartInfoD(9, box);
  record("box %.4f %.4f %.4f %.4f %.4f %.4f (%d)", box[0] + 0.0, box[1] + 0.0, box[2] + 0.0, box[3] + 0.0,
         box[4] + 0.0, box[5] + 0.0, r);
  record("unknown field (%d)", qv_GetPartInfoI(57, &inch));
}

static void Comment(void) {
  char16_t wide[32];
  char text[64];
  int32_t length = -1, i;
  record("set comment (%d)", qv_SetPartComment("KV probe"));
  qv_GetPartInfoI(84, &length);
  memset(wide, 0, sizeof wide);
  qv_GetPartInfoWS(82, wide, 31);
  for (i = 0; i < 31 && wide[i]; ++i) text[i] = (char)wide[i];
  text[i] = 0;
  record("wide comment %s, length field %d", text, length);
}

static void FilesAndPicture(void) {
  char program[256], copy[512], picture[512], text[256];
  int32_t r;
  qv_GetFolderPath(0, program, 0);
  snprintf(copy, sizeof copy, "%ssamples/out/file_copy.ekvx", program);
  snprintf(picture, sizeof picture, "%ssamples/out/file_probe.bmp", program);
  record("copy (%d)", qv_SaveCopyAs(copy, 1));
  record("copy in an older version (%d)", qv_SaveCopyAs(copy, 22));
  record("picture (%d)", qv_SaveImage(1, 0, picture));
  /* The demo part is left unsaved, without a question; then the copy opens. */
  r = qv_ClosePart(1, 0);
  record("close (%d) open %d", r, qv_IsPartOpen());
  record("open copy (%d)", qv_OpenPart(copy));
  text[0] = 0;
  record("comment read back (%d) %s", qv_GetPartComment(text, (int32_t)sizeof text), text);
  qv_GetPartInfoS(70, text);
  record("open part is the copy %d", strstr(text, "file_copy.ekvx") != NULL);
}

static void Package(void) {
  char root[512], name[300];
  int32_t count = -1, r;
  RecordFolder(root);
  strcat(root, "pkg");
  record("package root (%d)", qv_SetFilePackagePath(root));
  r = qv_GetPackageNumFiles(3, &count);
  name[0] = 0;
  qv_GetPackageFilename(3, 0, NULL, name);
  record("posts (%d) %d, first %s", r, count, name);
  r = qv_GetPackageNumFiles(0, &count);
  record("parts (%d) %d", r, count);
  record("beyond the last (%d)", qv_GetPackageFilename(0, count, NULL, name));
}

int32_t init_plugin(char* title) {
  strcpy(title, "File probe");
  return 0;
}

int32_t dispatch(int32_t command) {
  record("command %d", command);
  if (command != 2) return 0;
  Fields();
  Comment();
  FilesAndPicture();
  Package();
  return 0;
}
