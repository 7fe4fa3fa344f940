/* A program that ends while a thread-local block of a loaded module starts 16 bytes past a page,
   the offset the sanitizer runtime's __tls_get_addr watcher takes for an old glibc's block header.
   The block holds the only pointer to a heap block, so the leak checker must still see it.

   tls_exit_probe <module> main|thread [leak]
     main    the main thread's block is placed; thread: a second thread's, which is still running
             at exit
     leak    one block of 77 bytes is lost on purpose, so the leak checker must report it
   Prints "placed <address>" once the block is where it must be; exit status 3 when it could not
   be placed, 2 when the module cannot be used. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef void** (*HoldFn)(void*);

static HoldFn hold;
/* The placing blocks stay reachable: only the 77-byte block may be reported. */
static void* fillers[65536];
static int fillerCount;

/* A thread's first touch of the module allocates its 24-byte block from the same size class as
   malloc(24); fresh chunks of a class come out one after another, 48 bytes apart (24 bytes, the
   chunk header and alignment). So 24-byte blocks are taken until one starts 32 bytes before a page:
   the next chunk's user part, the module's block, then starts 16 bytes past the page. */
static void** PlaceBlock(void) {
  while (fillerCount < 65536) {
    void* p = malloc(24);
    fillers[fillerCount++] = p;
    if ((uintptr_t)p % 4096 == 4096 - 32) break;
  }
  void* payload = malloc(100);
  void** block = hold(payload);
  if ((uintptr_t)block % 4096 == 16) return block;
  hold(NULL);
  free(payload);
  return NULL;
}

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
static int outcome; /* 0 pending, 1 placed, -1 missed */
static void** placed;

static void* Worker(void* arg) {
  (void)arg;
  void** block = PlaceBlock();
  pthread_mutex_lock(&lock);
  placed = block;
  outcome = block ? 1 : -1;
  pthread_cond_signal(&changed);
  pthread_mutex_unlock(&lock);
  /* A placed block's thread stays alive to the end, as a renderer's helper thread does. */
  if (block)
    for (;;) pause();
  return NULL;
}

static __attribute__((noinline)) void Lose(void) {
  void* volatile p = malloc(77);
  memset((void*)p, 0, 77);
  p = NULL;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: tls_exit_probe <module> main|thread [leak]\n");
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  hold = module ? (HoldFn)dlsym(module, "kv_tls_hold") : NULL;
  if (!hold) {
    fprintf(stderr, "cannot use %s: %s\n", argv[1], dlerror());
    return 2;
  }
  void** block = NULL;
  if (strcmp(argv[2], "thread") == 0) {
    /* A thread whose block missed the offset ends, and another tries. */
    for (int attempt = 0; attempt < 16 && !block; ++attempt) {
      pthread_t t;
      outcome = 0;
      if (pthread_create(&t, NULL, Worker, NULL) != 0) return 2;
      pthread_mutex_lock(&lock);
      while (outcome == 0) pthread_cond_wait(&changed, &lock);
      block = placed;
      pthread_mutex_unlock(&lock);
      if (block)
        pthread_detach(t);
      else
        pthread_join(t, NULL);
    }
  } else {
    block = PlaceBlock();
  }
  if (!block) {
    fprintf(stderr, "the block could not be placed 16 bytes past a page\n");
    return 3;
  }
  printf("placed %p\n", (void*)block);
  fflush(stdout);
  if (argc > 3 && strcmp(argv[3], "leak") == 0) Lose();
  return 0;
}
