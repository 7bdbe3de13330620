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
