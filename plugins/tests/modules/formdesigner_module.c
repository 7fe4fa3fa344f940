/* A stand-in for the resource editor module: it records the calls it gets into the file named by
   KV_MODULE_RECORD. */
#include <stdio.h>
#include <stdlib.h>

static void record(const char* what, const char* text, int n) {
  const char* path = getenv("KV_MODULE_RECORD");
  FILE* f = path ? fopen(path, "a") : NULL;
  if (!f) return;
  fprintf(f, "%s %s %d\n", what, text, n);
  fclose(f);
}

void qv_ChangeParentFolder(const char* folder) { record("parent", folder, 0); }
void qv_ResExport(int n) { record("export", "-", n); }
void qv_ResImport(void) { record("import", "-", 0); }
