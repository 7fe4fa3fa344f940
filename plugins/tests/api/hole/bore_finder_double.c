/* A double of the hole recognition module: every entry the program binds, each counting its
   calls, keeping its first integer argument and answering a code of its own (500 + its place). */
#include <stdint.h>
#include <string.h>

/* The position in this list is the entry's identity: the number each function below hands to
   seen() must match it. qvhf_ReverseHole is names[6], so it passes 6 and answers 506. A new entry
   needs its name, its number and a larger ENTRIES. */
#define ENTRIES 19
static const char* const names[ENTRIES] = {
    "qvhf_LoadGroupInfo", "qvhf_FreeGroupInfo", "qvhf_GetNumGroup", "qvhf_GetGroupNumFeat",
    "qvhf_GetGroupInfo", "qvhf_GetGroupFeatList", "qvhf_ReverseHole", "qvhf_CopyPaste",
    "qvhf_ChangeHoleWG", "qvhf_GetNumFeat", "qvhf_GetFeatSelected", "qvhf_SetFeatSelected",
    "qvhf_GetNumGroups", "qvhf_GetGroupSelected", "qvhf_SetGroupSelected", "qvhf_CreateGroup",
    "qvhf_CheckPart", "qvhf_OpenFileCallback", "qvhf_ReloadBoreInfoCallback"};
/* Zero when the module is loaded and never reset here, so counts add up over all calls. */
static int32_t calls[ENTRIES];
static int32_t firsts[ENTRIES];
static int32_t inits;

/* Only the latest argument is kept; entries without an integer argument pass 0. */
static int32_t seen(int i, int32_t first) {
  ++calls[i];
  firsts[i] = first;
  return 500 + i;
}

static int place(const char* name) {
  for (int i = 0; i < ENTRIES; ++i)
    if (strcmp(names[i], name) == 0) return i;
  return -1;
}

/* -1 means an unknown name, while 0 means a known entry that has not been called. */
int32_t double_calls(const char* name) { int i = place(name); return i < 0 ? -1 : calls[i]; }
int32_t double_first(const char* name) { int i = place(name); return i < 0 ? -1 : firsts[i]; }
int32_t double_inits(void) { return inits; }

/* Counted apart from the table, as its name is not in the list; value is left unwritten. */
int32_t init_plugin(int32_t* value) { (void)value; ++inits; return 0; }

int32_t qvhf_LoadGroupInfo(int32_t a, void* p) { (void)p; return seen(0, a); }
int32_t qvhf_FreeGroupInfo(void* p) { (void)p; return seen(1, 0); }
int32_t qvhf_GetNumGroup(void* a, void* b) { (void)a; (void)b; return seen(2, 0); }
/* The group number is kept, being the first integer although it is the second parameter. */
int32_t qvhf_GetGroupNumFeat(void* a, int32_t g, void* b) { (void)a; (void)b; return seen(3, g); }
int32_t qvhf_GetGroupInfo(void) { return seen(4, 0); }
int32_t qvhf_GetGroupFeatList(void* a, int32_t g, void* b) { (void)a; (void)b; return seen(5, g); }
int32_t qvhf_ReverseHole(int32_t h) { return seen(6, h); }
int32_t qvhf_CopyPaste(int32_t m) { return seen(7, m); }
int32_t qvhf_ChangeHoleWG(int32_t a, int32_t b, int32_t c, int32_t d) { (void)b; (void)c; (void)d; return seen(8, a); }
/* Writes a fixed 7 through a non-null pointer, so a caller can see that its output argument
   arrived. */
int32_t qvhf_GetNumFeat(void* p) { if (p) *(int32_t*)p = 7; return seen(9, 0); }
int32_t qvhf_GetFeatSelected(int32_t f, void* p) { (void)p; return seen(10, f); }
int32_t qvhf_SetFeatSelected(int32_t f, int32_t on) { (void)on; return seen(11, f); }
int32_t qvhf_GetNumGroups(void* p) { (void)p; return seen(12, 0); }
int32_t qvhf_GetGroupSelected(int32_t g, void* p) { (void)p; return seen(13, g); }
int32_t qvhf_SetGroupSelected(int32_t g, int32_t on) { (void)on; return seen(14, g); }
int32_t qvhf_CreateGroup(void* a, void* b) { (void)a; (void)b; return seen(15, 0); }
int32_t qvhf_CheckPart(int32_t a, int32_t b, int32_t* c1, int32_t* f, int32_t* c2, char* m) {
  (void)b; (void)c1; (void)c2;
  /* Only the flag and the message are written, each if given; c1 and c2 keep the caller's values. */
  if (f) *f = 0;
  if (m) m[0] = 0;
  return seen(16, a);
}
int32_t qvhf_OpenFileCallback(int32_t version) { return seen(17, version); }
int32_t qvhf_ReloadBoreInfoCallback(int32_t which) { return seen(18, which); }
