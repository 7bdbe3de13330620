/* The floor of the real-time status round trip, in plain C: a pong server
 * that answers every DLE EOT n at once, and a bare blocking client that
 * asks it for the four status bytes as the library's query does. */
#ifndef ROLLWISE_BENCH_STATUS_FLOOR_H
#define ROLLWISE_BENCH_STATUS_FLOOR_H

#ifdef __cplusplus
extern "C" {
#endif

/* Listens on 127.0.0.1 (a free port, returned) and serves every connection
 * on a thread of its own until the process ends; 0 on failure. */
int pong_server_start(void);

/* A connected TCP socket with the options the library's TCP port sets, or -1. */
int floor_connect(int port);
/* DLE EOT 1..4 in one write, then the four answers: 1 when all came. */
int floor_query_status(int fd);

#ifdef __cplusplus
}
#endif

#endif
