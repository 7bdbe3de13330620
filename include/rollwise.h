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

/* ======================================================================
 * Imaging helpers: JBIG data (JX_Image_)
 * ====================================================================== */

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
