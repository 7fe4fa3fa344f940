// Keeps a copy of every NC program a process writes: preloaded (LD_PRELOAD) into a test or bench
// binary with NC_CAPTURE_DIR set, each close of a file whose name ends in .nc, .ngc or .tap
// (any case) that was open for writing copies it to NC_CAPTURE_DIR/<sequence>_<name>. Two runs of
// the same binary then pair their programs by sequence, for scripts/check_pose_words.py.
//   cc -shared -fPIC -O2 -o nc_capture.so scripts/nc_capture.c -ldl
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static int (*real_close)(int);
static int (*real_fclose)(FILE*);
static unsigned long sequence;

static int IsProgram(const char* path) {
  const char* dot = strrchr(path, '.');
  return dot && (!strcasecmp(dot, ".nc") || !strcasecmp(dot, ".ngc") || !strcasecmp(dot, ".tap"));
}

static void Keep(int fd) {
  const char* dir = getenv("NC_CAPTURE_DIR");
  if (!dir || fd < 0) return;
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return;
  char link[64], path[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = 0;
  if (!IsProgram(path)) return;
  const char* base = strrchr(path, '/');
  base = base ? base + 1 : path;
  char out[PATH_MAX];
  snprintf(out, sizeof out, "%s/%06lu_%s", dir, __atomic_add_fetch(&sequence, 1, __ATOMIC_RELAXED), base);
  int in = open(path, O_RDONLY);
  if (in < 0) return;
  int to = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (to >= 0) {
    char buf[65536];
    ssize_t r;
    while ((r = read(in, buf, sizeof buf)) > 0)
      if (write(to, buf, (size_t)r) != r) break;
    if (!real_close) real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
    real_close(to);
  }
  if (!real_close) real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  real_close(in);
}

int close(int fd) {
  if (!real_close) real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  Keep(fd);
  return real_close(fd);
}

int fclose(FILE* f) {
  if (!real_fclose) real_fclose = (int (*)(FILE*))dlsym(RTLD_NEXT, "fclose");
  if (f) {
    fflush(f);
    Keep(fileno(f));
  }
  return real_fclose(f);
}
