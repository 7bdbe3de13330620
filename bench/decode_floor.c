/* Plain C use of libpng and libjpeg-turbo, as any program would decode a
 * picture, followed by the raster pipeline's grey conversion and ordered
 * dither written out as a plain loop. */
#include "decode_floor.h"

#include <setjmp.h>
#include <stdio.h> /* jpeglib.h needs FILE */
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>

/* The 16 x 16 thresholds row by row, built on first use by make_dither; until then every entry is
   zero. */
static unsigned char dither[256];

/* The 16 x 16 Bayer matrix, M(2n) = [4M, 4M + 2; 4M + 3, 4M + 1], with its
 * one 255 lowered to 254. */
static void make_dither(void) {
  /* Each pass reads only the top-left size x size block and writes all four quadrants of the
     doubled block, so after sizes 1, 2, 4 and 8 all 256 values 0..255 are set; m[0][1], for
     example, goes 2, 8, 32, 128. */
  int m[16][16] = {{0}};
  for (int size = 1; size < 16; size *= 2)
    for (int y = size - 1; y >= 0; --y)
      for (int x = size - 1; x >= 0; --x) {
        const int v = 4 * m[y][x];
        m[y][x] = v;
        m[y][x + size] = v + 2;
        m[y + size][x] = v + 3;
        m[y + size][x + size] = v + 1;
      }
  /* Flattened so that row y starts at dither + y * 16, which is how dither_rgb indexes it. */
  for (int i = 0; i < 256; ++i) dither[i] = (unsigned char)m[i / 16][i % 16];
  /* m[15][0] comes out 3, 15, 63, 255; since a dot is printed when grey <= threshold, a 255 there
     would blacken pure white, and 254 keeps white blank. */
  dither[15 * 16] = 254;
}

static void dither_rgb(const unsigned char *rgb, int width, int height, unsigned char *bits) {
  /* Lazy build: dither[1] is 128 once the table exists, so a zero means it has not been built yet. */
  if (dither[1] == 0) make_dither();
  /* Rows pack eight dots a byte and round up: width 576 gives 72 bytes, 577 gives 73 with seven
     spare bits left zero. */
  const int rowBytes = (width + 7) / 8;
  /* The loop only sets bits, so the whole output must start white. */
  memset(bits, 0, (size_t)rowBytes * height);
  for (int y = 0; y < height; ++y) {
    const unsigned char *p = rgb + (size_t)y * width * 3;
    const unsigned char *m = dither + (y % 16) * 16;
    unsigned char *row = bits + (size_t)y * rowBytes;
    for (int x = 0; x < width; ++x, p += 3) {
      /* The weights add up to 1, so the truncated luma stays in 0..255. */
      const unsigned char grey = (unsigned char)(0.587 * p[1] + 0.299 * p[0] + 0.114 * p[2]);
      /* Bit 7 is the leftmost dot: x = 0 sets 0x80 of byte 0, x = 9 sets 0x40 of byte 1. */
      if (grey <= m[x % 16]) row[x / 8] |= (unsigned char)(0x80 >> (x % 8));
    }
  }
}

/* ---- PNG ---- */

struct png_source {
  /* The whole encoded picture; `at` is the read cursor and never passes `size`, so size - at
     cannot wrap. */
  const unsigned char *data;
  size_t size, at;
};

/* libpng's read callback; it must deliver exactly n bytes or not return. */
static void read_png_bytes(png_structp png, png_bytep out, size_t n) {
  struct png_source *s = png_get_io_ptr(png);
  /* A short input ends in png_error, which longjmps back to the setjmp in floor_png_print instead
     of returning. */
  if (s->size - s->at < n) png_error(png, "cut");
  memcpy(out, s->data + s->at, n);
  s->at += n;
}

/* Decodes only a picture of exactly width x height, 8-bit RGB; any other picture, or a decoding
   error, returns 0 and leaves `bits` untouched. */
int floor_png_print(const unsigned char *data, size_t size, unsigned char *bits, int width, int height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  struct png_source source = {data, size, 0};
  /* Volatile because they are changed after setjmp and read again after a possible longjmp. */
  unsigned char *volatile rgb = NULL;
  png_bytep *volatile rows = NULL;
  volatile int ok = 0;
  /* setjmp returns nonzero when libpng fails later; control then skips to the cleanup below with
     ok still 0. */
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_set_read_fn(png, &source, read_png_bytes);
    png_read_info(png, info);
    if ((int)png_get_image_width(png, info) == width && (int)png_get_image_height(png, info) == height &&
        png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8) {
      rgb = malloc((size_t)width * height * 3);
      rows = malloc(sizeof(png_bytep) * height);
      /* Every row pointer lands in the one RGB buffer, three bytes a pixel, so png_read_image
         fills it contiguously. */
      for (int y = 0; y < height; ++y) rows[y] = rgb + (size_t)y * width * 3;
      png_read_image(png, rows);
      png_read_end(png, NULL);
      dither_rgb(rgb, width, height, bits);
      ok = 1;
    }
  }
  /* Cleanup shared by success, mismatch and error paths; free of a still-null pointer does
     nothing. */
  png_destroy_read_struct(&png, &info, NULL);
  free(rows);
  free(rgb);
  return ok;
}

/* Growable output buffer for encode_png; `size` bytes are used out of `capacity`. */
struct png_sink {
  unsigned char *data;
  size_t size, capacity;
};

static void write_png_bytes(png_structp png, png_bytep in, size_t n) {
  struct png_sink *s = png_get_io_ptr(png);
  if (s->capacity - s->size < n) {
    /* Grows to twice what is needed, e.g. size 100 plus n 50 gives capacity 300; the first write
       of 8 bytes from empty gives 16. */
    s->capacity = 2 * (s->size + n);
    s->data = realloc(s->data, s->capacity);
  }
  memcpy(s->data + s->size, in, n);
  s->size += n;
}

/* Nothing to flush: the output stays in memory. */
static void flush_png(png_structp png) { (void)png; }

unsigned char *encode_png(const unsigned char *rgb, int width, int height, size_t *size) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  struct png_sink sink = {NULL, 0, 0};
  /* Error path of any later libpng call: the partial buffer is freed and null returned. */
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    free(sink.data);
    return NULL;
  }
  png_set_write_fn(png, &sink, write_png_bytes, flush_png);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  /* Rows are taken straight from the caller's packed RGB, width * 3 bytes apart. */
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + (size_t)y * width * 3);
  png_write_end(png, info);
  /* The sink buffer is not freed here; ownership passes to the caller with *size. */
  png_destroy_write_struct(&png, &info);
  *size = sink.size;
  return sink.data;
}

/* ---- JPEG ---- */

struct jpeg_failure {
  /* The manager is the first member, so the cinfo->err pointer libjpeg hands back can be cast to
     the whole struct in jpeg_fail. */
  struct jpeg_error_mgr manager;
  jmp_buf jump;
};

/* libjpeg's default error_exit ends the process; this one jumps back to the caller's setjmp
   instead. */
static void jpeg_fail(j_common_ptr cinfo) { longjmp(((struct jpeg_failure *)cinfo->err)->jump, 1); }

int floor_jpeg_print(const unsigned char *data, size_t size, unsigned char *bits, int width, int height) {
  struct jpeg_decompress_struct cinfo;
  struct jpeg_failure failure;
  unsigned char *volatile rgb = NULL;
  volatile int ok = 0;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_fail;
  jpeg_create_decompress(&cinfo);
  /* Any libjpeg error from here on arrives as setjmp returning 1 and falls through to the cleanup
     with ok still 0. */
  if (setjmp(failure.jump) == 0) {
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    /* Set after the header is read and before decompression starts, so libjpeg converts whatever
       the file holds to RGB. */
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    /* The output size is known only after jpeg_start_decompress; a mismatch skips decoding and
       jpeg_destroy_decompress aborts the rest. */
    if ((int)cinfo.output_width == width && (int)cinfo.output_height == height) {
      rgb = malloc((size_t)width * height * 3);
      /* One scanline at a time, each written to its own row of the RGB buffer. */
      while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = rgb + (size_t)cinfo.output_scanline * width * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
      }
      jpeg_finish_decompress(&cinfo);
      dither_rgb(rgb, width, height, bits);
      ok = 1;
    }
  }
  jpeg_destroy_decompress(&cinfo);
  free(rgb);
  return ok;
}

/* Encodes packed RGB at the given quality into a buffer that jpeg_mem_dest allocates and grows; on
   error it is freed and null returned. */
unsigned char *encode_jpeg(const unsigned char *rgb, int width, int height, int quality, size_t *size) {
  struct jpeg_compress_struct cinfo;
  struct jpeg_failure failure;
  unsigned char *out = NULL;
  unsigned long length = 0;
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = jpeg_fail;
  jpeg_create_compress(&cinfo);
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    free(out);
    return NULL;
  }
  jpeg_mem_dest(&cinfo, &out, &length);
  cinfo.image_width = (JDIMENSION)width;
  cinfo.image_height = (JDIMENSION)height;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  /* jpeg_set_defaults reads in_color_space, so the input description must be set before it. */
  jpeg_set_defaults(&cinfo);
  /* TRUE forces baseline-compatible quantization values. */
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    /* The cast drops const because JSAMPROW is a non-const row pointer. */
    JSAMPROW row = (JSAMPROW)(rgb + (size_t)cinfo.next_scanline * width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  *size = length;
  return out;
}
