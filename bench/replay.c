/* The yardstick of a one-shot command over UDP: a minimal static client that
 * sends the request frames the tool sent, one after the other, and waits for
 * each reply, then exits. It knows nothing of the frames.
 *
 *   zv_bench_replay record FRAMES PORT READY-FILE
 *       a relay on 127.0.0.1: it binds a free port, writes its number to
 *       READY-FILE, passes each datagram of its one client on to 127.0.0.1
 *       PORT and each answer back, and records the requests in FRAMES with
 *       the number of answer datagrams each got. It stops after two seconds
 *       without traffic and prints "requests R replies N".
 *   zv_bench_replay FRAMES PORT
 *       sends each recorded request to 127.0.0.1 PORT and waits (at most
 *       five seconds) for as many datagrams as it got then; prints
 *       "requests R replies N", exits 1 when a reply was missing.
 *
 * FRAMES holds one record per request: its length and its number of answer
 * datagrams (two bytes each, little-endian), then its bytes.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

enum { kMaxDatagram = 65536 };

static struct sockaddr_in Loopback(unsigned port) {
    struct sockaddr_in a;
    memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((unsigned short)port);
    return a;
}

static int WriteAll(int fd, const void* p, size_t n) {
    const unsigned char* b = (const unsigned char*)p;
    while (n > 0) {
        ssize_t w = write(fd, b, n);
        if (w <= 0) return -1;
        b += w;
        n -= (size_t)w;
    }
    return 0;
}

/* The request held back until its answers are counted. */
static unsigned char pending[kMaxDatagram];
static size_t pendingLength;
static unsigned pendingReplies;
static int havePending;

static int FlushPending(int out) {
    unsigned char head[4];
    if (!havePending) return 0;
    head[0] = (unsigned char)(pendingLength & 0xFF);
    head[1] = (unsigned char)(pendingLength >> 8);
    head[2] = (unsigned char)(pendingReplies & 0xFF);
    head[3] = (unsigned char)(pendingReplies >> 8);
    havePending = 0;
    return WriteAll(out, head, sizeof head) || WriteAll(out, pending, pendingLength) ? -1 : 0;
}

static int Record(const char* frames, unsigned port, const char* ready) {
    static unsigned char buf[kMaxDatagram];
    struct sockaddr_in front = Loopback(0), peer = Loopback(port), client;
    socklen_t len = sizeof front;
    int in = socket(AF_INET, SOCK_DGRAM, 0), up = socket(AF_INET, SOCK_DGRAM, 0);
    int out = open(frames, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    unsigned long requests = 0, replies = 0;
    int haveClient = 0;
    char text[16];
    int fd;
    if (in < 0 || up < 0 || out < 0 || bind(in, (struct sockaddr*)&front, sizeof front) != 0 ||
        getsockname(in, (struct sockaddr*)&front, &len) != 0 ||
        connect(up, (struct sockaddr*)&peer, sizeof peer) != 0) {
        perror("zv_bench_replay record");
        return 1;
    }
    fd = open(ready, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    snprintf(text, sizeof text, "%u\n", (unsigned)ntohs(front.sin_port));
    if (fd < 0 || WriteAll(fd, text, strlen(text)) != 0) return 1;
    close(fd);
    for (;;) {
        struct pollfd p[2] = {{in, POLLIN, 0}, {up, POLLIN, 0}};
        int r = poll(p, 2, 2000);
        if (r == 0) break;
        if (r < 0) continue;
        if (p[0].revents & POLLIN) {
            socklen_t clen = sizeof client;
            ssize_t n = recvfrom(in, buf, sizeof buf, 0, (struct sockaddr*)&client, &clen);
            if (n >= 0) {
                haveClient = 1;
                if (FlushPending(out) != 0) return 1;
                memcpy(pending, buf, (size_t)n);
                pendingLength = (size_t)n;
                pendingReplies = 0;
                havePending = 1;
                ++requests;
                send(up, buf, (size_t)n, 0);
            }
        }
        if (p[1].revents & (POLLIN | POLLERR)) {
            ssize_t n = recv(up, buf, sizeof buf, 0);
            if (n >= 0 && haveClient) {
                if (havePending) ++pendingReplies;
                ++replies;
                sendto(in, buf, (size_t)n, 0, (struct sockaddr*)&client, sizeof client);
            }
        }
    }
    if (FlushPending(out) != 0 || close(out) != 0) return 1;
    printf("requests %lu replies %lu\n", requests, replies);
    return 0;
}

static int Replay(const char* frames, unsigned port) {
    static unsigned char buf[kMaxDatagram];
    struct sockaddr_in peer = Loopback(port);
    struct timeval limit = {5, 0};
    struct stat st;
    unsigned char* all;
    size_t at = 0, got = 0;
    unsigned long requests = 0, replies = 0, missing = 0;
    int fd = open(frames, O_RDONLY), s;
    if (fd < 0 || fstat(fd, &st) != 0) return 1;
    all = (unsigned char*)malloc((size_t)st.st_size + 1);
    while (all && got < (size_t)st.st_size) {
        ssize_t n = read(fd, all + got, (size_t)st.st_size - got);
        if (n <= 0) return 1;
        got += (size_t)n;
    }
    close(fd);
    s = socket(AF_INET, SOCK_DGRAM, 0);
    if (!all || s < 0 || connect(s, (struct sockaddr*)&peer, sizeof peer) != 0 ||
        setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0)
        return 1;
    while (at + 4 <= got) {
        size_t length = (size_t)all[at] | (size_t)all[at + 1] << 8;
        unsigned answers = (unsigned)all[at + 2] | (unsigned)all[at + 3] << 8;
        if (at + 4 + length > got) return 1;
        if (send(s, all + at + 4, length, 0) < 0) return 1;
        ++requests;
        at += 4 + length;
        for (; answers > 0; --answers) {
            if (recv(s, buf, sizeof buf, 0) < 0) {
                missing += answers;
                break;
            }
            ++replies;
        }
    }
    printf("requests %lu replies %lu\n", requests, replies);
    return missing ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc == 5 && strcmp(argv[1], "record") == 0)
        return Record(argv[2], (unsigned)atoi(argv[3]), argv[4]);
    if (argc == 3) return Replay(argv[1], (unsigned)atoi(argv[2]));
    fprintf(stderr,
            "usage: zv_bench_replay record FRAMES PORT READY-FILE\n"
            "       zv_bench_replay FRAMES PORT\n");
    return 2;
}
