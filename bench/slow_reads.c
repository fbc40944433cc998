/* A slow medium for the installation benchmarks, without a device of its own:
 * preloaded (LD_PRELOAD) into the installer's processes, it delays every read
 * of a file below SLOW_READS_DIR so that those reads, taken together, go at
 * SLOW_READS_RATE bytes a second (one budget for every thread of the process,
 * as one drive would serve them), and adds up the bytes they returned, written
 * to SLOW_READS_COUNT (one line "<bytes>" a process, appended) at its end.
 *
 * The kernel's page cache still holds the files, so what it models is a
 * medium whose rate is the only limit: no seek time, no read-ahead of the
 * drive's own. Wine's processes get their files' descriptors from wineserver,
 * so a descriptor is told by the path that /proc gives for it, looked up the
 * first time it is read from and forgotten when it is closed.
 *
 *   cc -shared -fPIC -O2 -o slow_reads.so bench/slow_reads.c -ldl -lpthread
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#define MAX_FDS 4096

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static signed char kind[MAX_FDS]; /* 0 unknown, 1 below the folder, -1 not */
static const char* dir;
static size_t dir_len;
static double rate;
static double next_free; /* when the medium has delivered every read so far */
static unsigned long long total;

static ssize_t (*real_read)(int, void*, size_t);
static ssize_t (*real_pread64)(int, void*, size_t, off64_t);
static ssize_t (*real_readv)(int, const struct iovec*, int);
static int (*real_close)(int);

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

__attribute__((constructor)) static void init(void) {
  real_read = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
  real_pread64 = (ssize_t(*)(int, void*, size_t, off64_t))dlsym(RTLD_NEXT, "pread64");
  real_readv = (ssize_t(*)(int, const struct iovec*, int))dlsym(RTLD_NEXT, "readv");
  real_close = (int (*)(int))dlsym(RTLD_NEXT, "close");
  dir = getenv("SLOW_READS_DIR");
  dir_len = dir ? strlen(dir) : 0;
  const char* r = getenv("SLOW_READS_RATE");
  rate = r ? atof(r) : 4e6;
}

__attribute__((destructor)) static void fini(void) {
  const char* out = getenv("SLOW_READS_COUNT");
  if (out == NULL || total == 0) return;
  int fd = open(out, O_WRONLY | O_APPEND | O_CREAT, 0644);
  if (fd < 0) return;
  char line[32];
  int n = snprintf(line, sizeof line, "%llu\n", total);
  if (write(fd, line, (size_t)n) < 0) { /* nothing to do */ }
  real_close(fd);
}

static int on_medium(int fd) {
  if (dir_len == 0 || fd < 0 || fd >= MAX_FDS) return 0;
  if (kind[fd] == 0) {
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    kind[fd] = n > 0 && (size_t)n > dir_len && memcmp(path, dir, dir_len) == 0 && path[dir_len] == '/' ? 1 : -1;
  }
  return kind[fd] == 1;
}

/* The time the medium takes for `n` more bytes: they come after the reads
 * before them, at the rate, and an idle medium saves up no time. */
static void account(ssize_t n) {
  if (n <= 0) return;
  pthread_mutex_lock(&lock);
  total += (unsigned long long)n;
  double t = now();
  double due = (next_free > t ? next_free : t) + (double)n / rate;
  next_free = due;
  pthread_mutex_unlock(&lock);
  double wait = due - now();
  if (wait > 0) {
    struct timespec t = {(time_t)wait, (long)((wait - (double)(time_t)wait) * 1e9)};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }
}

ssize_t read(int fd, void* buf, size_t n) {
  ssize_t got = real_read(fd, buf, n);
  if (on_medium(fd)) account(got);
  return got;
}

ssize_t pread64(int fd, void* buf, size_t n, off64_t at) {
  ssize_t got = real_pread64(fd, buf, n, at);
  if (on_medium(fd)) account(got);
  return got;
}
ssize_t pread(int fd, void* buf, size_t n, off_t at) { return pread64(fd, buf, n, at); }

ssize_t readv(int fd, const struct iovec* v, int count) {
  ssize_t got = real_readv(fd, v, count);
  if (on_medium(fd)) account(got);
  return got;
}

int close(int fd) {
  if (fd >= 0 && fd < MAX_FDS) kind[fd] = 0;
  return real_close(fd);
}
