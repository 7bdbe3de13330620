/* A pong server and a bare client for the status round trip (status_floor.h). */
#include "bench/status_floor.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

/* A real-time status byte with nothing to report: only the fixed bits. */
#define STATUS_IDLE 0x12

/* Turns off Nagle's coalescing so each small request or answer goes out at once instead of waiting
   for more data. */
static void set_no_delay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

/* Answers each 10 04 n, even when a request is split across reads. */
static void *serve(void *arg) {
  int fd = (int)(intptr_t)arg;
  unsigned char in[512], out[512];
  /* Carried across reads, so a request split as 10 | 04 01 is still answered. */
  int matched = 0; /* bytes of 10 04 seen so far */
  for (;;) {
    ssize_t n = read(fd, in, sizeof in);
    if (n <= 0) break;
    int answers = 0;
    for (ssize_t i = 0; i < n; ++i) {
      /* The byte after 10 04 is n whatever its value; it earns one idle answer. */
      if (matched == 2) {
        out[answers++] = STATUS_IDLE;
        matched = 0;
      } else if (in[i] == (matched == 0 ? 0x10 : 0x04)) {
        ++matched;
      } else {
        /* A mismatch restarts, but a stray 10 starts a new match: 10 10 04 01 is answered once. */
        matched = in[i] == 0x10 ? 1 : 0;
      }
    }
    /* Each answer needs at least one input byte of this read, so answers never exceed n and fit
       `out`; a short write ends the connection. */
    if (answers > 0 && write(fd, out, (size_t)answers) != answers) break;
  }
  close(fd);
  return NULL;
}

static void *accept_loop(void *arg) {
  int listener = (int)(intptr_t)arg;
  for (;;) {
    int fd = accept(listener, NULL, NULL);
    /* A failed accept is simply retried; the loop never ends. */
    if (fd < 0) continue;
    set_no_delay(fd);
    pthread_t t;
    if (pthread_create(&t, NULL, serve, (void *)(intptr_t)fd) != 0) {
      close(fd);
      continue;
    }
    pthread_detach(t);
  }
  return NULL;
}

static struct sockaddr_in loopback(int port) {
  struct sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons((uint16_t)port);
  return a;
}

int pong_server_start(void) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return 0;
  /* Port 0 lets the kernel pick a free port, which getsockname reads back after bind. */
  struct sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  if (bind(listener, (struct sockaddr *)&a, sizeof a) != 0 || listen(listener, 8) != 0 ||
      getsockname(listener, (struct sockaddr *)&a, &len) != 0) {
    close(listener);
    return 0;
  }
  pthread_t t;
  if (pthread_create(&t, NULL, accept_loop, (void *)(intptr_t)listener) != 0) {
    close(listener);
    return 0;
  }
  pthread_detach(t);
  /* Returned in host byte order; 0 is never a real bound port, so it doubles as failure. */
  return ntohs(a.sin_port);
}

int floor_connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  struct sockaddr_in a = loopback(port);
  if (connect(fd, (struct sockaddr *)&a, sizeof a) != 0) {
    close(fd);
    return -1;
  }
  set_no_delay(fd);
  return fd;
}

int floor_query_status(int fd) {
  /* Four DLE EOT requests, n = 1..4, sent in one write as the header describes. */
  static const unsigned char request[] = {0x10, 0x04, 0x01, 0x10, 0x04, 0x02, 0x10, 0x04, 0x03, 0x10, 0x04, 0x04};
  if (write(fd, request, sizeof request) != (ssize_t)sizeof request) return 0;
  unsigned char answer[4];
  size_t got = 0;
  /* TCP may split the four answers, so reads continue until all four have come; their values are
     not checked. */
  while (got < sizeof answer) {
    ssize_t n = read(fd, answer + got, sizeof answer - got);
    if (n <= 0) return 0;
    got += (size_t)n;
  }
  return 1;
}
