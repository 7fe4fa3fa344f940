/* A stand-in for the hole recognition module with every entry the program binds; built a
   second time with KV_LACK_ENTRY defined, without "qvhf_CheckPart". */
#include <stdint.h>

static int32_t seen_init = -1;
static int32_t init_calls = 0;

int32_t init_plugin(int32_t* value) {
  seen_init = value ? *value : -2;
  ++init_calls;
  return 0;
}
int32_t dispatch(int32_t request) { return 40 + request; }
int32_t fake_seen_init(void) { return seen_init; }
int32_t fake_init_calls(void) { return init_calls; }

#define ENTRY(name) \
  int32_t name(void) { return 0; }
ENTRY(qvhf_LoadGroupInfo)
ENTRY(qvhf_FreeGroupInfo)
ENTRY(qvhf_GetNumGroup)
ENTRY(qvhf_GetGroupNumFeat)
ENTRY(qvhf_GetGroupInfo)
ENTRY(qvhf_GetGroupFeatList)
ENTRY(qvhf_ReverseHole)
ENTRY(qvhf_CopyPaste)
ENTRY(qvhf_ChangeHoleWG)
ENTRY(qvhf_GetNumFeat)
ENTRY(qvhf_GetFeatSelected)
ENTRY(qvhf_SetFeatSelected)
ENTRY(qvhf_GetNumGroups)
ENTRY(qvhf_GetGroupSelected)
ENTRY(qvhf_SetGroupSelected)
ENTRY(qvhf_CreateGroup)
#ifndef KV_LACK_ENTRY
ENTRY(qvhf_CheckPart)
#endif
ENTRY(qvhf_OpenFileCallback)
ENTRY(qvhf_ReloadBoreInfoCallback)
