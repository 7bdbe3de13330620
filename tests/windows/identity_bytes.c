/* Writes, for a table of inputs, the bytes the library makes in a memory
 * port, one line a case ("name: hex" or "name: refused"), and the test
 * receipt into a capture file. Built for Linux and for Windows from this
 * same source, the two outputs must match line for line, except the text
 * conversions listed in encoding_differences.txt.
 *
 *   usage: identity_bytes DATA_DIR OUT_TEXT RECEIPT_CAPTURE */
#include <rollwise.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "receipt.h"

/* The text output that every CASE writes to; main opens it before any case runs. */
static FILE *out;
/* The directory where read_file looks for its inputs. */
static const char *data_dir;

/* Runs `body` on a fresh memory port and writes its bytes under `name`. */
#define CASE(name, body)                                                     \
  do {                                                                       \
    JX_HANDLE h = JX_Port_OpenMemoryBuffer(4 << 20);                         \
    int ok_ = h != NULL;                                                     \
    if (ok_) ok_ = (body) == 1;                                              \
    emit(name, h, ok_);                                                      \
    if (h) JX_Port_Close(h);                                                 \
  } while (0)

/* Writes one line per case: "name:" followed by " XX" for each byte the port holds, or " refused"
   when the port did not open or the call did not return 1. */
static void emit(const char *name, JX_HANDLE h, int ok) {
  fprintf(out, "%s:", name);
  if (!ok) {
    fprintf(out, " refused\n");
    return;
  }
  const unsigned char *p = JX_Port_GetMemoryBufferDataPointer(h);
  const int n = JX_Port_GetMemoryBufferDataLength(h);
  for (int i = 0; i < n; ++i) fprintf(out, " %02X", p[i]);
  fprintf(out, "\n");
}

/* Reads at most 1 MiB of DATA_DIR/name into a new buffer that the caller frees; a larger file is
   cut off at 1 MiB. Returns NULL, leaving *size unchanged, when the file will not open. */
static unsigned char *read_file(const char *name, int *size) {
  char path[1024];
  snprintf(path, sizeof path, "%s/%s", data_dir, name);
  FILE *f = fopen(path, "rb");
  if (!f) return NULL;
  unsigned char *bytes = malloc(1 << 20);
  *size = (int)fread(bytes, 1, 1 << 20, f);
  fclose(f);
  return bytes;
}

/* A 16 x 8 GIF of three colours, its LZW codes kept at 3 bits by a clear
 * code after every second pixel. */
static int make_gif(unsigned char *gif) {
  static const unsigned char head[] = {'G', 'I', 'F', '8', '9', 'a', 16, 0, 8, 0, 0xF1, 0, 0,
                                       0, 0, 0, 255, 255, 255, 200, 30, 30, 0, 0, 0,
                                       ',', 0, 0, 0, 0, 16, 0, 8, 0, 0, 2};
  int n = (int)sizeof head;
  memcpy(gif, head, sizeof head);
  unsigned char data[256];
  int bytes = 0, bits = 0;
  unsigned acc = 0;
/* PUT appends a 3-bit code to acc, least significant bit first, and moves each full byte into
   data. */
#define PUT(code) \
  do { acc |= (unsigned)(code) << bits; bits += 3; while (bits >= 8) { data[bytes++] = (unsigned char)acc; acc >>= 8; bits -= 8; } } while (0)
  /* 128 pixels, 16 to a row for 8 rows. Code 4, the clear code, goes before each even pixel, so
     the table never outgrows 3-bit codes. */
  for (int i = 0; i < 128; ++i) {
    if (i % 2 == 0) PUT(4);
    /* The colour index cycles over three colours. Pixels 0-3 of the first row get 0 and 4-7 get 1,
       and each later row starts one colour on: i = 16 gives (0 + 1) % 3 = 1. */
    PUT(((i % 16) / 4 + i / 16) % 3);
  }
  /* Code 5 ends the data. The 128 pixel codes, 64 clears and this end code make 193 codes, or 579
     bits. */
  PUT(5);
#undef PUT
  /* 579 bits fill 72 bytes and leave 3 over, which are flushed here to make 73 bytes. */
  if (bits > 0) data[bytes++] = (unsigned char)acc;
  /* The data goes out in sub-blocks of at most 255 bytes, each preceded by its length; 73 bytes
     make a single block. */
  for (int at = 0; at < bytes; at += 255) {
    const int block = bytes - at < 255 ? bytes - at : 255;
    gif[n++] = (unsigned char)block;
    memcpy(gif + n, data + at, (size_t)block);
    n += block;
  }
  /* A zero-length block ends the image data and ';' ends the file, for 112 bytes in all. */
  gif[n++] = 0;
  gif[n++] = ';';
  return n;
}

/* A 12 x 6 BMP with 24 bits a pixel. */
static int make_bmp(unsigned char *bmp) {
  /* Each row is 12 x 3 = 36 bytes, already a multiple of 4, so rows need no padding. The file is
     the 54-byte header plus 6 rows. */
  const int w = 12, h = 6, row = 36, size = 54 + row * h;
  memset(bmp, 0, (size_t)size);
  bmp[0] = 'B', bmp[1] = 'M', bmp[2] = (unsigned char)size, bmp[10] = 54, bmp[14] = 40;
  bmp[18] = (unsigned char)w, bmp[22] = (unsigned char)h, bmp[26] = 1, bmp[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) memset(bmp + 54 + y * row + x * 3, (x + y) % 3 ? 0xFF : 0x00, 3);
  return size;
}

static void images(void) {
  static const char *files[] = {
      "jpeg_420.jpg", "jpeg_422.jpg", "jpeg_444.jpg", "jpeg_arithmetic.jpg", "jpeg_cmyk.jpg", "jpeg_grey.jpg",
      "jpeg_progressive.jpg", "jpeg_restart.jpg", "jpeg_rgb.jpg", "jpeg_ycck.jpg", "png_grey1.png",
      "png_grey16.png", "png_grey2.png", "png_grey4_adam7.png", "png_grey8_trns.png", "png_greyalpha16_adam7.png",
      "png_greyalpha8.png", "png_palette1.png", "png_palette2_adam7.png", "png_palette4.png",
      "png_palette8_trns.png", "png_rgb16_trns.png", "png_rgb8_adam7.png", "png_rgb8_filters_idats.png",
      "png_rgba16_adam7.png", "png_rgba8.png"};
  char name[128];
  for (size_t i = 0; i < sizeof files / sizeof *files; ++i) {
    int size = 0;
    unsigned char *bytes = read_file(files[i], &size);
    /* Each file is tried with 0, 1 and 2, and the same value is passed as both arguments after the
       size. */
    for (int compression = 0; compression <= 2; ++compression) {
      snprintf(name, sizeof name, "image %s compression %d", files[i], compression);
      /* A file that failed to open gives 0 in place of the call, so its three lines read "refused"
         instead of stopping the run. */
      CASE(name, bytes ? JX_Pos_PrintRasterImageFromData(h, 0, 0, bytes, size, compression, compression) : 0);
    }
    free(bytes);
  }
  /* Reused for the GIF and then the BMP; 2048 bytes hold either one (112 or 270 bytes). */
  unsigned char made[2048];
  const int gif = make_gif(made);
  CASE("image gif", JX_Pos_PrintRasterImageFromData(h, 0, 0, made, gif, ROLLWISE_BINARIZE_MEAN_THRESHOLD, 0));
  CASE("image gif scaled jbig", JX_Pos_PrintRasterImageFromData(h, 64, 0, made, gif, 2, ROLLWISE_COMPRESSION_JBIG));
  const int bmp = make_bmp(made);
  CASE("image bmp", JX_Pos_PrintRasterImageFromData(h, 0, 0, made, bmp, ROLLWISE_BINARIZE_MEAN_THRESHOLD, 0));
  /* A PGM header for 4 x 2 pixels at 255 levels, followed by 8 grey bytes. The sizeof - 1 below
     drops the string's closing NUL. */
  static const unsigned char pgm[] = "P5 4 2 255\n\x00\x40\x80\xFF\xFF\x80\x40\x00";
  CASE("image pgm", JX_Pos_PrintRasterImageFromData(h, 0, 0, pgm, (int)sizeof pgm - 1, 1, 1));
}

static void codes(void) {
  static const struct {
    int type;
    const char *data;
  } barcodes[] = {{ROLLWISE_BARCODE_EAN13, "590123412345"}, {ROLLWISE_BARCODE_CODE39, "ROLL-42"},
                  {ROLLWISE_BARCODE_CODE128, "Receipt 0042"}};
  char name[64];
  for (size_t i = 0; i < sizeof barcodes / sizeof *barcodes; ++i) {
    /* Each line is named by the numeric barcode type. */
    snprintf(name, sizeof name, "barcode type %d", barcodes[i].type);
    CASE(name, JX_Pos_PrintBarcode(h, barcodes[i].type, barcodes[i].data));
  }
  CASE("barcode code128 auto", JX_Pos_PrintBarcode_Code128Auto(h, "R-20240518-0042"));
  CASE("qr command", JX_Pos_PrintQRCode(h, ROLLWISE_QR_VERSION_AUTO, ROLLWISE_POS_QR_LEVEL_M, "https://example.com"));
  for (int compression = 0; compression <= 2; ++compression) {
    snprintf(name, sizeof name, "qr picture compression %d", compression);
    CASE(name, JX_Pos_PrintQRCodeUseImageCmd(h, "https://example.com/r/0042", 0, 4, 1, compression));
  }
  /* JBIG coding on its own. */
  unsigned char pixels[32 * 24], jbig[4096];
  /* A fixed grey pattern, 32 x 24 pixels at one byte each, so both builds code the same input. */
  for (int i = 0; i < (int)sizeof pixels; ++i) pixels[i] = (unsigned char)((i * 7 + i / 32) % 255);
  /* n is the count of coded bytes. A value of 0 or below leaves an empty "jbig coded:" line. */
  const int n = JX_Image_GetCompressToJBIGDataBytes(pixels, sizeof pixels, 32, 24, 32, ROLLWISE_PIXEL_FORMAT_GREY, 2,
                                                    jbig, sizeof jbig);
  fprintf(out, "jbig coded:");
  for (int i = 0; i < n; ++i) fprintf(out, " %02X", jbig[i]);
  fprintf(out, "\n");
}

static int page(JX_HANDLE h) {
  /* && stops at the first call that does not succeed, so page gives 1 only when every step did, as
     CASE requires. */
  return JX_Page_SelectPageMode(h) && JX_Page_SetPageArea(h, 0, 0, 384, 300) && JX_Page_DrawText(h, 10, 40, "Page") &&
         JX_Page_DrawBarcode(h, 10, 120, ROLLWISE_BARCODE_CODE39, "PAGE-1") &&
         JX_Page_DrawQRCode(h, 200, 40, 0, ROLLWISE_POS_QR_LEVEL_M, "page qr") && JX_Page_PrintPage(h) &&
         JX_Page_ExitPageMode(h);
}

static int label(JX_HANDLE h) {
  return JX_Label_PageBegin(h, 0, 0, 384, 240, 0) && JX_Label_DrawText(h, 10, 10, 0, 0, "Label") &&
         JX_Label_DrawTextInUTF8(h, 10, 50, 0, 0, (const uint16_t *)u"\u6807\u7B7E") &&
         JX_Label_DrawBarcode(h, 10, 90, 4, 2, 2, 4, 60, "LBL-7") &&
         JX_Label_DrawQRCode(h, 250, 10, 2, 4, 1, 0, "label qr") && JX_Label_DrawBox(h, 0, 0, 380, 236, 2, 1) &&
         JX_Label_PagePrint(h, 1);
}

/* Characters where the code pages of one system may differ from another's. */
static void encodings(void) {
  /* 38 code units, among them a lone high surrogate 0xD800 and the private-use 0xE000. */
  static const unsigned short characters[] = {
      0x0041, 0x005C, 0x007E, 0x00A2, 0x00A3, 0x00A5, 0x00A6, 0x00AC, 0x00B7, 0x00E9, 0x203E, 0x2014, 0x2015,
      0x2016, 0x2212, 0x2225, 0x20AC, 0x2116, 0x2460, 0x2170, 0x3000, 0x301C, 0x30FB, 0x4E00, 0x5317, 0x6EDA,
      0xAC00, 0xFF0D, 0xFF3C, 0xFF5E, 0xFFE0, 0xFFE1, 0xFFE2, 0xFFE4, 0xFFE5, 0xE000, 0xF8F0, 0xD800};
  static const char *names[] = {"UTF-8", "GBK", "BIG5", "SHIFT-JIS", "EUC-KR"};
  /* Ordered like names, so print[e] converts to names[e]. */
  static int (*const print[])(JX_HANDLE, const uint16_t *) = {JX_Pos_PrintTextInUTF8, JX_Pos_PrintTextInGBK,
                                                              JX_Pos_PrintTextInBIG5, JX_Pos_PrintTextInShiftJIS,
                                                              JX_Pos_PrintTextInEUCKR};
  char name[64];
  for (int e = 0; e < 5; ++e) {
    for (size_t c = 0; c < sizeof characters / sizeof *characters; ++c) {
      /* One character followed by its terminating zero. */
      const uint16_t text[2] = {characters[c], 0};
      snprintf(name, sizeof name, "text %s U+%04X", names[e], characters[c]);
      CASE(name, print[e](h, text));
    }
    /* A surrogate pair for a character beyond 16 bits, tried in every encoding. */
    const uint16_t pair[3] = {0xD83D, 0xDE00, 0};
    snprintf(name, sizeof name, "text %s U+1F600", names[e]);
    CASE(name, print[e](h, pair));
  }
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: identity_bytes DATA_DIR OUT_TEXT RECEIPT_CAPTURE\n");
    return 2;
  }
  data_dir = argv[1];
  /* Binary mode keeps "\n" line ends the same on Windows as on Linux, so the two outputs can be
     compared line for line. */
  out = fopen(argv[2], "wb");
  if (!out) return 1;
  images();
  codes();
  /* h here is the memory port that CASE opens. */
  CASE("page mode", page(h));
  CASE("label mode", label(h));
  encodings();
  fclose(out);

  int size = 0;
  /* The path is relative to DATA_DIR, one level up. */
  unsigned char *picture = read_file("../halves.png", &size);
  /* Removed first so the capture holds only this run's receipt. */
  remove(argv[3]);
  JX_HANDLE h = JX_Port_OpenFile(argv[3]);
  /* failed is "open" when the file port or the picture is missing. Otherwise it is the name of the
     first failing step, or "" when the whole receipt went out. */
  const char *failed = h && picture ? PrintReceipt(h, picture, size) : "open";
  if (h) JX_Port_Close(h);
  free(picture);
  /* A non-empty name means some step failed. */
  if (*failed) {
    fprintf(stderr, "identity_bytes: the receipt's %s step failed: %s\n", failed, rollwise_last_error_message());
    return 1;
  }
  return 0;
}
