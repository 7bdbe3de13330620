/* The floors of decoding and printing, in plain C against the same
 * libraries: libpng or libjpeg-turbo decode to RGB, then the grey
 * conversion and ordered dither loop of the raster pipeline, packed eight
 * dots a byte. Also the encoders that make the benchmark's pictures. */
#ifndef ROLLWISE_BENCH_DECODE_FLOOR_H
#define ROLLWISE_BENCH_DECODE_FLOOR_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Each returns 0 on failure; `bits` must hold (width + 7) / 8 x height bytes. */
int floor_png_print(const unsigned char *png, size_t size, unsigned char *bits, int width, int height);
int floor_jpeg_print(const unsigned char *jpeg, size_t size, unsigned char *bits, int width, int height);

/* Encoded RGB pictures in a malloc'd buffer (the caller frees), or null. */
unsigned char *encode_png(const unsigned char *rgb, int width, int height, size_t *size);
unsigned char *encode_jpeg(const unsigned char *rgb, int width, int height, int quality, size_t *size);

#ifdef __cplusplus
}
#endif

#endif
