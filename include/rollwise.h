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

/** Closes the port and ends the handle: 1, or 0 for an invalid handle. */
JX_API int JX_Port_Close(JX_HANDLE handle);
/** 1 while the port is open, else 0. */
JX_API int JX_Port_IsOpened(JX_HANDLE handle);
/** Writes `count` bytes: bytes written (fewer on time-out), 0, or negative
 *  when the port refuses; -1 for an invalid handle. */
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

/* ======================================================================
 * Receipt printer commands (JX_Pos_)
 * ====================================================================== */

/* ======================================================================
 * Receipt barcodes and QR codes
 * ====================================================================== */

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

/* ======================================================================
 * Label mode (JX_Label_)
 * ====================================================================== */

/* ======================================================================
 * Black mark paper (JX_BlackMark_)
 * ====================================================================== */

/* ======================================================================
 * Settings packages (JX_Settings_)
 * ====================================================================== */

/* ======================================================================
 * Printer status and information (JX_Printer_, status queries)
 * ====================================================================== */

/* ======================================================================
 * Maintenance protocol (JX_Proto_, JX_CRC_Encrypt)
 * ====================================================================== */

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

/* ======================================================================
 * Network provisioning (JX_UDPBroadcast_, JX_Airkiss_)
 * ====================================================================== */

#ifdef __cplusplus
}
#endif

#endif /* ROLLWISE_H */
