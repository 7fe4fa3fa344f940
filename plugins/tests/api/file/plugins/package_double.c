/* A package manager for the tests, through the exports alone. A package is a plain folder: the
   open part saved as "Parts/part.ekvx" with "Parts/part.INFO" beside it. Opening one copies the
   folder tree into the unpack folder, makes that the package root, marks the next part as coming
   from the package and opens the part the first INFO file names; the clean-up is counted. With
   close-on-create, making a package closes the open part as the package manager does after
   packing it. */
#include <dirent.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "plugins/api/qv_plugin.h"

int32_t qvi_CreatingAFilePackage(void);

static char gTarget[1024];
static char gUnpack[1024];
static int32_t gCleanups = 0;
static int32_t gCreatingSeen = -1;
static int32_t gCloseOnCreate = 0;

/* Copies folder from into folder to (made when missing); 0 on success. */
static int CopyTree(const char* from, const char* to) {
  DIR* d = opendir(from);
  struct dirent* e;
  int rc = 0;
  if (!d) return -1;
  mkdir(to, 0755);
  while (rc == 0 && (e = readdir(d)) != NULL) {
    char src[1024], dst[1024];
    struct stat st;
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    snprintf(src, sizeof src, "%s/%s", from, e->d_name);
    snprintf(dst, sizeof dst, "%s/%s", to, e->d_name);
    if (stat(src, &st) != 0) {
      rc = -1;
    } else if (S_ISDIR(st.st_mode)) {
      rc = CopyTree(src, dst);
    } else {
      FILE* in = fopen(src, "rb");
      FILE* out = in ? fopen(dst, "wb") : NULL;
      char buf[4096];
      size_t n;
      if (!in || !out) rc = -1;
      while (rc == 0 && (n = fread(buf, 1, sizeof buf, in)) > 0)
        if (fwrite(buf, 1, n, out) != n) rc = -1;
      if (out) fclose(out);
      if (in) fclose(in);
    }
  }
  closedir(d);
  return rc;
}

static int32_t CreatePackage(void) {
  char parts[1100], path[1200];
  FILE* info;
  gCreatingSeen = qvi_CreatingAFilePackage();
  mkdir(gTarget, 0755);
  snprintf(parts, sizeof parts, "%s/Parts", gTarget);
  mkdir(parts, 0755);
  snprintf(path, sizeof path, "%s/part.ekvx", parts);
  if (qv_SaveCopyAs(path, 1) != 0) return -3;
  snprintf(path, sizeof path, "%s/part.INFO", parts);
  info = fopen(path, "w");
  if (!info) return -4;
  fputs("part.ekvx\n", info);
  fclose(info);
  if (gCloseOnCreate) qv_ClosePart(1, 0);
  return 0;
}

static int32_t OpenPackage(const char* file) {
  char info[300], name[300], part[600];
  char* dot;
  if (!file || CopyTree(file, gUnpack) != 0) return -5;
  if (qv_SetFilePackagePath(gUnpack) != 0) return -6;
  if (qv_GetPackageFilename(0, 0, info, name) != 0) return -7;
  dot = strrchr(info, '.');
  if (!dot) return -8;
  *dot = 0;
  snprintf(part, sizeof part, "%s.ekvx", info);
  qv_SetNextPartFromFilePackage(1);
  return qv_OpenPart(part) == 0 ? 0 : -9;
}

static int32_t CleanupPackage(void) {
  ++gCleanups;
  return 0;
}

/* The callbacks registered; target: the folder a new package is made in; unpack: the root a
   package is unpacked into. */
int32_t package_double_install(const char* target, const char* unpack) {
  snprintf(gTarget, sizeof gTarget, "%s", target);
  snprintf(gUnpack, sizeof gUnpack, "%s", unpack);
  gCleanups = 0;
  gCreatingSeen = -1;
  gCloseOnCreate = 0;
  if (qv_AddNamedCallback("cbCreateFilePackage", (qv_named_callback_proc)CreatePackage) != 0) return -1;
  if (qv_AddNamedCallback("cbOpenFilePackage", (qv_named_callback_proc)OpenPackage) != 0) return -1;
  if (qv_AddNamedCallback("cbCleanupFilePackage", (qv_named_callback_proc)CleanupPackage) != 0) return -1;
  return 0;
}

void package_double_close_on_create(int32_t on) { gCloseOnCreate = on; }
int32_t package_double_cleanups(void) { return gCleanups; }
/* qvi_CreatingAFilePackage as the last package was made; -1 before any. */
int32_t package_double_creating_seen(void) { return gCreatingSeen; }
