/* Runs a program on an 80x25 pseudo-terminal as a fast terminal would, and times each screen
   it draws to that screen's last byte:

       pty_screens [-q QUIET_MS] [-f FIRST_MS] [-h HOLD_MS] [-e] PROGRAM [ARGUMENT...] -- [KEY...]

   The first screen is timed from the fork, each screen after it from the write of its key. A
   screen has ended when no byte has come for QUIET_MS (100): its time is that of its last
   byte. The first key is written no sooner than FIRST_MS after the start (a program may hold
   its first wait, as kax does for its jingle), each later one no sooner than HOLD_MS after
   the key before; always after the screen before has ended. The program's cursor position
   and attribute queries are answered at once (the cursor at the top left, a VT220 with
   ANSI colours). After the last screen the program is killed, or with -e waited for (10 s).

   Prints one line a screen, "screen MICROSECONDS BYTES", then "memory RSS PSS PRIVATE PEAK"
   in kB: the first three the most read from /proc while a screen waits for its key, the
   last the program's own peak from wait4. Static and small, so that the image the program
   is forked from lies far below any program it runs. */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char cursor_query[] = "\x1b[6n";
static const char attributes_query[] = "\x1b[c";
static const char cursor_answer[] = "\x1b[1;1R";
static const char attributes_answer[] = "\x1b[?62;22c";
enum { tail_bytes = 3, end_wait_ms = 10000 };

static double now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            perror("write");
            exit(1);
        }
        bytes += n;
        length -= (size_t)n;
    }
}

struct reader {
    int fd;
    char tail[tail_bytes]; /* the end of the bytes before, for a query split across reads */
    size_t tail_length;
    long bytes;     /* of the screen being drawn */
    double last_us; /* when its last byte came */
    int ended;      /* the program closed the terminal */
};

/* Answers each query whose last byte is among the new bytes, in order. */
static void answer(struct reader* r, const char* chunk, size_t length) {
    char seen[tail_bytes + 4096];
    memcpy(seen, r->tail, r->tail_length);
    memcpy(seen + r->tail_length, chunk, length);
    const size_t total = r->tail_length + length;
    for (size_t end = r->tail_length + 1; end <= total; ++end) {
        if (end >= 4 && memcmp(seen + end - 4, cursor_query, 4) == 0) {
            write_all(r->fd, cursor_answer, sizeof cursor_answer - 1);
        } else if (end >= 3 && memcmp(seen + end - 3, attributes_query, 3) == 0) {
            write_all(r->fd, attributes_answer, sizeof attributes_answer - 1);
        }
    }
    r->tail_length = total < tail_bytes ? total : tail_bytes;
    memcpy(r->tail, seen + total - r->tail_length, r->tail_length);
}

/* Reads what comes until `until_us`, or with until_us < 0 until the program is quiet for
   quiet_ms. */
static void read_until(struct reader* r, double until_us, int quiet_ms) {
    for (;;) {
        int timeout = quiet_ms;
        if (until_us >= 0) {
            const double left = until_us - now_us();
            if (left <= 0) return;
            timeout = (int)(left / 1000) + 1;
        }
        struct pollfd p = {.fd = r->fd, .events = POLLIN};
        const int ready = poll(&p, 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (until_us < 0) return;
            continue;
        }
        char chunk[4096];
        const ssize_t n = read(r->fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { /* EIO: the program's side is closed */
            r->ended = 1;
            return;
        }
        r->last_us = now_us();
        r->bytes += n;
        answer(r, chunk, (size_t)n);
    }
}

/* Keeps the most RSS, PSS and private memory in kB the running process has had at a look. */
static void look_at_memory(pid_t pid, long most[3]) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
    FILE* f = fopen(path, "r");
    if (f == NULL) return;
    char line[256];
    long value = 0, now[3] = {0, 0, 0};
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "Rss: %ld", &value) == 1) now[0] = value;
        if (sscanf(line, "Pss: %ld", &value) == 1) now[1] = value;
        if (sscanf(line, "Private_Clean: %ld", &value) == 1) now[2] += value;
        if (sscanf(line, "Private_Dirty: %ld", &value) == 1) now[2] += value;
    }
    fclose(f);
    for (int i = 0; i < 3; ++i) {
        if (now[i] > most[i]) most[i] = now[i];
    }
}

static int usage(const char* self) {
    fprintf(
        stderr,
        "usage: %s [-q QUIET_MS] [-f FIRST_MS] [-h HOLD_MS] [-e] PROGRAM [ARG...] -- [KEY...]\n",
        self);
    return 2;
}

int main(int argc, char** argv) {
    int quiet_ms = 100, first_ms = 0, hold_ms = 0, wait_end = 0, option;
    while ((option = getopt(argc, argv, "+q:f:h:e")) != -1) {
        switch (option) {
            case 'q':
                quiet_ms = atoi(optarg);
                break;
            case 'f':
                first_ms = atoi(optarg);
                break;
            case 'h':
                hold_ms = atoi(optarg);
                break;
            case 'e':
                wait_end = 1;
                break;
            default:
                return usage(argv[0]);
        }
    }
    int keys = optind;
    while (keys < argc && strcmp(argv[keys], "--") != 0) ++keys;
    if (keys == optind || keys == argc) return usage(argv[0]);
    argv[keys++] = NULL; /* the program's arguments end here */

    struct winsize size = {.ws_row = 25, .ws_col = 80};
    int master = -1, slave = -1;
    if (openpty(&master, &slave, NULL, NULL, &size) != 0) {
        perror("openpty");
        return 1;
    }
    const double start_us = now_us();
    const pid_t child = fork();
    if (child < 0) {
        perror("fork");
        return 1;
    }
    if (child == 0) {
        close(master);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        execv(argv[optind], argv + optind);
        perror(argv[optind]);
        _exit(127);
    }
    close(slave);

    struct reader r = {.fd = master};
    long memory[3] = {0, 0, 0};
    read_until(&r, -1, quiet_ms);
    double key_us = start_us, next_us = start_us + first_ms * 1e3;
    for (int k = keys;; ++k) {
        if (k < argc) read_until(&r, next_us, quiet_ms); /* what comes while the screen waits */
        printf("screen %.1f %ld\n", r.last_us > key_us ? r.last_us - key_us : 0.0, r.bytes);
        look_at_memory(child, memory);
        if (k >= argc || r.ended) break;
        r.bytes = 0;
        key_us = now_us();
        next_us = key_us + hold_ms * 1e3;
        write_all(master, argv[k], strlen(argv[k]));
        read_until(&r, -1, quiet_ms);
    }

    int status = 0;
    struct rusage used;
    pid_t ended = 0;
    if (wait_end) {
        const double end_us = now_us() + end_wait_ms * 1e3;
        while ((ended = wait4(child, &status, WNOHANG, &used)) == 0 && now_us() < end_us) {
            if (r.ended) {
                poll(NULL, 0, 10);
            } else {
                read_until(&r, now_us() + 50e3, quiet_ms); /* keeps its output flowing */
            }
        }
    }
    if (ended <= 0) {
        kill(child, SIGKILL);
        while (wait4(child, &status, 0, &used) < 0 && errno == EINTR) {
        }
    }
    printf("memory %ld %ld %ld %ld\n", memory[0], memory[1], memory[2], used.ru_maxrss);
    if (wait_end && !WIFEXITED(status)) {
        fprintf(stderr, "%s did not end\n", argv[optind]);
        return 1;
    }
    return 0;
}
