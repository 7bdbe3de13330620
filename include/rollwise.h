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
