/*
 * rollwise.h - the rollwise printer SDK, a flat C interface.
 *
 * Conventions
 *  - A handle is an opaque pointer returned by an open function; pass it to the
 *    other functions, never dereference it. Stale, closed or never-issued
 *    handles are rejected with the function's failure value.
 *  - Results are 32-bit ints: 1/0 for commands and settings, a count or length
 *    for queries, -1 for the failures of the port read functions. Open
 *    functions return a handle or NULL.
 *  - A command is built whole and written in one write; 1 means every byte
 *    reached the port, not that the printer executed it.
 *  - Wide text is UTF-16 in 16-bit units (uint16_t), zero-terminated.
 *  - Time-outs are unsigned milliseconds.
 *  - Buffers returned by the imaging helpers are released with free().
 *  - Nothing throws: every function reports failure through its result.
 */
#ifndef ROLLWISE_H
#define ROLLWISE_H

#include <stddef.h>
#include <stdint.h>

#if defined(ROLLWISE_BUILD)
#define JX_API __attribute__((visibility("default")))
#else
#define JX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** Opaque connection handle. */
typedef void *JX_HANDLE;

/* ======================================================================
 * Library identity and logging
 * ====================================================================== */

/** Version text of the library, "1.0.7.20211013"; static storage. */
JX_API const char *JX_Library_Version(void);

/** Sends a per-port diagnostic log of USB ports opened from now on to
 *  files in `directory` (created when missing; at most 4095 bytes are kept).
 *  NULL turns it off for ports opened afterwards. */
JX_API void JX_Logger_SetDebugLogToDir(const char *directory);
/** Accepted for compatibility; has no effect. */
JX_API void JX_Logger_SetDebugEnabled(int enabled);
/** Accepted for compatibility; has no effect. */
JX_API void JX_Logger_SetLogToFile(int enabled);

/* ======================================================================
 * Events. Subscriptions are process-wide: a callback is called for its
 * event on every handle, with the caller's private value last. Adding a
 * callback twice or adding NULL returns 0; removing an unknown one returns 0.
 * A callback running on a port's receive thread (received and printer
 * events) must not close that port.
 * ====================================================================== */

typedef void (*JX_PortOpenedCallback)(JX_HANDLE handle, const char *name, void *priv);
typedef void (*JX_PortOpenFailedCallback)(JX_HANDLE handle, const char *name, void *priv);
typedef void (*JX_PortClosedCallback)(JX_HANDLE handle, void *priv);
typedef void (*JX_PortReceivedCallback)(JX_HANDLE handle, const unsigned char *buffer, int count, void *priv);
typedef void (*JX_PortWrittenCallback)(JX_HANDLE handle, const unsigned char *buffer, int count, void *priv);
typedef void (*JX_PrinterPrintedCallback)(JX_HANDLE handle, unsigned int printed, void *priv);
typedef void (*JX_PrinterReceivedCallback)(JX_HANDLE handle, unsigned int received, void *priv);
typedef void (*JX_PrinterStatusCallback)(JX_HANDLE handle, uint64_t error_status, uint64_t info_status, void *priv);

JX_API int JX_Port_AddOnPortOpenedEvent(JX_PortOpenedCallback callback, void *priv);
JX_API int JX_Port_AddOnPortOpenFailedEvent(JX_PortOpenFailedCallback callback, void *priv);
JX_API int JX_Port_AddOnPortClosedEvent(JX_PortClosedCallback callback, void *priv);
JX_API int JX_Port_AddOnPortReceivedEvent(JX_PortReceivedCallback callback, void *priv);
JX_API int JX_Port_AddOnPortWrittenEvent(JX_PortWrittenCallback callback, void *priv);
JX_API int JX_Port_RemoveOnPortOpenedEvent(JX_PortOpenedCallback callback);
JX_API int JX_Port_RemoveOnPortOpenFailedEvent(JX_PortOpenFailedCallback callback);
JX_API int JX_Port_RemoveOnPortClosedEvent(JX_PortClosedCallback callback);
JX_API int JX_Port_RemoveOnPortReceivedEvent(JX_PortReceivedCallback callback);
JX_API int JX_Port_RemoveOnPortWrittenEvent(JX_PortWrittenCallback callback);
JX_API int JX_Printer_AddOnPrinterPrintedEvent(JX_PrinterPrintedCallback callback, void *priv);
JX_API int JX_Printer_AddOnPrinterReceivedEvent(JX_PrinterReceivedCallback callback, void *priv);
JX_API int JX_Printer_AddOnPrinterStatusEvent(JX_PrinterStatusCallback callback, void *priv);
JX_API int JX_Printer_RemoveOnPrinterPrintedEvent(JX_PrinterPrintedCallback callback);
JX_API int JX_Printer_RemoveOnPrinterReceivedEvent(JX_PrinterReceivedCallback callback);
JX_API int JX_Printer_RemoveOnPrinterStatusEvent(JX_PrinterStatusCallback callback);

/* ======================================================================
 * Ports: opening
 * ====================================================================== */

/** Collects written bytes in a buffer of `capacity` bytes (writes that do
 *  not fit whole fail). No events fire for this handle kind. */
JX_API JX_HANDLE JX_Port_OpenMemoryBuffer(int capacity);
/** Renders each write as one line of upper-case hex ("1B 40 \r\n") in a text
 *  buffer of `capacity` characters. No events fire for this handle kind. */
JX_API JX_HANDLE JX_Port_OpenHexCmdGenerator(int capacity);
/** Appends written bytes to the file at `path` (created when missing). */
JX_API JX_HANDLE JX_Port_OpenFile(const char *path);

/* ======================================================================
 * Ports: using an open handle
 * ====================================================================== */

/** Closes the port and ends the handle: 1, or 0 for an invalid handle.
 *  Returns once the handle's opened and closed events have been delivered,
 *  so no event of it fires afterwards; called from inside an event
 *  callback it returns without waiting for them. */
JX_API int JX_Port_Close(JX_HANDLE handle);
/** 1 while the port is open, else 0. */
JX_API int JX_Port_IsOpened(JX_HANDLE handle);
/** Writes `count` bytes: bytes written (fewer on time-out), 0, or negative
 *  when the port refuses; -1 for an invalid handle. The bytes go out as
 *  one unit: writes from other threads wait, within their own time-out,
 *  and return 0 if it passes first. */
JX_API int JX_Port_Write(JX_HANDLE handle, const void *buffer, int count, unsigned int timeout_ms);
/** Reads up to `count` received bytes, waiting at most `timeout_ms`:
 *  bytes read, or -1 for an invalid handle or bad arguments. */
JX_API int JX_Port_Read(JX_HANDLE handle, void *buffer, int count, unsigned int timeout_ms);
/** As JX_Port_Read, but stops after the byte equal to `stop_byte` (low
 *  8 bits), which is counted and kept. */
JX_API int JX_Port_ReadUntilByte(JX_HANDLE handle, void *buffer, int count, unsigned int timeout_ms, int stop_byte);
/** Bytes waiting to be read; -1 for an invalid handle. */
JX_API int JX_Port_Available(JX_HANDLE handle);
/** Drops every waiting byte: 1, or 0 for an invalid handle. */
JX_API int JX_Port_SkipAvailable(JX_HANDLE handle);
/** Sets the write time-out of the printer command functions: 1, or 0. */
JX_API int JX_Port_SetDefaultWriteTimeout(JX_HANDLE handle, int timeout_ms);

/** Memory-buffer handles: the collected bytes (valid until the handle is
 *  closed), their count, and clearing them. Other handle kinds: NULL / 0. */
JX_API const unsigned char *JX_Port_GetMemoryBufferDataPointer(JX_HANDLE handle);
JX_API int JX_Port_GetMemoryBufferDataLength(JX_HANDLE handle);
JX_API int JX_Port_ClearMemoryBufferData(JX_HANDLE handle);
/** Hex-generator handles: the zero-terminated text, its length, clearing it,
 *  and appending a line of the caller's own text (characters taken, or -1). */
JX_API const char *JX_Port_GetHexCmdGeneratorDataPointer(JX_HANDLE handle);
JX_API int JX_Port_GetHexCmdGeneratorDataLength(JX_HANDLE handle);
JX_API int JX_Port_ClearHexCmdGeneratorData(JX_HANDLE handle);
JX_API int JX_Port_WriteHexCmdGeneratorString(JX_HANDLE handle, const char *text);

/* ---- network and serial ports ---- */

/** Connects to a network printer over TCP: `remote` is a dotted IPv4
 *  address or a host name, `port` usually 9100; `local_address` (may be
 *  NULL) binds the local side. A `timeout_ms` above 0 bounds the connect;
 *  0 leaves it to the system. With `status_push_mode` nonzero the printer is
 *  switched into pushing status packets first, and the open fails when it
 *  does not answer that handshake within about 6 s. Fires the opened or
 *  open-failed event; a connection the printer resets closes itself. */
JX_API JX_HANDLE JX_Port_OpenTcp(const char *local_address, const char *remote, int port, int timeout_ms,
                                 int status_push_mode);
/** 1 while the link is judged alive: the port is open and, in status push
 *  mode, a status packet arrived within the last 10 s (TCP) or 6 s (other
 *  ports). 0 otherwise or for an invalid handle. */
JX_API int JX_Port_IsConnectionValid(JX_HANDLE handle);
/** Opens a serial device: `name` without '/' is looked up under /dev
 *  ("ttyUSB0"), a path is used as given. Data bits 5-8 (others: 8), parity
 *  0 none / 1 odd / 2 even / 3 mark / 4 space, stop bits 0 one / 1 one and a
 *  half (as two) / 2 two, flow control 0 none / 1 XON-XOFF / 2 CTS (3 DSR
 *  opens without flow control). Rates such as 250000 or 1500000 work where
 *  the driver allows them. The device is opened exclusively; a missing or
 *  busy device is tried three times 500 ms apart, then NULL and the
 *  open-failed event. With a status push mode, XON-XOFF is not used. */
JX_API JX_HANDLE JX_Port_OpenCom(const char *name, int baud_rate, int data_bits, int parity, int stop_bits,
                                 int flow_control, int status_push_mode);
/** Changes the line speed of an open serial handle: 1, or 0 (other handle
 *  kinds, closed port, or a rate the device refuses). */
JX_API int JX_Port_SetComBaudrate(JX_HANDLE handle, int baud_rate);
/** The clear-to-send line is not read on this platform: always -1. */
JX_API int JX_Port_GetComFlowControlCTSSignal(JX_HANDLE handle);

/* ======================================================================
 * Receipt printer commands (JX_Pos_)
 * ====================================================================== */

/* Every command below is built whole and written in one write through the
 * handle's receipt printer with its write time-out; it returns 1 when every
 * byte reached the port, else 0 (also for an invalid handle). Numeric
 * arguments are not range-checked: a byte field carries the low 8 bits of
 * the int, a 16-bit field the low 16 bits, little-endian. */

/* ---- printer ---- */
/** ESC @: initialise the printer. The text layout record is kept. */
JX_API int JX_Pos_ResetPrinter(JX_HANDLE handle);
/** DC2 T: print the self-test page. */
JX_API int JX_Pos_PrintSelfTestPage(JX_HANDLE handle);
/** ESC p: pulse drawer pin `drawer` for on_time, then off_time (printer units). */
JX_API int JX_Pos_KickOutDrawer(JX_HANDLE handle, int drawer, int on_time, int off_time);
/** ESC B: sound the buzzer `count` times for duration_ms (in 100 ms steps, truncated). */
JX_API int JX_Pos_Beep(JX_HANDLE handle, int count, int duration_ms);
/** DC2 #: print density level. */
JX_API int JX_Pos_SetPrintDensity(JX_HANDLE handle, int density);
/** Print speed level (16-bit). */
JX_API int JX_Pos_SetPrintSpeed(JX_HANDLE handle, int speed);

/* ---- paper ---- */
/** ESC d: print and feed `lines` lines. */
JX_API int JX_Pos_FeedLine(JX_HANDLE handle, int lines);
/** ESC J: print and feed `dots` dots, in steps of at most 255. Stops and
 *  returns 0 at the first step that fails; a negative count returns 0. */
JX_API int JX_Pos_FeedDot(JX_HANDLE handle, int dots);
/** ESC i: full cut. */
JX_API int JX_Pos_FullCutPaper(JX_HANDLE handle);
/** ESC m: partial cut. */
JX_API int JX_Pos_HalfCutPaper(JX_HANDLE handle);
/** GS V 66 0: feed to the cutting position, then partial cut. */
JX_API int JX_Pos_FeedAndHalfCutPaper(JX_HANDLE handle);

/* ---- text appearance ---- */
/** ESC a: 0 left, 1 centre, 2 right. */
JX_API int JX_Pos_SetAlignment(JX_HANDLE handle, int alignment);
/** ESC 3: line spacing in dots (recorded for page mode). */
JX_API int JX_Pos_SetTextLineHeight(JX_HANDLE handle, int dots);
/** ESC SP: right spacing of single-byte characters (recorded for page mode). */
JX_API int JX_Pos_SetAsciiTextCharRightSpacing(JX_HANDLE handle, int dots);
/** FS S: left and right spacing of Kanji characters (recorded for page mode). */
JX_API int JX_Pos_SetKanjiTextCharSpacing(JX_HANDLE handle, int left, int right);
/** ESC M: font of single-byte characters. */
JX_API int JX_Pos_SetAsciiTextFontType(JX_HANDLE handle, int font);
/** ESC E: bold on (1) or off (0). */
JX_API int JX_Pos_SetTextBold(JX_HANDLE handle, int bold);
/** ESC V: 90-degree rotation on or off. */
JX_API int JX_Pos_SetTextRotate(JX_HANDLE handle, int rotate);
/** ESC {: upside-down printing on or off. */
JX_API int JX_Pos_SetTextUpsideDown(JX_HANDLE handle, int upside_down);
/** GS B: white-on-black printing on or off. */
JX_API int JX_Pos_SetTextWhiteOnBlack(JX_HANDLE handle, int white_on_black);
/** GS !: character width and height factors, 0 = normal, each 0..7 (larger
 *  values wrap); the unmasked values are recorded for page mode. */
JX_API int JX_Pos_SetTextScale(JX_HANDLE handle, int width_scale, int height_scale);
/** ESC - then FS -: underline of single-byte and Kanji characters (two
 *  writes; 1 only when both went out). */
JX_API int JX_Pos_SetTextUnderline(JX_HANDLE handle, int underline);

/* ---- character sets ---- */
/** ESC R: international character set. */
JX_API int JX_Pos_SetCharacterSet(JX_HANDLE handle, int character_set);
/** ESC t: character code table. */
JX_API int JX_Pos_SetCharacterCodepage(JX_HANDLE handle, int codepage);
/** ESC 9: the printer's multi-byte encoding number. */
JX_API int JX_Pos_SetMultiByteEncoding(JX_HANDLE handle, int encoding);
/** FS .: leave multi-byte (Kanji) character mode. */
JX_API int JX_Pos_SetSingleByteMode(JX_HANDLE handle);
/** FS &: enter multi-byte (Kanji) character mode. */
JX_API int JX_Pos_SetMultiByteMode(JX_HANDLE handle);

/* ---- positions and print area (16-bit; relative moves may be negative) ---- */
/** ESC $: absolute horizontal print position. */
JX_API int JX_Pos_SetHorizontalAbsolutePrintPosition(JX_HANDLE handle, int position);
/** ESC \: horizontal move relative to the current position. */
JX_API int JX_Pos_SetHorizontalRelativePrintPosition(JX_HANDLE handle, int offset);
/** GS $: absolute vertical print position (page mode). */
JX_API int JX_Pos_SetVerticalAbsolutePrintPosition(JX_HANDLE handle, int position);
/** GS \: vertical move relative to the current position (page mode). */
JX_API int JX_Pos_SetVerticalRelativePrintPosition(JX_HANDLE handle, int offset);
/** GS L: left margin of the print area. */
JX_API int JX_Pos_SetPrintAreaLeftMargin(JX_HANDLE handle, int margin);
/** GS W: width of the print area. */
JX_API int JX_Pos_SetPrintAreaWidth(JX_HANDLE handle, int width);
/** GS P: horizontal and vertical motion units. */
JX_API int JX_Pos_SetMovementUnit(JX_HANDLE handle, int x, int y);

/* ---- horizontal lines ---- */
/** One line segment from dot x1 to dot x2 on one dot row. */
JX_API int JX_Pos_PrintHorizontalLine(JX_HANDLE handle, int x1, int x2);
/** The same segment on `thickness` dot rows (1..65535, else 0), in one write. */
JX_API int JX_Pos_PrintHorizontalLineSpecifyThickness(JX_HANDLE handle, int x1, int x2, int thickness);
/** Segments starts[i]..ends[i] on one dot row. The count is one byte: only
 *  count AND 255 entries of each array are read and sent. Null arrays with a
 *  non-zero count, or a negative count, return 0. */
JX_API int JX_Pos_PrintMultipleHorizontalLinesAtOneRow(JX_HANDLE handle, int count, const int32_t *starts,
                                                       const int32_t *ends);

/* ---- text (no line feed is added; send "\n" or JX_Pos_FeedLine) ---- */
/** The bytes of a zero-terminated string, unchanged. Null text returns 0;
 *  an empty one sends nothing and returns 1 on an open port. */
JX_API int JX_Pos_PrintText(JX_HANDLE handle, const char *text);
/** Exactly `length` bytes (zero bytes included), unchanged. */
JX_API int JX_Pos_PrintTextInBytes(JX_HANDLE handle, const void *bytes, int length);
/** Wide text converted to UTF-8, GBK, BIG5, Shift-JIS or EUC-KR. A text with
 *  a character the encoding lacks sends nothing and returns 0. */
JX_API int JX_Pos_PrintTextInUTF8(JX_HANDLE handle, const uint16_t *text);
JX_API int JX_Pos_PrintTextInGBK(JX_HANDLE handle, const uint16_t *text);
JX_API int JX_Pos_PrintTextInBIG5(JX_HANDLE handle, const uint16_t *text);
JX_API int JX_Pos_PrintTextInShiftJIS(JX_HANDLE handle, const uint16_t *text);
JX_API int JX_Pos_PrintTextInEUCKR(JX_HANDLE handle, const uint16_t *text);

/* ======================================================================
 * Receipt barcodes and QR codes
 * ====================================================================== */

/* Symbols drawn by the receipt printer. Same frame and results as the
 * receipt commands; null texts return 0 and send nothing. */

/** GS w / GS h / GS H / GS f: barcode module width, height in dots,
 *  readable-text position and font (recorded for page mode). */
JX_API int JX_Pos_SetBarcodeUnitWidth(JX_HANDLE handle, int width);
JX_API int JX_Pos_SetBarcodeHeight(JX_HANDLE handle, int height);
JX_API int JX_Pos_SetBarcodeReadableTextPosition(JX_HANDLE handle, int position);
JX_API int JX_Pos_SetBarcodeReadableTextFontType(JX_HANDLE handle, int font);
/** GS k: barcode of symbology `type` with `data` as given. The length byte
 *  wraps beyond 255 bytes (the data is still sent whole). */
JX_API int JX_Pos_PrintBarcode(JX_HANDLE handle, int type, const char *data);
/** Code 128 (GS k 73) with code sets chosen automatically: runs of four or
 *  more digits in code set C, the rest in code set B. */
JX_API int JX_Pos_PrintBarcode_Code128Auto(JX_HANDLE handle, const char *text);
/** The printer's own QR command: version (0 = automatic), error correction
 *  level 1..4 = L, M, Q, H; modules drawn with the barcode unit width. */
JX_API int JX_Pos_PrintQRCode(JX_HANDLE handle, int version, int level, const char *text);
/** QR code drawn here and printed as a raster image: modules of `size` dots
 *  (at least 1), level 1..4 = L, M, Q, H (clamped), compression as for the
 *  raster functions. For printers without a QR command. */
JX_API int JX_Pos_PrintQRCodeUseImageCmd(JX_HANDLE handle, const char *text, int version, int size, int level,
                                         int compression);
/** QR code through the GS ( k function set: module size, level 1..4 = L, M,
 *  Q, H, store and print. */
JX_API int JX_Pos_PrintQRCodeUseEpsonCmd(JX_HANDLE handle, int size, int level, const char *text);
/** PDF417 through the GS ( k function set: columns, rows, module width, row
 *  height, error correction level, options, store and print. */
JX_API int JX_Pos_PrintPDF417BarcodeUseEpsonCmd(JX_HANDLE handle, int columns, int rows, int module_width,
                                                int row_height, int error_level, int options, const char *text);
/** Two QR codes on one row, each at its own x with the printer's a and b
 *  settings. */
JX_API int JX_Pos_PrintDoubleQRCode(JX_HANDLE handle, int module_size, int first_x, int first_b, int first_a,
                                    const char *first_text, int second_x, int second_b, int second_a,
                                    const char *second_text);

/* ======================================================================
 * Raster images
 * ====================================================================== */

/* Pictures printed as raster graphics from the current print position.
 * binarization: 0 ordered dither (16 x 16), 1 threshold at the mean grey,
 * 2 error diffusion. compression: 0 GS v 0 blocks of 24 rows, 1 run-length
 * rows (1F 28 50), 2 JBIG blocks of 255 rows (1F 28 4A); any other value
 * sends nothing and returns 0. Pictures larger than 33554432 pixels (2^25,
 * decoded or printed) are refused. Returns 1 when every byte was written. */

/** Prints an encoded picture (BMP with 1, 4, 8 or 24 bits; JPEG, PNG, GIF,
 *  binary PNM) at width x height dots. A width or height <= 0 is derived
 *  from the other by the picture's aspect ratio; both <= 0 keeps the
 *  picture's own size. */
JX_API int JX_Pos_PrintRasterImageFromData(JX_HANDLE handle, int width, int height, const uint8_t *data,
                                           int data_size, int binarization, int compression);
/** As JX_Pos_PrintRasterImageFromData, from an image file (at most 256 MiB). */
JX_API int JX_Pos_PrintRasterImageFromFile(JX_HANDLE handle, int width, int height, const char *path,
                                           int binarization, int compression);
/** Prints caller pixels at their own size. format: 1 bits MSB first, 2 bits
 *  LSB first (1 = black, bytes per row = stride), 3 grey, 4 RGB, 5 BGR,
 *  6 ARGB, 7 RGBA, 8 ABGR, 9 BGRA (alpha over white). Rows are stride bytes
 *  apart; pixels_size must cover stride x height bytes, and stride one row
 *  of the grey and colour formats. */
JX_API int JX_Pos_PrintRasterImageFromPixels(JX_HANDLE handle, const uint8_t *pixels, int pixels_size, int width,
                                             int height, int stride, int format, int binarization, int compression);

/* ======================================================================
 * Page mode (JX_Page_)
 * ====================================================================== */

/* Page mode composes a page in the printer and prints it whole. Draw
 * functions take x and y in dots, or -1 (start of the area), -2 (centred),
 * -3 (flush with the far edge), measured in the area and direction last set
 * through this handle. All return 1 when every command was written. */

/** ESC L / ESC S: enter and leave page mode. */
JX_API int JX_Page_SelectPageMode(JX_HANDLE handle);
JX_API int JX_Page_ExitPageMode(JX_HANDLE handle);
/** ESC FF: print the page. CAN: clear it. */
JX_API int JX_Page_PrintPage(JX_HANDLE handle);
JX_API int JX_Page_ClearPage(JX_HANDLE handle);
/** ESC W: the print area, remembered for placing objects. */
JX_API int JX_Page_SetPageArea(JX_HANDLE handle, int x, int y, int width, int height);
/** ESC T: draw direction 0..3, remembered for placing objects. */
JX_API int JX_Page_SetPageDrawDirection(JX_HANDLE handle, int direction);
/** Movement unit, page mode, area, direction 0 and the initial text and
 *  barcode settings, stopping at the first command that fails. */
JX_API int JX_Page_SelectPageModeEx(JX_HANDLE handle, int unit_x, int unit_y, int x, int y, int width, int height);
/** Text placed by its size: bytes in the environment's encoding, or UTF-16
 *  converted to the named encoding. y is the text's top edge. */
JX_API int JX_Page_DrawText(JX_HANDLE handle, int x, int y, const char *text);
JX_API int JX_Page_DrawTextInUTF8(JX_HANDLE handle, int x, int y, const uint16_t *text);
JX_API int JX_Page_DrawTextInGBK(JX_HANDLE handle, int x, int y, const uint16_t *text);
JX_API int JX_Page_DrawTextInBIG5(JX_HANDLE handle, int x, int y, const uint16_t *text);
JX_API int JX_Page_DrawTextInShiftJIS(JX_HANDLE handle, int x, int y, const uint16_t *text);
JX_API int JX_Page_DrawTextInEUCKR(JX_HANDLE handle, int x, int y, const uint16_t *text);
/** Barcode (types 0-8 or 65-73 are sized for placement) with the current
 *  barcode settings; y is the top of the bars. */
JX_API int JX_Page_DrawBarcode(JX_HANDLE handle, int x, int y, int type, const char *data);
/** QR code printed by the printer; y is the symbol's top. */
JX_API int JX_Page_DrawQRCode(JX_HANDLE handle, int x, int y, int version, int level, const char *text);
/** Pictures stored and printed as page graphics, converted as the receipt
 *  raster functions do (binarization 0 dither, 1 threshold, 2 diffusion);
 *  y is the picture's top row (the printer is sent its bottom row, on which
 *  page graphics stand). */
JX_API int JX_Page_DrawRasterImageFromData(JX_HANDLE handle, int x, int y, int width, int height,
                                           const uint8_t *data, int data_size, int binarization);
JX_API int JX_Page_DrawRasterImageFromFile(JX_HANDLE handle, int x, int y, int width, int height, const char *path,
                                           int binarization);
JX_API int JX_Page_DrawRasterImageFromPixels(JX_HANDLE handle, int x, int y, const uint8_t *pixels,
                                             int pixels_size, int width, int height, int stride, int format,
                                             int binarization);
/** Filled rectangle of width x height dots (colour passes through). */
JX_API int JX_Page_DrawRect(JX_HANDLE handle, int x, int y, int width, int height, int colour);
/** Outline of `border` dots: the rectangle, then its inside erased. */
JX_API int JX_Page_DrawBox(JX_HANDLE handle, int x, int y, int width, int height, int border, int colour);

/* ======================================================================
 * Label mode (JX_Label_)
 * ====================================================================== */

/* The label language: switch the printer to label mode, open a page, draw at
 * absolute dot positions, print the page. Parameters named p, q, k1..k4,
 * q1..q4, s1..s5, rotation, copies, thickness and colour pass through to the
 * printer. All return 1 when the whole command was written, else 0. */

/** 1F 28 4C 01 00 31 / ...00: label mode on / off. */
JX_API int JX_Label_EnableLabelMode(JX_HANDLE handle);
JX_API int JX_Label_DisableLabelMode(JX_HANDLE handle);
/** 1F 63: calibrate the label sensor. */
JX_API int JX_Label_CalibrateLabel(JX_HANDLE handle);
/** Paper motion: to the next label, to the tear position, back to the print position. */
JX_API int JX_Label_FeedLabel(JX_HANDLE handle);
JX_API int JX_Label_FeedPaperToTearPosition(JX_HANDLE handle);
JX_API int JX_Label_BackPaperToPrintPosition(JX_HANDLE handle);
/** Opens a label page of width x height dots at (x, y). */
JX_API int JX_Label_PageBegin(JX_HANDLE handle, int x, int y, int width, int height, int rotation);
/** Prints the open page. */
JX_API int JX_Label_PagePrint(JX_HANDLE handle, int copies);
/** Text at (x, y): bytes as given, a counted buffer, or UTF-16 converted to
 *  the named encoding (0 and nothing sent when it cannot be converted). */
JX_API int JX_Label_DrawText(JX_HANDLE handle, int x, int y, int p, int q, const char *text);
JX_API int JX_Label_DrawTextInBytes(JX_HANDLE handle, int x, int y, int p, int q, const void *data, int length);
JX_API int JX_Label_DrawTextInUTF8(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text);
JX_API int JX_Label_DrawTextInGBK(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text);
JX_API int JX_Label_DrawTextInBIG5(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text);
JX_API int JX_Label_DrawTextInShiftJIS(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text);
JX_API int JX_Label_DrawTextInEUCKR(JX_HANDLE handle, int x, int y, int p, int q, const uint16_t *text);
/** Barcode at (x, y); first sets the readable-text position (GS H) through
 *  the receipt commands, whose result is not counted. */
JX_API int JX_Label_DrawBarcode(JX_HANDLE handle, int x, int y, int k1, int readable_position, int k2, int k3,
                                int k4, const char *text);
/** Barcode at (x, y) without touching the readable-text position. */
JX_API int JX_Label_DrawBarcode_NoSetPosition(JX_HANDLE handle, int x, int y, int k1, int k2, int k3, int k4,
                                              const char *text);
/** QR code at (x, y) from a string, a counted buffer, or UTF-16 sent as UTF-8. */
JX_API int JX_Label_DrawQRCode(JX_HANDLE handle, int x, int y, int q1, int q2, int q3, int q4, const char *text);
JX_API int JX_Label_DrawQRCodeInBytes(JX_HANDLE handle, int x, int y, int q1, int q2, int q3, int q4,
                                      const void *data, int length);
JX_API int JX_Label_DrawQRCodeInUTF8(JX_HANDLE handle, int x, int y, int q1, int q2, int q3, int q4,
                                     const uint16_t *text);
/** PDF417 symbol at (x, y). */
JX_API int JX_Label_DrawPDF417Code(JX_HANDLE handle, int x, int y, int s1, int s2, int s3, int s4, int s5,
                                   const char *text);
/** Filled rectangle and box outline from (x, y) to (x + width, y + height). */
JX_API int JX_Label_DrawRect(JX_HANDLE handle, int x, int y, int width, int height, int colour);
JX_API int JX_Label_DrawBox(JX_HANDLE handle, int x, int y, int width, int height, int thickness, int colour);
/** Line from (x1, y1) to (x2, y2). */
JX_API int JX_Label_DrawLine(JX_HANDLE handle, int x1, int y1, int x2, int y2, int thickness, int colour);
/** Pictures at (x, y), converted as the receipt raster functions do and sent
 *  uncompressed (compression 0) or JBIG-coded (2); other values return 0. */
JX_API int JX_Label_DrawImageFromData(JX_HANDLE handle, int x, int y, int width, int height, const uint8_t *data,
                                      int data_size, int binarization, int compression);
JX_API int JX_Label_DrawImageFromFile(JX_HANDLE handle, int x, int y, int width, int height, const char *path,
                                      int binarization, int compression);
JX_API int JX_Label_DrawImageFromPixels(JX_HANDLE handle, int x, int y, const uint8_t *pixels, int pixels_size,
                                        int width, int height, int stride, int format, int binarization,
                                        int compression);

/* ======================================================================
 * Black mark paper (JX_BlackMark_)
 * ====================================================================== */

/* Paper with pre-printed marks between tickets. Same frame and results as
 * the receipt commands; the printer keeps the settings. */

/** Turns black-mark mode on / off (vendor configuration command). */
JX_API int JX_BlackMark_EnableBlackMarkMode(JX_HANDLE handle);
JX_API int JX_BlackMark_DisableBlackMarkMode(JX_HANDLE handle);
/** How far the printer searches for a mark (16-bit). */
JX_API int JX_BlackMark_SetBlackMarkMaxFindLength(JX_HANDLE handle, int length);
/** GS FF: feed to the next mark. */
JX_API int JX_BlackMark_FindNextBlackMark(JX_HANDLE handle);
/** GS ( F: print start / cutting position relative to the mark, in vertical
 *  motion units; negative values move backwards (magnitude cut to 16 bits). */
JX_API int JX_BlackMark_SetBlackMarkPaperPrintPosition(JX_HANDLE handle, int position);
JX_API int JX_BlackMark_SetBlackMarkPaperCutPosition(JX_HANDLE handle, int position);
/** GS V 0 / GS V 1: full / partial cut. */
JX_API int JX_BlackMark_FullCutBlackMarkPaper(JX_HANDLE handle);
JX_API int JX_BlackMark_HalfCutBlackMarkPaper(JX_HANDLE handle);

/* ======================================================================
 * Settings packages (JX_Settings_)
 * ====================================================================== */

/* Vendor configuration packages, written in one write with a fixed 10 s
 * time-out (JX_Port_SetDefaultWriteTimeout does not apply). 1 when the whole
 * package went out, else 0; the printer's answer is not read. */

/** Hardware settings package carrying only the print speed. */
JX_API int JX_Settings_Hardware_SetPrintSpeed(JX_HANDLE handle, int speed);
/** Hands the printer a Wi-Fi network name and passphrase ("" for an open
 *  network). Each at most 255 bytes, together at most 294; longer ones or
 *  NULL return 0 and send nothing. Sent as given, stored nowhere. */
JX_API int JX_Settings_WiFi_SetWiFiSSIDAndPassword(JX_HANDLE handle, const char *ssid, const char *passphrase);

/* ======================================================================
 * Printer status and information (JX_Printer_, status queries)
 * ====================================================================== */

/* What the printer reported in its status packets (status push mode; see
 * JX_Port_OpenTcp). Each getter returns 1 after copying (NULL outputs are
 * skipped), 0 for an invalid handle; before any packet the values are 0.
 * Times are milliseconds since 1970-01-01 UTC of the packet's arrival. */
JX_API int JX_Printer_GetPrinterStatusInfo(JX_HANDLE handle, uint64_t *error_status, uint64_t *info_status,
                                           uint64_t *time_ms);
JX_API int JX_Printer_GetPrinterPrintedInfo(JX_HANDLE handle, unsigned int *printed, uint64_t *time_ms);
JX_API int JX_Printer_GetPrinterReceivedInfo(JX_HANDLE handle, unsigned int *received, uint64_t *time_ms);
/** The printer's three resolution values; the third is its dots per unit of
 *  the label position adjustment. */
JX_API int JX_Printer_GetPrinterResolutionInfo(JX_HANDLE handle, int *first, int *second, int *third);
/** Label position adjustment A and B in the printer's unit (dots divided by
 *  the third resolution value); 0 and nothing written while that is unknown. */
JX_API int JX_Printer_GetPrinterLabelPositionAdjustmentInfo(JX_HANDLE handle, double *a, double *b,
                                                            uint64_t *time_ms);
/** The firmware text from the printer's communication-test reply: copied
 *  into `buffer` cut to `size` - 1 characters and always terminated;
 *  `required` gets its length + 1. Returns 1, or 0 for an invalid handle. */
JX_API int JX_Printer_GetPrinterFirmwareVersion(JX_HANDLE handle, char *buffer, int size, int *required);

/** Drops the data the printer received but has not printed (10 05 FF 01 02). */
JX_API int JX_Printer_ClearPrinterBuffer(JX_HANDLE handle);
/** Clears the printer's error state (10 05 01 and 61 zero bytes). */
JX_API int JX_Printer_ClearPrinterError(JX_HANDLE handle);
/** Sets the label position adjustment, in the unit of the getter above;
 *  each value must come to -128..127 dots. */
JX_API int JX_Printer_SetPrinterLabelPositionAdjustmentInfo(JX_HANDLE handle, double a, double b);

/** Asks for the four real-time status bytes (DLE EOT 1..4), repeating the
 *  request every 300 ms: byte 0 of the result answers DLE EOT 1, byte 3
 *  DLE EOT 4 (read the result as unsigned). 0 on time-out or failure. */
JX_API int JX_Pos_QueryRTStatus(JX_HANDLE handle, int timeout_ms);
/** 1 once the printer confirms that everything sent before this call was
 *  printed; 0 on time-out, printer error, going off-line, a lost link or
 *  when the exit-query flag is set. Without status push mode it asks for
 *  the real-time status first, so it may take up to twice `timeout_ms`. */
JX_API int JX_Pos_QueryPrintResult(JX_HANDLE handle, int timeout_ms);
/** A nonzero flag makes running and later JX_Pos_QueryPrintResult calls on
 *  this handle return 0 until the flag is set back to 0. Returns 1. */
JX_API int JX_Pos_SetExitQueryCmd(JX_HANDLE handle, int flag);

/* ======================================================================
 * Maintenance protocol (JX_Proto_, JX_CRC_Encrypt)
 * ====================================================================== */

/* Maintenance requests and replies are framed packets (03, head byte, cmd,
 * para, data length, two XOR checks, data). A request succeeds when a reply
 * with the same cmd and para arrives within the receive time-out. Exchanges
 * need the handle's work flag on: a new handle has it off, and turning it
 * off from another thread makes a running exchange, block transfer, update
 * or flash read end with failure at once. Byte and 16-bit arguments use the
 * low bits of their int. */

/** Progress of a long operation: stage "WriteData" or "ReadData", progress
 *  "0.00%" ... "100.00%" or "Canceled"; called on the caller's thread. */
typedef void (*JX_ProtoProgressCallback)(const char *stage, const char *progress, void *priv);

/** Opens a serial device for maintenance (no flow control, no events, no
 *  automatic close). Close with JX_Port_Close. */
JX_API JX_HANDLE JX_Proto_OpenCom(const char *name, int baud_rate, int data_bits, int parity, int stop_bits);
/** Opens a UDP maintenance channel from `local_address`:`local_port`
 *  ("0.0.0.0", 0 for any) to the printer at `remote_address`:`remote_port`
 *  (usually 5100). Datagrams carry their own checksum, so replies are taken
 *  without the packet checks. */
JX_API JX_HANDLE JX_Proto_OpenUdp(const char *local_address, int local_port, const char *remote_address,
                                  int remote_port);
/** Same as JX_Port_SetComBaudrate: changes only the local line speed. */
JX_API int JX_Proto_SetComBaudrate(JX_HANDLE handle, int baud_rate);

/** Sets the work flag (non-zero: on); always returns 0. */
JX_API int JX_Proto_SetWorkEnabled(JX_HANDLE handle, int enabled);
/** The work flag, 1 or 0 (0 for an invalid handle). */
JX_API int JX_Proto_IsWorkEnabled(JX_HANDLE handle);

/** Sends one request (`data_length` bytes of `data`, at most 65535) and
 *  waits for its reply, up to `max_attempts` times 100 ms apart; stale
 *  replies are discarded first. 1 when the reply came. With `reply`,
 *  `reply_size` and `reply_length` given, min(reply_size, reply data) bytes
 *  are copied and counted in *reply_length; otherwise *reply_length (if
 *  given) is 0. */
JX_API int JX_Proto_SendPackageAndRecvResponseWithRetry(JX_HANDLE handle, int sendhead, int cmd, unsigned int para,
                                                        int data_length, const void *data, unsigned int send_timeout_ms,
                                                        unsigned int recv_timeout_ms, int reply_size, void *reply,
                                                        int *reply_length, int max_attempts);
/** The communication test (cmd 0x20, data "DEVICE??"); the reply text also
 *  becomes the handle's firmware version text (first 255 bytes). */
JX_API int JX_Proto_CommunicationTest(JX_HANDLE handle, int sendhead, unsigned int send_timeout_ms,
                                      unsigned int recv_timeout_ms, int reply_size, void *reply, int *reply_length,
                                      int max_attempts);
/** Asks the printer to reset its parameters (cmd 0xFD): 1 when it answered. */
JX_API int JX_Proto_ClearParameters(JX_HANDLE handle, int sendhead, unsigned int send_timeout_ms,
                                    unsigned int recv_timeout_ms, int max_attempts);
/** Turns work on and asks for the battery level: the level, or -1. */
JX_API int JX_Proto_QueryBatteryLevel(JX_HANDLE handle, unsigned int timeout_ms);
/** Turns work on and asks for the serial number: bytes copied to `buffer`
 *  (at most `buffer_size`), or -1. */
JX_API int JX_Proto_QuerySerialNumber(JX_HANDLE handle, void *buffer, int buffer_size, unsigned int timeout_ms);
/** Sends `data_length` bytes as packets of `packet_size` (1..65535) bytes
 *  whose para is `para` plus their offset, all in flight at once, and waits
 *  until every packet is acknowledged; a failed round is sent again, up to
 *  `max_retry` rounds. 1 on success. */
JX_API int JX_Proto_SendDataWithRetry(JX_HANDLE handle, int sendhead, int cmd, unsigned int para, int data_length,
                                      const void *data_buffer, int packet_size, unsigned int packet_send_timeout_ms,
                                      unsigned int packet_recv_timeout_ms, int max_retry);
/** Reads `data_length` bytes from address `para` on, one request per 256
 *  bytes, all in flight at once; 1 when every request was answered, with the
 *  data (at most `data_length` bytes) in `data_buffer` and their count in
 *  *received_length. */
JX_API int JX_Proto_RecvDataWithRetry(JX_HANDLE handle, int sendhead, int cmd, unsigned int para,
                                      unsigned int packet_send_timeout_ms, unsigned int packet_recv_timeout_ms,
                                      int data_length, void *data_buffer, int *received_length, int max_retry);
/** Sends the Bluetooth name and password (no reply awaited). 0 and nothing
 *  sent when both together exceed 254 bytes. */
JX_API int JX_Proto_SetBluetoothNameAndPassword(JX_HANDLE handle, const char *name, const char *password);
/** Sends the system name and serial number, as above. */
JX_API int JX_Proto_SetSystemNameAndSerialNumber(JX_HANDLE handle, const char *name, const char *serial_number);
/** Sends the nine basic PTP parameters (no reply awaited). */
JX_API int JX_Proto_SetPTPBasicParameters(JX_HANDLE handle, unsigned int value, int b1, int b2, int b3, int b4, int w1,
                                          int w2, int w3, int w4);

/** Sends the byte 'a' every 10 ms until the printer, starting up, answers
 *  'a' and stays in its boot loader: 1. Needs the work flag on; ends with 0
 *  only when work is turned off or the port closes. */
JX_API int JX_Proto_StopAtBootBySenda(JX_HANDLE handle);
/** Turns work on and reads `length` bytes of flash from `address` into
 *  `buffer`: 1 when all arrived. A non-zero *cancel (checked between rounds)
 *  stops it with 0. */
JX_API int JX_Proto_ReadFlash(JX_HANDLE handle, unsigned int address, void *buffer, int length, const int *cancel,
                              JX_ProtoProgressCallback progress, void *priv);
/** Turns work on and replaces the printer's program with `length` bytes:
 *  begin, 256-byte packets each acknowledged, finish. 1 when every byte was
 *  acknowledged; 0 when the printer did not answer, or on *cancel. */
JX_API int JX_Proto_UpdateProgramFromData(JX_HANDLE handle, const void *program, int length, const int *cancel,
                                          JX_ProtoProgressCallback progress, void *priv);
/** As above with the whole file at `path` (at most 256 MiB); a missing,
 *  empty or unreadable file gives 0 and sends nothing. */
JX_API int JX_Proto_UpdateProgramFromFile(JX_HANDLE handle, const char *path, const int *cancel,
                                          JX_ProtoProgressCallback progress, void *priv);

/** Scrambles `count` bytes from `source` into `destination` (which may be
 *  the same buffer) with a key derived from a seed drawn from the clock's
 *  second; stores the seed (0..32767) in *seed and returns it, or -1 on bad
 *  arguments. */
JX_API int JX_CRC_Encrypt(const void *source, int count, void *destination, int *seed);

/* ======================================================================
 * Imaging helpers: JBIG data (JX_Image_)
 * ====================================================================== */

/* JBIG data is one ITU-T T.85 bi-level image entity (20-byte header, then
 * the coded stripes); bit 1 is a black dot. Pixel arguments are those of
 * JX_Pos_PrintRasterImageFromPixels; pixels_size must cover stride x height
 * bytes. For the bit formats, stride x 8 must cover width. */

/** Length of the JBIG data of the picture, or 0 on failure. */
JX_API int JX_Image_GetCompressToJBIGDataLength(const uint8_t *pixels, int pixels_size, int width, int height,
                                                int stride, int format, int binarization);
/** Writes the JBIG data of the picture to out and returns its length; 0 on
 *  failure or when out_size is too small (out is then left untouched). */
JX_API int JX_Image_GetCompressToJBIGDataBytes(const uint8_t *pixels, int pixels_size, int width, int height,
                                               int stride, int format, int binarization, uint8_t *out,
                                               int out_size);
/** 1 and the picture's size when the JBIG data decodes completely, else 0
 *  with 0 x 0. Data that is cut, corrupt, wider than 10920 dots or larger
 *  than 2^25 dots (rows counted in whole bytes) is refused. */
JX_API int JX_Image_DecodeImageSizeFromJBIGData(const uint8_t *jbig, int jbig_size, int *width, int *height);
/** Decodes JBIG data into width x height 32-bit pixels, row-major: colour1
 *  for black dots, colour0 for white ones. pixels must hold width x height
 *  values (learn the size first). 1 on success, else 0 with 0 x 0. */
JX_API int JX_Image_DecodeRGBAImageFromJBIGData(const uint8_t *jbig, int jbig_size, uint32_t colour0,
                                                uint32_t colour1, uint32_t *pixels, int *width, int *height);

/* ======================================================================
 * Software barcodes and QR codes (JX_Barcode_, JX_Qrcode_)
 * ====================================================================== */

/** Symbology indices of the software barcodes: 0 UPC-A, 1 UPC-E, 2 EAN-13,
 *  3 EAN-8, 4 Code 39, 5 ITF, 6 Codabar, 7 Code 93, 8 Code 128 (automatic
 *  code sets), 9 Code 11, 10 MSI, 11 Code 128 with explicit control bytes,
 *  12 Code 128 with FNC1, 13 ITF with check digit, 14 Code 39 full ASCII with
 *  check character, 15 Code 39 full ASCII, 16/17 EAN-13 + 2/5-digit add-on,
 *  18/19 EAN-8 + 2/5, 21/22 UPC-A + 2/5, 23/24 UPC-E + 2/5, 26 MSI with
 *  modulo-10 check digit, 28 ITF-14 with quiet zones and bearer frame,
 *  29 Code 128 with a GTIN check digit. Texts are 1 to 200 bytes. The unit
 *  width is the module width in dots (its low 8 bits count); wide elements
 *  are three units. A symbol may be at most 2000 dots wide.
 *
 *  Code 128 explicit control (11): a first byte 0x97/0x98/0x99 selects start
 *  A/B/C; 0x90 FNC3, 0x91 FNC2, 0x92 SHIFT (the next byte is taken from the
 *  other of sets A and B), 0x93 CODE C, 0x94 CODE B (FNC4 in set B), 0x95
 *  CODE A (FNC4 in set A), 0x96 FNC1. */

/** Width in dots of the barcode of `text` (for 28 with its 2 x 30 dots of
 *  quiet zone), or 0 when the text is rejected or the symbology unknown. */
JX_API int JX_Barcode_GetBarcodeWidth(int symbology, int unit_width, const char *text);

/** Draws the barcode as width x height 32-bit pixels, rows top first, each
 *  exactly `background` or `foreground`, into `pixels` (pixels_size bytes,
 *  at least width x height x 4). Returns 1 and the size through `width` and
 *  `height_out`; 0, with nothing written, on failure. */
JX_API int JX_Barcode_GetBarcodeRGBAData(int symbology, int unit_width, int height, uint32_t background,
                                         uint32_t foreground, const char *text, uint32_t *pixels,
                                         int pixels_size, int *width, int *height_out);

/** Module width of the QR code holding all bytes of `text` in one 8-bit
 *  segment (21 for version 1, 4 more per version), or 0. version 0-40 is the
 *  smallest version (0: the smallest that fits); level 0-3 is L, M, Q, H. */
JX_API int JX_Qrcode_GetQrcodeWidth(const char *text, int version, int level);

/** Draws that QR code, one pixel per module, `dark` or `light`, into
 *  `pixels` (pixels_size bytes, at least 4 x width x width); no quiet zone.
 *  Returns 1 with the module width in `width` and `height`; 0, with nothing
 *  written, on failure. */
JX_API int JX_Qrcode_GetQrcodeRGBAData(const char *text, int version, int level, uint32_t light, uint32_t dark,
                                       uint32_t *pixels, int pixels_size, int *width, int *height);

/* ======================================================================
 * Network provisioning (JX_UDPBroadcast_, JX_Airkiss_)
 * ====================================================================== */

#ifdef __cplusplus
}
#endif

#endif /* ROLLWISE_H */
