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
 *  - The library never hands out memory for the caller to free: the imaging
 *    helpers fill buffers the caller provides.
 *  - Nothing throws: every function reports failure through its result.
 *  - Coded arguments and results have ROLLWISE_ names, defined beside the
 *    functions that take them; the numbers are the same in C and C++.
 *
 * Threads
 *  - Any function may be called from any thread, several at once, also on
 *    one handle. Each command's bytes go out whole: a command or
 *    JX_Port_Write from another thread on the same handle comes before or
 *    after them, never inside. Functions that send several commands
 *    (JX_Pos_FeedDot, JX_Pos_SetTextUnderline, JX_Page_SelectPageModeEx,
 *    the JX_Page_Draw functions, JX_Label_DrawBarcode) may have another
 *    thread's command between theirs.
 *  - A handle closed by one thread while another thread is in a call on it
 *    is safe: that call finishes or fails and never touches freed memory;
 *    later calls with the handle get their failure value.
 *  - Readers of one handle share the bytes it receives: read a handle from
 *    one thread at a time (see the port functions). Each section below
 *    says where its events fire.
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

/* Version of this header and library, to test at compile time:
 * #if ROLLWISE_VERSION_NUMBER >= 10007. JX_Library_Version's text starts
 * with the same three numbers. */
#define ROLLWISE_VERSION_MAJOR 1
#define ROLLWISE_VERSION_MINOR 0
#define ROLLWISE_VERSION_PATCH 7
/** major * 10000 + minor * 100 + patch. */
#define ROLLWISE_VERSION_NUMBER \
  (ROLLWISE_VERSION_MAJOR * 10000 + ROLLWISE_VERSION_MINOR * 100 + ROLLWISE_VERSION_PATCH)

/* Values of the on/off settings (JX_Pos_SetTextBold, JX_Pos_SetTextRotate,
 * JX_Pos_SetTextUpsideDown, JX_Pos_SetTextWhiteOnBlack,
 * JX_Proto_SetWorkEnabled). */
#define ROLLWISE_OFF 0 /**< setting off */
#define ROLLWISE_ON 1  /**< setting on (text rotation: 90 degrees clockwise) */

#ifdef __cplusplus
extern "C" {
#endif

/** Opaque connection handle. */
typedef void *JX_HANDLE;

/* ======================================================================
 * Library identity and logging
 * ====================================================================== */

/* Threads: any thread. */

/** Version text of the library, "1.0.7.20211013": ROLLWISE_VERSION_MAJOR,
 *  _MINOR and _PATCH, then a date stamp; static storage. */
JX_API const char *JX_Library_Version(void);

/** Sends a per-port diagnostic log of USB ports opened from now on to
 *  files in `directory` (created when missing; at most 4095 bytes are kept).
 *  NULL turns it off for ports opened afterwards. The setting is kept in
 *  any case, but an empty text (ROLLWISE_E_INVALID_ARGUMENT) or a path under
 *  which no folder can be made or written (ROLLWISE_E_IO) is reported at
 *  once, as the files themselves fail silently. */
JX_API void JX_Logger_SetDebugLogToDir(const char *directory);
/** Accepted for compatibility; has no effect. */
JX_API void JX_Logger_SetDebugEnabled(int enabled);
/** Accepted for compatibility; has no effect. */
JX_API void JX_Logger_SetLogToFile(int enabled);

/* ======================================================================
 * Events. Subscriptions are process-wide: a callback is called for its
 * event on every handle, with the caller's private value last. Adding a
 * callback twice or adding NULL returns 0; removing an unknown one returns 0
 * (each with ROLLWISE_E_INVALID_ARGUMENT). A callback's own calls never
 * change the reason of the call that fired it.
 * ====================================================================== */

/* Threads. Where each event fires:
 *  - opened, open failed: on a short-lived thread that each open starts; the
 *    open does not wait for it, so a callback may see the handle before the
 *    opener does.
 *  - closed: on a short-lived thread that each close that actually closed
 *    the port starts (JX_Port_Close, or the link dropping); the handle it
 *    names may already be invalid.
 *  - received, printer printed, printer received, printer status: on the
 *    port's receive thread, as the bytes arrive.
 *  - written: on the thread that wrote, after the bytes went out (memory,
 *    hex and file handles too).
 * The callbacks of one event run one at a time, for all handles, holding
 * that event's lock: a callback must not add or remove callbacks of its own
 * event, and a slow one delays that event everywhere. A callback on the
 * receive thread must not wait for that thread: its handle gets no new
 * bytes until the callback returns, so a read, status query or maintenance
 * exchange on it only times out. It may close its handle: that close does
 * not wait for the receive thread. When JX_Port_Close returns on any other
 * thread, the closed event of that close has been delivered and no further
 * event fires for the handle (memory and hex handles have no closed event). */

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

/* The kind of port behind a handle, as the library records it. No function
 * takes or returns these; the functions for one kind (memory buffer, hex
 * generator, serial line speed) act only on handles of that kind. */
#define ROLLWISE_PORT_KIND_SERIAL 1             /**< JX_Port_OpenCom, JX_Proto_OpenCom */
#define ROLLWISE_PORT_KIND_TCP 2                /**< JX_Port_OpenTcp */
#define ROLLWISE_PORT_KIND_USB 4                /**< JX_Port_OpenUsb, JX_Proto_OpenUsb */
#define ROLLWISE_PORT_KIND_PARALLEL 8           /**< JX_Port_OpenLpt */
#define ROLLWISE_PORT_KIND_UDP 16               /**< JX_Proto_OpenUdp */
#define ROLLWISE_PORT_KIND_FILE 128             /**< JX_Port_OpenFile */
#define ROLLWISE_PORT_KIND_MEMORY 256           /**< JX_Port_OpenMemoryBuffer */
#define ROLLWISE_PORT_KIND_BT_SPP 512           /**< Bluetooth serial port profile (never opens here) */
#define ROLLWISE_PORT_KIND_BLE 2048             /**< Bluetooth Low Energy (never opens here) */
#define ROLLWISE_PORT_KIND_BLE_V2 16384         /**< BLE, protocol V2 (never opens here) */
#define ROLLWISE_PORT_KIND_BLE_V3 32768         /**< BLE, protocol V3 (never opens here) */
#define ROLLWISE_PORT_KIND_BLE_VA 65536         /**< BLE, protocol VA (never opens here) */
#define ROLLWISE_PORT_KIND_HEX_GENERATOR 131072 /**< JX_Port_OpenHexCmdGenerator */

/* Threads: an open runs on the caller's thread and returns once the port
 * is open (a status push handshake included); see Events for its events.
 *
 * A failed open leaves its reason, which the open-failed callbacks also
 * find as their own: for TCP ROLLWISE_E_REFUSED, ROLLWISE_E_UNREACHABLE (no
 * route, or no answer within the connect time-out: the sentence says which),
 * ROLLWISE_E_NAME_NOT_RESOLVED, ROLLWISE_E_HANDSHAKE (no answer to the status
 * push handshake) or ROLLWISE_E_BAD_REPLY (a wrong one); for devices and
 * files ROLLWISE_E_OPEN_FAILED with the system's reason (a serial device
 * held by another program says so); ROLLWISE_E_INVALID_ARGUMENT for a
 * missing name, address or capacity; ROLLWISE_E_REGISTRY_FULL when all 100
 * handles are open. */

/** Collects written bytes in a buffer of `capacity` bytes (writes that do
 *  not fit whole fail with ROLLWISE_E_IO, the buffer full). Of the events only the written event fires for this
 *  handle kind. */
JX_API JX_HANDLE JX_Port_OpenMemoryBuffer(int capacity);
/** Renders each write as one line of upper-case hex ("1B 40 \r\n") in a text
 *  buffer of `capacity` characters. Of the events only the written event
 *  fires for this handle kind. */
JX_API JX_HANDLE JX_Port_OpenHexCmdGenerator(int capacity);
/** Appends written bytes to the file at `path` (created when missing). */
JX_API JX_HANDLE JX_Port_OpenFile(const char *path);

/* ======================================================================
 * Ports: using an open handle
 * ====================================================================== */

/* Threads: JX_Port_Write goes out whole, as every command does. The read
 * functions share the handle's one buffer of received bytes with the status
 * queries (JX_Pos_QueryRTStatus and JX_Pos_QueryPrintResult, which empty it
 * first) and JX_Proto_StopAtBootBySenda: two of them running on one handle
 * at once take bytes from each other, so read a handle from one thread at
 * a time. */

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
 *  and return 0 if it passes first. Any result short of `count` is a
 *  failure with its reason: ROLLWISE_E_TIMEOUT with the bytes taken and the
 *  time-out, ROLLWISE_E_CLOSED, ROLLWISE_E_IO with the system's reason, or
 *  ROLLWISE_E_INVALID_ARGUMENT (bad arguments, or a memory or hex buffer
 *  too full to take the write). */
JX_API int JX_Port_Write(JX_HANDLE handle, const void *buffer, int count, unsigned int timeout_ms);
/** Reads up to `count` received bytes, waiting at most `timeout_ms`:
 *  bytes read, or -1 for an invalid handle or bad arguments. Some bytes
 *  are a success, even fewer than `count`; none (for a `count` above 0) is
 *  a failure: ROLLWISE_E_TIMEOUT with the time-out, ROLLWISE_E_CLOSED, or
 *  ROLLWISE_E_NOT_SUPPORTED for the file, memory and hex handles, which
 *  receive nothing. */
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

/* Usual TCP port of a network printer's print data (JX_Port_OpenTcp). */
#define ROLLWISE_TCP_PRINT_PORT 9100
/* Usual UDP port of a printer's maintenance channel (JX_Proto_OpenUdp). */
#define ROLLWISE_UDP_MAINTENANCE_PORT 5100

/* status_push_mode of JX_Port_OpenTcp, JX_Port_OpenCom and JX_Port_OpenUsb. */
#define ROLLWISE_STATUS_PUSH_OFF 0 /**< plain link; no status packets asked for */
#define ROLLWISE_STATUS_PUSH_ON 1  /**< the printer pushes status packets (any nonzero value) */

/* Serial line settings of JX_Port_OpenCom and JX_Proto_OpenCom. */
#define ROLLWISE_PARITY_NONE 0  /**< no parity bit */
#define ROLLWISE_PARITY_ODD 1   /**< odd parity */
#define ROLLWISE_PARITY_EVEN 2  /**< even parity */
#define ROLLWISE_PARITY_MARK 3  /**< parity bit always 1 */
#define ROLLWISE_PARITY_SPACE 4 /**< parity bit always 0 */

#define ROLLWISE_STOP_BITS_ONE 0          /**< one stop bit */
#define ROLLWISE_STOP_BITS_ONE_AND_HALF 1 /**< one and a half (two on this platform) */
#define ROLLWISE_STOP_BITS_TWO 2          /**< two stop bits */

#define ROLLWISE_FLOW_NONE 0     /**< no flow control */
#define ROLLWISE_FLOW_XON_XOFF 1 /**< software flow control, XON 11h / XOFF 13h */
#define ROLLWISE_FLOW_CTS 2      /**< output waits for clear-to-send */
#define ROLLWISE_FLOW_DSR 3      /**< data-set-ready; opens without flow control here */

/** Connects to a network printer over TCP: `remote` is a dotted IPv4
 *  address or a host name, `port` usually 9100; `local_address` (may be
 *  NULL) binds the local side. A `timeout_ms` above 0 bounds the connect;
 *  0 leaves it to the system. With `status_push_mode` nonzero the printer is
 *  switched into pushing status packets first, and the open fails when it
 *  does not answer that handshake: six rounds of 1 s, so NULL after 6.0 s
 *  (measured), the connection then cut at once. Fires the opened or
 *  open-failed event; a connection the printer resets closes itself. */
JX_API JX_HANDLE JX_Port_OpenTcp(const char *local_address, const char *remote, int port, int timeout_ms,
                                 int status_push_mode);
/** 1 while the link is judged alive: the port is open and, in status push
 *  mode, a status packet arrived within the last 10 s (TCP) or 6 s (other
 *  ports). 0 otherwise or for an invalid handle; its reason is
 *  ROLLWISE_E_CLOSED, or ROLLWISE_E_TIMEOUT with how long the printer has
 *  been silent. */
JX_API int JX_Port_IsConnectionValid(JX_HANDLE handle);
/** Opens a serial device: `name` without '/' is looked up under /dev
 *  ("ttyUSB0"), a path is used as given. Data bits 5-8 (others: 8), parity
 *  ROLLWISE_PARITY_*, stop bits ROLLWISE_STOP_BITS_*, flow control
 *  ROLLWISE_FLOW_* (other values: none, one stop bit, no flow control).
 *  Rates such as 250000 or 1500000 work where the driver allows them. The
 *  device is opened exclusively; a missing or busy device is tried three
 *  times 500 ms apart, then NULL and the open-failed event. With a status
 *  push mode, XON-XOFF is not used. */
JX_API JX_HANDLE JX_Port_OpenCom(const char *name, int baud_rate, int data_bits, int parity, int stop_bits,
                                 int flow_control, int status_push_mode);
/** Changes the line speed of an open serial handle: 1, or 0 (other handle
 *  kinds, closed port, or a rate the device refuses:
 *  ROLLWISE_E_NOT_SUPPORTED with the system's reason). */
JX_API int JX_Port_SetComBaudrate(JX_HANDLE handle, int baud_rate);
/** The clear-to-send line is not read on this platform: always -1
 *  (ROLLWISE_E_NOT_SUPPORTED). */
JX_API int JX_Port_GetComFlowControlCTSSignal(JX_HANDLE handle);

/* ---- USB and parallel printers ---- */

/* Write padding of USB handles: every write goes out as whole packets of
 * this many bytes, the rest filled with zeros (the printer ignores them);
 * JX_Port_Write still reports the caller's count. */
#define ROLLWISE_USB_PACKET_BYTES 64

/** Opens a USB printer served by the usblp driver. `name` is one of:
 *   - a device path, "/dev/usb/lp0", as JX_Port_EnumUsb lists it;
 *   - "VID:0x0483,PID:0x5720" (upper-case prefixes, four hexadecimal digits
 *     each): the first printer interface with these identifiers; with
 *     ",MI:01" only interface 1 of a composite device;
 *   - "product\serial" as the device's strings give them (with ",MI:01" for
 *     a composite device), or any text that begins with a product string.
 *  The device path a name of the last two forms led to is remembered in
 *  rollwise.ini of the private settings folder ($XDG_RUNTIME_DIR/rollwise,
 *  else ${TMPDIR:-/tmp}/rollwise-<uid>), so the next open of the name goes
 *  straight to it; a printer that moved to another node is found again.
 *  The device is held exclusively. Writes are padded to whole
 *  ROLLWISE_USB_PACKET_BYTES packets. With JX_Logger_SetDebugLogToDir set,
 *  each attempt is logged there. `status_push_mode` as for JX_Port_OpenTcp.
 *  Fires the opened or open-failed event; a printer that is unplugged
 *  closes its handle (closed event). NULL when no form opens: the
 *  reason lists what each form found. */
JX_API JX_HANDLE JX_Port_OpenUsb(const char *name, int status_push_mode);
/** Opens a parallel printer for writing only: `name` without '/' is looked
 *  up under /dev ("lp0"), a path is used as given. Nothing is ever read:
 *  JX_Port_Read returns 0 after its time-out. Fires the opened or
 *  open-failed event. */
JX_API JX_HANDLE JX_Port_OpenLpt(const char *name);

/* ---- port lists ----
 * Each fills `buffer` (`size` bytes) with zero-terminated texts followed by
 * an empty text, and returns how many texts it wrote. `needed` (may be
 * NULL) receives the sum of (text length + 2) over every entry, whether or
 * not it fitted: call once with NULL and 0 to learn the size, then again.
 * An entry is written only whole, with room for the final empty text left
 * behind it. The lists come from sysfs and /dev (ROLLWISE_SYSFS_ROOT and
 * ROLLWISE_DEV_ROOT move both, for tests). Threads: any thread. */

/** Serial ports as device paths: /dev/ttyS*, /dev/ttyUSB*, /dev/ttyACM*
 *  that stand for a device (not the kernel's unused ttyS placeholders). */
JX_API int JX_Port_EnumCom(char *buffer, int size, int *needed);
/** Parallel printers as device paths (/dev/lp0, ...). */
JX_API int JX_Port_EnumLpt(char *buffer, int size, int *needed);
/** USB printers: first the identifier name of every printer interface
 *  ("VID:0x0483,PID:0x5720", with ",MI:01" on a composite device), then
 *  their device paths in the same order, as one list. */
JX_API int JX_Port_EnumUsb(char *buffer, int size, int *needed);

/* ---- Bluetooth and Wi-Fi Direct ----
 * This system has no Bluetooth SPP, Bluetooth LE or Wi-Fi Direct
 * transport. The opens return NULL and fire one open-failed event with the
 * address; the other functions do nothing and return 0. Each records
 * ROLLWISE_E_NOT_SUPPORTED. The functions taking a handle return 0 for any
 * handle (no BLE protocol V2 handle can exist). */
JX_API JX_HANDLE JX_Port_OpenBtSpp(const char *address, int status_push_mode);
JX_API JX_HANDLE JX_Port_OpenBtBle(const char *address, int status_push_mode);
JX_API JX_HANDLE JX_Port_OpenBtBleProtoV2(const char *address, int status_push_mode);
JX_API JX_HANDLE JX_Port_OpenBtBleProtoV3(const char *address, int status_push_mode);
JX_API JX_HANDLE JX_Port_OpenBtBleProtoVA(const char *address, int status_push_mode);
JX_API int JX_Port_EnumBtDevice(void);
JX_API int JX_Port_EnumBleDevice(void);
JX_API int JX_Port_EnumWiFiP2PDevice(void);
JX_API int JX_Port_WiFiP2P_Connect(void);
JX_API int JX_Port_WiFiP2P_IsConnected(void);
JX_API int JX_Port_WiFiP2P_Disconnect(void);
JX_API int JX_Port_ClearBtBleProtoV2PacketSendTimesList(JX_HANDLE handle);
JX_API int JX_Port_GetBtBleProtoV2PacketSendTimesListLength(JX_HANDLE handle);
JX_API int JX_Port_GetBtBleProtoV2PacketSendTimesListValue(JX_HANDLE handle, int index, int which);

/* ======================================================================
 * Receipt printer commands (JX_Pos_)
 * ====================================================================== */

/* Every command below is built whole and written in one write through the
 * handle's receipt printer with its write time-out; it returns 1 when every
 * byte reached the port, else 0 (also for an invalid handle). Numeric
 * arguments are not range-checked: a byte field carries the low 8 bits of
 * the int, a 16-bit field the low 16 bits, little-endian. The meaning of a
 * value is the printer's; the names below are those of the receipt command
 * language these printers (and rollwise-vprinter) follow.
 *
 * Why a command failed (rollwise_last_error()): ROLLWISE_E_INVALID_ARGUMENT
 * names the argument and what is wrong with it (a null text, a negative
 * count, a size over its limit with the limit, the character of a wide
 * text that has no code in the printer's encoding); a write that did not
 * complete gives the port's reason, or ROLLWISE_E_CLOSED (port closed),
 * ROLLWISE_E_TIMEOUT (not taken within the write time-out) or ROLLWISE_E_IO.
 *
 * Threads: any thread. JX_Pos_FeedDot (one command per 255 dots) and
 * JX_Pos_SetTextUnderline (two) make several writes; every other function
 * here makes one. The settings recorded for page mode are the handle's:
 * with two threads setting them, the last one wins. */

/* drawer of JX_Pos_KickOutDrawer; on_time and off_time count 2 ms steps. */
#define ROLLWISE_DRAWER_PIN_2 0 /**< drawer kick-out connector pin 2 */
#define ROLLWISE_DRAWER_PIN_5 1 /**< drawer kick-out connector pin 5 */

/* ---- printer ---- */
/** ESC @: initialise the printer. The text layout record is kept. */
JX_API int JX_Pos_ResetPrinter(JX_HANDLE handle);
/** DC2 T: print the self-test page. */
JX_API int JX_Pos_PrintSelfTestPage(JX_HANDLE handle);
/** ESC p: pulse drawer pin `drawer` (ROLLWISE_DRAWER_PIN_*) for on_time, then
 *  off_time (2 ms steps). */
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
/* alignment of JX_Pos_SetAlignment. */
#define ROLLWISE_ALIGN_LEFT 0   /**< flush left */
#define ROLLWISE_ALIGN_CENTRE 1 /**< centred */
#define ROLLWISE_ALIGN_RIGHT 2  /**< flush right */

/* font of JX_Pos_SetAsciiTextFontType and
 * JX_Pos_SetBarcodeReadableTextFontType. */
#define ROLLWISE_FONT_A 0 /**< font A, the larger (12 x 24 dots) */
#define ROLLWISE_FONT_B 1 /**< font B, the smaller (9 x 17 dots) */

/* JX_Pos_SetTextUnderline. */
#define ROLLWISE_UNDERLINE_NONE 0     /**< underline off */
#define ROLLWISE_UNDERLINE_ONE_DOT 1  /**< underline one dot thick */
#define ROLLWISE_UNDERLINE_TWO_DOTS 2 /**< underline two dots thick */

/* Character width and height factors of JX_Pos_SetTextScale. */
#define ROLLWISE_TEXT_SCALE_1X 0 /**< normal size */
#define ROLLWISE_TEXT_SCALE_2X 1 /**< twice */
#define ROLLWISE_TEXT_SCALE_3X 2 /**< three times */
#define ROLLWISE_TEXT_SCALE_4X 3 /**< four times */
#define ROLLWISE_TEXT_SCALE_5X 4 /**< five times */
#define ROLLWISE_TEXT_SCALE_6X 5 /**< six times */
#define ROLLWISE_TEXT_SCALE_7X 6 /**< seven times */
#define ROLLWISE_TEXT_SCALE_8X 7 /**< eight times, the largest */

/** ESC a: ROLLWISE_ALIGN_*. */
JX_API int JX_Pos_SetAlignment(JX_HANDLE handle, int alignment);
/** ESC 3: line spacing in dots (recorded for page mode). */
JX_API int JX_Pos_SetTextLineHeight(JX_HANDLE handle, int dots);
/** ESC SP: right spacing of single-byte characters (recorded for page mode). */
JX_API int JX_Pos_SetAsciiTextCharRightSpacing(JX_HANDLE handle, int dots);
/** FS S: left and right spacing of Kanji characters (recorded for page mode). */
JX_API int JX_Pos_SetKanjiTextCharSpacing(JX_HANDLE handle, int left, int right);
/** ESC M: font of single-byte characters, ROLLWISE_FONT_*. */
JX_API int JX_Pos_SetAsciiTextFontType(JX_HANDLE handle, int font);
/** ESC E: bold ROLLWISE_ON or ROLLWISE_OFF. */
JX_API int JX_Pos_SetTextBold(JX_HANDLE handle, int bold);
/** ESC V: 90-degree clockwise rotation ROLLWISE_ON or ROLLWISE_OFF. */
JX_API int JX_Pos_SetTextRotate(JX_HANDLE handle, int rotate);
/** ESC {: upside-down printing ROLLWISE_ON or ROLLWISE_OFF. */
JX_API int JX_Pos_SetTextUpsideDown(JX_HANDLE handle, int upside_down);
/** GS B: white-on-black printing ROLLWISE_ON or ROLLWISE_OFF. */
JX_API int JX_Pos_SetTextWhiteOnBlack(JX_HANDLE handle, int white_on_black);
/** GS !: character width and height factors, ROLLWISE_TEXT_SCALE_* (larger
 *  values wrap); the unmasked values are recorded for page mode. */
JX_API int JX_Pos_SetTextScale(JX_HANDLE handle, int width_scale, int height_scale);
/** ESC - then FS -: underline of single-byte and Kanji characters,
 *  ROLLWISE_UNDERLINE_* (two writes; 1 only when both went out). */
JX_API int JX_Pos_SetTextUnderline(JX_HANDLE handle, int underline);

/* ---- character sets ---- */

/* International character sets of JX_Pos_SetCharacterSet: which characters
 * replace a few ASCII positions. */
#define ROLLWISE_CHARSET_USA 0               /**< U.S.A. */
#define ROLLWISE_CHARSET_FRANCE 1            /**< France */
#define ROLLWISE_CHARSET_GERMANY 2           /**< Germany */
#define ROLLWISE_CHARSET_UK 3                /**< United Kingdom */
#define ROLLWISE_CHARSET_DENMARK_1 4         /**< Denmark I */
#define ROLLWISE_CHARSET_SWEDEN 5            /**< Sweden */
#define ROLLWISE_CHARSET_ITALY 6             /**< Italy */
#define ROLLWISE_CHARSET_SPAIN_1 7           /**< Spain I */
#define ROLLWISE_CHARSET_JAPAN 8             /**< Japan */
#define ROLLWISE_CHARSET_NORWAY 9            /**< Norway */
#define ROLLWISE_CHARSET_DENMARK_2 10        /**< Denmark II */
#define ROLLWISE_CHARSET_SPAIN_2 11          /**< Spain II */
#define ROLLWISE_CHARSET_LATIN_AMERICA 12    /**< Latin America */
#define ROLLWISE_CHARSET_KOREA 13            /**< Korea */
#define ROLLWISE_CHARSET_SLOVENIA_CROATIA 14 /**< Slovenia / Croatia */
#define ROLLWISE_CHARSET_CHINA 15            /**< China */

/* Character code tables of JX_Pos_SetCharacterCodepage: what the bytes 80h
 * to FFh print in single-byte mode. */
#define ROLLWISE_CODEPAGE_PC437 0    /**< PC437, U.S.A. and standard Europe */
#define ROLLWISE_CODEPAGE_KATAKANA 1 /**< half-width katakana (JIS X 0201) */
#define ROLLWISE_CODEPAGE_PC850 2    /**< PC850, multilingual */
#define ROLLWISE_CODEPAGE_PC860 3    /**< PC860, Portuguese */
#define ROLLWISE_CODEPAGE_PC863 4    /**< PC863, Canadian French */
#define ROLLWISE_CODEPAGE_PC865 5    /**< PC865, Nordic */
#define ROLLWISE_CODEPAGE_WPC1252 16 /**< Windows 1252, Latin 1 */
#define ROLLWISE_CODEPAGE_PC866 17   /**< PC866, Cyrillic */
#define ROLLWISE_CODEPAGE_PC852 18   /**< PC852, Latin 2 */
#define ROLLWISE_CODEPAGE_PC858 19   /**< PC858, multilingual with the euro sign */

/* Multi-byte encodings of JX_Pos_SetMultiByteEncoding: how the printer reads
 * text in multi-byte mode. Send text in the same encoding (the matching
 * JX_Pos_PrintTextIn* function). */
#define ROLLWISE_ENCODING_GBK 0       /**< GBK (simplified Chinese) */
#define ROLLWISE_ENCODING_UTF8 1      /**< UTF-8 */
#define ROLLWISE_ENCODING_BIG5 3      /**< BIG5 (traditional Chinese) */
#define ROLLWISE_ENCODING_SHIFT_JIS 4 /**< Shift-JIS (Japanese) */
#define ROLLWISE_ENCODING_EUC_KR 5    /**< EUC-KR (Korean) */
/** ESC R: international character set, ROLLWISE_CHARSET_*. */
JX_API int JX_Pos_SetCharacterSet(JX_HANDLE handle, int character_set);
/** ESC t: character code table, ROLLWISE_CODEPAGE_*. */
JX_API int JX_Pos_SetCharacterCodepage(JX_HANDLE handle, int codepage);
/** ESC 9: the printer's multi-byte encoding, ROLLWISE_ENCODING_*. */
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

/* Symbols drawn by the receipt printer. Same frame, results and threads as
 * the receipt commands; null texts return 0 and send nothing. */

/* Barcode types of JX_Pos_PrintBarcode, JX_Page_DrawBarcode and the k1 of
 * JX_Label_DrawBarcode. These are the types that take a length byte before
 * the data, as JX_Pos_PrintBarcode sends it. */
#define ROLLWISE_POS_BARCODE_UPC_A 65   /**< UPC-A, 11 or 12 digits */
#define ROLLWISE_POS_BARCODE_UPC_E 66   /**< UPC-E */
#define ROLLWISE_POS_BARCODE_EAN13 67   /**< EAN-13 (JAN-13), 12 or 13 digits */
#define ROLLWISE_POS_BARCODE_EAN8 68    /**< EAN-8 (JAN-8), 7 or 8 digits */
#define ROLLWISE_POS_BARCODE_CODE39 69  /**< Code 39 */
#define ROLLWISE_POS_BARCODE_ITF 70     /**< Interleaved 2 of 5, an even count of digits */
#define ROLLWISE_POS_BARCODE_CODABAR 71 /**< Codabar (NW-7) */
#define ROLLWISE_POS_BARCODE_CODE93 72  /**< Code 93 */
#define ROLLWISE_POS_BARCODE_CODE128 73 /**< Code 128; data starts with a code set selector below */

/* Code 128 data for the printer (type 73) picks its code set and special
 * characters with two-byte selectors. They are string literals, so they
 * join the data: ROLLWISE_POS_CODE128_SET_B "No." ROLLWISE_POS_CODE128_SET_C
 * "\x0c\x22" (in set C each byte carries two digits, 0-99). */
#define ROLLWISE_POS_CODE128_SET_A "{A" /**< switch to (or start in) code set A */
#define ROLLWISE_POS_CODE128_SET_B "{B" /**< switch to (or start in) code set B */
#define ROLLWISE_POS_CODE128_SET_C "{C" /**< switch to (or start in) code set C */
#define ROLLWISE_POS_CODE128_SHIFT "{S" /**< the next character from the other of sets A and B */
#define ROLLWISE_POS_CODE128_FNC1 "{1"  /**< FNC1 */
#define ROLLWISE_POS_CODE128_FNC2 "{2"  /**< FNC2 */
#define ROLLWISE_POS_CODE128_FNC3 "{3"  /**< FNC3 */
#define ROLLWISE_POS_CODE128_FNC4 "{4"  /**< FNC4 */
#define ROLLWISE_POS_CODE128_BRACE "{{" /**< the character '{' itself */

/* Position of the readable text under or over a printed barcode
 * (JX_Pos_SetBarcodeReadableTextPosition, JX_Label_DrawBarcode). */
#define ROLLWISE_READABLE_TEXT_NONE 0  /**< no readable text */
#define ROLLWISE_READABLE_TEXT_ABOVE 1 /**< above the bars */
#define ROLLWISE_READABLE_TEXT_BELOW 2 /**< below the bars */
#define ROLLWISE_READABLE_TEXT_BOTH 3  /**< above and below */

/* QR codes. A version of 0 lets the encoder choose the smallest that fits;
 * 1-40 is the smallest to use. */
#define ROLLWISE_QR_VERSION_AUTO 0
/* Error correction levels of the printer's QR commands (JX_Pos_PrintQRCode,
 * JX_Pos_PrintQRCodeUseEpsonCmd, JX_Pos_PrintQRCodeUseImageCmd,
 * JX_Page_DrawQRCode, the q2 of JX_Label_DrawQRCode). They count from 1;
 * the software QR functions (JX_Qrcode_*) count from 0:
 * ROLLWISE_QRCODE_LEVEL_*. */
#define ROLLWISE_POS_QR_LEVEL_L 1 /**< L, about 7 % of the symbol can be restored */
#define ROLLWISE_POS_QR_LEVEL_M 2 /**< M, about 15 % */
#define ROLLWISE_POS_QR_LEVEL_Q 3 /**< Q, about 25 % */
#define ROLLWISE_POS_QR_LEVEL_H 4 /**< H, about 30 % */

/** GS w / GS h / GS H / GS f: barcode module width, height in dots,
 *  readable-text position (ROLLWISE_READABLE_TEXT_*) and font
 *  (ROLLWISE_FONT_*), recorded for page mode. */
JX_API int JX_Pos_SetBarcodeUnitWidth(JX_HANDLE handle, int width);
JX_API int JX_Pos_SetBarcodeHeight(JX_HANDLE handle, int height);
JX_API int JX_Pos_SetBarcodeReadableTextPosition(JX_HANDLE handle, int position);
JX_API int JX_Pos_SetBarcodeReadableTextFontType(JX_HANDLE handle, int font);
/** GS k: barcode of `type` (ROLLWISE_POS_BARCODE_*) with `data` as given.
 *  The length byte wraps beyond 255 bytes (the data is still sent whole). */
JX_API int JX_Pos_PrintBarcode(JX_HANDLE handle, int type, const char *data);
/** Code 128 (GS k 73) with code sets chosen automatically: runs of four or
 *  more digits in code set C, the rest in code set B. */
JX_API int JX_Pos_PrintBarcode_Code128Auto(JX_HANDLE handle, const char *text);
/** The printer's own QR command: version (ROLLWISE_QR_VERSION_AUTO or 1-40),
 *  error correction ROLLWISE_POS_QR_LEVEL_*; modules drawn with the barcode
 *  unit width. */
JX_API int JX_Pos_PrintQRCode(JX_HANDLE handle, int version, int level, const char *text);
/** QR code drawn here and printed as a raster image: modules of `size` dots
 *  (at least 1), level ROLLWISE_POS_QR_LEVEL_* (clamped), compression
 *  ROLLWISE_COMPRESSION_* as for the raster functions. For printers without
 *  a QR command. */
JX_API int JX_Pos_PrintQRCodeUseImageCmd(JX_HANDLE handle, const char *text, int version, int size, int level,
                                         int compression);
/** QR code through the GS ( k function set: module size, level
 *  ROLLWISE_POS_QR_LEVEL_*, store and print. */
JX_API int JX_Pos_PrintQRCodeUseEpsonCmd(JX_HANDLE handle, int size, int level, const char *text);
/** PDF417 through the GS ( k function set: columns, rows, module width, row
 *  height, error correction level (0-8), options, store and print. */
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
 * binarization: ROLLWISE_BINARIZE_*. compression: ROLLWISE_COMPRESSION_*;
 * any other value sends nothing and returns 0. Pictures larger than
 * 33554432 pixels (2^25, decoded or printed) are refused. Returns 1 when
 * every byte was written. A refused picture records why
 * (ROLLWISE_E_INVALID_ARGUMENT): an unknown format, a size over the limit,
 * data shorter than its header declares, fewer pixel bytes than the
 * arguments describe, or the decoder's own message; a file that cannot be
 * read, with the system's reason. Threads: as the receipt commands, one
 * write each. */

/* How grey becomes black and white dots (every function that converts a
 * picture: raster, page, label and JBIG). */
#define ROLLWISE_BINARIZE_ORDERED_DITHER 0  /**< 16 x 16 ordered dither: shades as dot patterns */
#define ROLLWISE_BINARIZE_MEAN_THRESHOLD 1  /**< black below the picture's mean grey */
#define ROLLWISE_BINARIZE_ERROR_DIFFUSION 2 /**< error diffusion: shades as scattered dots */

/* How the raster functions pack the dots (label images: NONE or JBIG only). */
#define ROLLWISE_COMPRESSION_NONE 0       /**< GS v 0 blocks of up to 24 rows */
#define ROLLWISE_COMPRESSION_RUN_LENGTH 1 /**< one run-length coded row per command (1F 28 50) */
#define ROLLWISE_COMPRESSION_JBIG 2       /**< JBIG coded blocks of up to 255 rows (1F 28 4A) */

/* Layouts of caller pixels (the `format` of the *FromPixels functions and of
 * JX_Image_GetCompressToJBIGData*). Bytes are named in memory order; rows
 * are `stride` bytes apart. */
#define ROLLWISE_PIXEL_FORMAT_BITS_MSB_FIRST 1 /**< 1 bit per pixel, leftmost in the top bit, 1 = black */
#define ROLLWISE_PIXEL_FORMAT_BITS_LSB_FIRST 2 /**< 1 bit per pixel, leftmost in the low bit, 1 = black */
#define ROLLWISE_PIXEL_FORMAT_GREY 3           /**< 8-bit grey, 0 black, 255 white */
#define ROLLWISE_PIXEL_FORMAT_RGB 4            /**< 3 bytes R, G, B */
#define ROLLWISE_PIXEL_FORMAT_BGR 5            /**< 3 bytes B, G, R */
#define ROLLWISE_PIXEL_FORMAT_ARGB 6           /**< 4 bytes A, R, G, B; alpha over white */
#define ROLLWISE_PIXEL_FORMAT_RGBA 7           /**< 4 bytes R, G, B, A; alpha over white */
#define ROLLWISE_PIXEL_FORMAT_ABGR 8           /**< 4 bytes A, B, G, R; alpha over white */
#define ROLLWISE_PIXEL_FORMAT_BGRA 9           /**< 4 bytes B, G, R, A; alpha over white */

/** Prints an encoded picture (BMP with 1, 4, 8 or 24 bits; JPEG, PNG, GIF,
 *  binary PNM) at width x height dots. A width or height <= 0 is derived
 *  from the other by the picture's aspect ratio; both <= 0 keeps the
 *  picture's own size. */
JX_API int JX_Pos_PrintRasterImageFromData(JX_HANDLE handle, int width, int height, const uint8_t *data,
                                           int data_size, int binarization, int compression);
/** As JX_Pos_PrintRasterImageFromData, from an image file (at most 256 MiB). */
JX_API int JX_Pos_PrintRasterImageFromFile(JX_HANDLE handle, int width, int height, const char *path,
                                           int binarization, int compression);
/** Prints caller pixels at their own size. format: ROLLWISE_PIXEL_FORMAT_*
 *  (for the two bit formats bytes per row = stride). Rows are stride bytes
 *  apart; pixels_size must cover stride x height bytes, and stride one row
 *  of the grey and colour formats. */
JX_API int JX_Pos_PrintRasterImageFromPixels(JX_HANDLE handle, const uint8_t *pixels, int pixels_size, int width,
                                             int height, int stride, int format, int binarization, int compression);

/* ======================================================================
 * Page mode (JX_Page_)
 * ====================================================================== */

/* Page mode composes a page in the printer and prints it whole. Draw
 * functions take x and y in dots, or ROLLWISE_PAGE_START, _CENTRE or _END,
 * measured in the area and direction last set through this handle. All
 * return 1 when every command was written.
 *
 * Threads: a draw function sends the position and then the object as
 * separate commands, placed by the area, direction and text settings last
 * sent through the handle, and the page lives in the printer: compose a page
 * from one thread at a time. */

/* Special x and y of the draw functions. */
#define ROLLWISE_PAGE_START (-1)  /**< at the start of the area */
#define ROLLWISE_PAGE_CENTRE (-2) /**< centred in the area */
#define ROLLWISE_PAGE_END (-3)    /**< flush with the far edge of the area */

/* Draw directions of JX_Page_SetPageDrawDirection: where the first line
 * starts and which way it runs. */
#define ROLLWISE_PAGE_DIRECTION_LEFT_TO_RIGHT 0 /**< from the top left, rightwards */
#define ROLLWISE_PAGE_DIRECTION_BOTTOM_TO_TOP 1 /**< from the bottom left, upwards */
#define ROLLWISE_PAGE_DIRECTION_RIGHT_TO_LEFT 2 /**< from the bottom right, leftwards */
#define ROLLWISE_PAGE_DIRECTION_TOP_TO_BOTTOM 3 /**< from the top right, downwards */

/* Colours of the page rectangles and of the label shapes. */
#define ROLLWISE_COLOUR_WHITE 0  /**< clears dots */
#define ROLLWISE_COLOUR_BLACK 1  /**< sets dots */
#define ROLLWISE_COLOUR_INVERT 2 /**< turns each dot over */

/** ESC L / ESC S: enter and leave page mode. */
JX_API int JX_Page_SelectPageMode(JX_HANDLE handle);
JX_API int JX_Page_ExitPageMode(JX_HANDLE handle);
/** ESC FF: print the page. CAN: clear it. */
JX_API int JX_Page_PrintPage(JX_HANDLE handle);
JX_API int JX_Page_ClearPage(JX_HANDLE handle);
/** ESC W: the print area, remembered for placing objects. */
JX_API int JX_Page_SetPageArea(JX_HANDLE handle, int x, int y, int width, int height);
/** ESC T: draw direction ROLLWISE_PAGE_DIRECTION_*, remembered for placing
 *  objects. */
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
/** Barcode (ROLLWISE_POS_BARCODE_* types are sized for placement) with the
 *  current barcode settings; y is the top of the bars. */
JX_API int JX_Page_DrawBarcode(JX_HANDLE handle, int x, int y, int type, const char *data);
/** QR code printed by the printer (level ROLLWISE_POS_QR_LEVEL_*); y is the
 *  symbol's top. */
JX_API int JX_Page_DrawQRCode(JX_HANDLE handle, int x, int y, int version, int level, const char *text);
/** Pictures stored and printed as page graphics, converted as the receipt
 *  raster functions do (binarization ROLLWISE_BINARIZE_*);
 *  y is the picture's top row (the printer is sent its bottom row, on which
 *  page graphics stand). */
JX_API int JX_Page_DrawRasterImageFromData(JX_HANDLE handle, int x, int y, int width, int height,
                                           const uint8_t *data, int data_size, int binarization);
JX_API int JX_Page_DrawRasterImageFromFile(JX_HANDLE handle, int x, int y, int width, int height, const char *path,
                                           int binarization);
JX_API int JX_Page_DrawRasterImageFromPixels(JX_HANDLE handle, int x, int y, const uint8_t *pixels,
                                             int pixels_size, int width, int height, int stride, int format,
                                             int binarization);
/** Filled rectangle of width x height dots in ROLLWISE_COLOUR_* (passed
 *  through). */
JX_API int JX_Page_DrawRect(JX_HANDLE handle, int x, int y, int width, int height, int colour);
/** Outline of `border` dots: the rectangle, then its inside erased (with
 *  ROLLWISE_COLOUR_BLACK when `colour` is white, else with white). */
JX_API int JX_Page_DrawBox(JX_HANDLE handle, int x, int y, int width, int height, int border, int colour);

/* ======================================================================
 * Label mode (JX_Label_)
 * ====================================================================== */

/* The label language: switch the printer to label mode, open a page, draw at
 * absolute dot positions, print the page. Parameters named p, q, k1..k4,
 * q1..q4, s1..s5, rotation, copies, thickness and colour pass through to the
 * printer. All return 1 when the whole command was written, else 0. The
 * printer gives them their meaning; the names below are those of this
 * printer family's label language, which rollwise-vprinter draws: text p is
 * the character height in dots (0: 24) and q its style (below); barcode k1 a
 * ROLLWISE_POS_BARCODE_* type, k2 the module width, k3 the bar height, k4 a
 * rotation; QR q1 the version, q2 a ROLLWISE_POS_QR_LEVEL_*, q3 the module
 * size, q4 a rotation; PDF417 s5 a rotation; colour a ROLLWISE_COLOUR_*.
 *
 * Threads: one write per command (JX_Label_DrawBarcode: two). The label page
 * lives in the printer: build a label from one thread at a time. */

/* Rotations: the page's r (clockwise), and the k4, q4 and s5 of symbols. */
#define ROLLWISE_LABEL_ROTATE_0 0   /**< upright */
#define ROLLWISE_LABEL_ROTATE_90 1  /**< a quarter turn */
#define ROLLWISE_LABEL_ROTATE_180 2 /**< a half turn */
#define ROLLWISE_LABEL_ROTATE_270 3 /**< three quarter turns */

/* The q of the label text functions: style bits, ORed together. */
#define ROLLWISE_LABEL_TEXT_BOLD 0x0001           /**< bold */
#define ROLLWISE_LABEL_TEXT_UNDERLINE 0x0002      /**< underlined */
#define ROLLWISE_LABEL_TEXT_WHITE_ON_BLACK 0x0004 /**< white on black */
/** Text turned by ROLLWISE_LABEL_ROTATE_* (bits 4-5). */
#define ROLLWISE_LABEL_TEXT_ROTATE(rotation) (((rotation) & 3) << 4)
/** Characters `factor` (1-16) times as wide (bits 8-11). */
#define ROLLWISE_LABEL_TEXT_WIDTH(factor) ((((factor) - 1) & 15) << 8)
/** Characters `factor` (1-16) times as tall (bits 12-15). */
#define ROLLWISE_LABEL_TEXT_HEIGHT(factor) ((((factor) - 1) & 15) << 12)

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
 *  uncompressed (ROLLWISE_COMPRESSION_NONE) or JBIG-coded
 *  (ROLLWISE_COMPRESSION_JBIG); other values return 0. */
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

/* Paper with pre-printed marks between tickets. Same frame, results and
 * threads as the receipt commands; the printer keeps the settings. */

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
 * package went out, else 0; the printer's answer is not read. Threads: as
 * the receipt commands. */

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
 * Times are milliseconds since 1970-01-01 UTC of the packet's arrival.
 *
 * Threads: the receive thread updates these values as packets arrive; a
 * getter on any thread copies them consistently (under the handle's status
 * lock). The queries below read the handle's received bytes, one reader at
 * a time (see the port functions). JX_Pos_SetExitQueryCmd from another
 * thread ends a running JX_Pos_QueryPrintResult while it waits for the
 * printer's answer, within about 1 ms.
 *
 * The error and information status words are the printer's: the error
 * status has three bytes (bits 0-23; byte 0 arrives in type 0 packets,
 * bytes 1 and 2 in type 6 packets), the information status one (bits 0-7);
 * the rest stay 0. What each bit means is up to the printer's firmware;
 * the bits named here are those rollwise-vprinter reports, and its answers
 * to DLE EOT 1..4 (below) always agree with them.
 *
 * Error status: any bit set stops printing (ROLLWISE_INFO_OFFLINE follows,
 * and a print-result query in status push mode gives up). Paper out and an
 * open cover last until the paper is in or the cover shut; recoverable
 * errors end with JX_Printer_ClearPrinterError once their cause is gone;
 * auto-recoverable errors end by themselves; unrecoverable ones need the
 * printer restarted. */
#define ROLLWISE_ERROR_STATUS_MASK UINT64_C(0xFFFFFF)   /**< the bits an error status can carry */
#define ROLLWISE_ERROR_PAPER_JAM UINT64_C(0x01)         /**< paper jammed in the mechanism (recoverable) */
#define ROLLWISE_ERROR_CUTTER UINT64_C(0x02)            /**< the auto-cutter failed (recoverable) */
#define ROLLWISE_ERROR_PAPER_OUT UINT64_C(0x04)         /**< no roll paper: printing stopped at its end */
#define ROLLWISE_ERROR_COVER_OPEN UINT64_C(0x08)        /**< the paper cover is open */
#define ROLLWISE_ERROR_HEAD_TOO_HOT UINT64_C(0x10)      /**< print head too hot (auto-recoverable: it cools) */
#define ROLLWISE_ERROR_UNRECOVERABLE UINT64_C(0x20)     /**< internal fault, e.g. memory or head (unrecoverable) */
#define ROLLWISE_ERROR_MARK_NOT_FOUND UINT64_C(0x40)    /**< no label gap or black mark found (recoverable) */
#define ROLLWISE_ERROR_VOLTAGE UINT64_C(0x80)           /**< supply voltage out of range (unrecoverable) */
#define ROLLWISE_ERROR_RESERVED_MASK UINT64_C(0xFFFF00) /**< bytes 1 and 2: reserved (if set: recoverable) */
/* Information status: conditions that do not stop printing by themselves. */
#define ROLLWISE_INFO_STATUS_MASK UINT64_C(0xFF)         /**< the bits an information status can carry */
#define ROLLWISE_INFO_OFFLINE UINT64_C(0x01)             /**< not printing: off-line, or any error status bit */
#define ROLLWISE_INFO_DATA_WAITING UINT64_C(0x02)        /**< received data still waits to be printed */
#define ROLLWISE_INFO_PAPER_NEAR_END UINT64_C(0x04)      /**< roll paper near its end */
#define ROLLWISE_INFO_DRAWER_PIN3_HIGH UINT64_C(0x08)    /**< drawer kick-out connector pin 3 is high */
#define ROLLWISE_INFO_FEED_BUTTON_PRESSED UINT64_C(0x10) /**< the feed button is held: paper is fed */
#define ROLLWISE_INFO_RESERVED_MASK UINT64_C(0xE0)       /**< reserved, 0 */
/* The same state in the DLE EOT answers: any error sets ROLLWISE_RT1_OFFLINE
 * (as the off-line state does); paper out sets ROLLWISE_RT2_PAPER_END_STOP
 * and ROLLWISE_RT4_PAPER_OUT, an open cover ROLLWISE_RT2_COVER_OPEN; every
 * other error sets ROLLWISE_RT2_ERROR and its kind in DLE EOT 3 (a jam, a
 * missing mark or a reserved bit ROLLWISE_RT3_RECOVERABLE_ERROR, the cutter
 * ROLLWISE_RT3_CUTTER_ERROR, unrecoverable ones ROLLWISE_RT3_UNRECOVERABLE_ERROR,
 * heat ROLLWISE_RT3_AUTO_RECOVERABLE_ERROR with ROLLWISE_RT1_WAITING_FOR_RECOVERY).
 * Paper near its end sets ROLLWISE_RT4_PAPER_NEAR_END, the drawer signal
 * ROLLWISE_RT1_DRAWER_PIN3_HIGH, the feed button ROLLWISE_RT1_FEED_BUTTON_PRESSED
 * and ROLLWISE_RT2_FEEDING_BY_BUTTON. */
JX_API int JX_Printer_GetPrinterStatusInfo(JX_HANDLE handle, uint64_t *error_status, uint64_t *info_status,
                                           uint64_t *time_ms);
JX_API int JX_Printer_GetPrinterPrintedInfo(JX_HANDLE handle, unsigned int *printed, uint64_t *time_ms);
JX_API int JX_Printer_GetPrinterReceivedInfo(JX_HANDLE handle, unsigned int *received, uint64_t *time_ms);
/** The printer's three resolution values (type 1 packets): the first is its
 *  print resolution in dots per inch, the second its print width in mm, the
 *  third its dots per mm, which is also the unit of the label position
 *  adjustment (rollwise-vprinter: 203, 72 and 8). All 0 before a packet. */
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

/* The four real-time status bytes (DLE EOT 1 to 4) that JX_Pos_QueryRTStatus
 * returns packed in one int. ROLLWISE_RT_STATUS_BYTE(status, n) is the
 * answer to DLE EOT n (1-4). In every such byte bits 0, 1 and 4 are fixed:
 * (byte & ROLLWISE_RT_FIXED_MASK) == ROLLWISE_RT_FIXED_BITS. */
#define ROLLWISE_RT_STATUS_BYTE(status, n) ((((unsigned int)(status)) >> (8 * ((n) - 1))) & 0xFFu)
#define ROLLWISE_RT_FIXED_MASK 0x13 /**< the fixed bits of a real-time status byte */
#define ROLLWISE_RT_FIXED_BITS 0x12 /**< their values: bit 0 clear, bits 1 and 4 set */
/* DLE EOT 1, printer status. */
#define ROLLWISE_RT1_DRAWER_PIN3_HIGH 0x04     /**< drawer kick-out connector pin 3 is high */
#define ROLLWISE_RT1_OFFLINE 0x08              /**< off-line */
#define ROLLWISE_RT1_WAITING_FOR_RECOVERY 0x20 /**< waiting to come back on-line */
#define ROLLWISE_RT1_FEED_BUTTON_PRESSED 0x40  /**< the paper feed button is pressed */
/* DLE EOT 2, why the printer is off-line. */
#define ROLLWISE_RT2_COVER_OPEN 0x04        /**< the cover is open */
#define ROLLWISE_RT2_FEEDING_BY_BUTTON 0x08 /**< paper is fed by the feed button */
#define ROLLWISE_RT2_PAPER_END_STOP 0x20    /**< printing stopped for lack of paper */
#define ROLLWISE_RT2_ERROR 0x40             /**< an error occurred */
/* DLE EOT 3, which error. */
#define ROLLWISE_RT3_RECOVERABLE_ERROR 0x04      /**< recoverable error (older models: mechanical error) */
#define ROLLWISE_RT3_CUTTER_ERROR 0x08           /**< auto-cutter error */
#define ROLLWISE_RT3_UNRECOVERABLE_ERROR 0x20    /**< unrecoverable error */
#define ROLLWISE_RT3_AUTO_RECOVERABLE_ERROR 0x40 /**< error that clears by itself (e.g. head too hot) */
/* DLE EOT 4, paper sensors (both bits of a pair are set together). */
#define ROLLWISE_RT4_PAPER_NEAR_END 0x0C /**< roll paper near its end */
#define ROLLWISE_RT4_PAPER_OUT 0x60      /**< no roll paper */

/* Results of JX_Pos_QueryPrintResult. */
#define ROLLWISE_PRINT_RESULT_PRINTED 1       /**< everything sent before the query was printed */
#define ROLLWISE_PRINT_RESULT_NOT_CONFIRMED 0 /**< time-out, printer error, off-line, lost link or exit flag */

/** Asks for the four real-time status bytes (DLE EOT 1..4), repeating the
 *  request every 300 ms: ROLLWISE_RT_STATUS_BYTE(result, n) answers DLE EOT n
 *  (byte 0 of the result answers DLE EOT 1, byte 3 DLE EOT 4). 0 on
 *  time-out (ROLLWISE_E_TIMEOUT) or failure. It wakes as soon as the
 *  answer arrives. */
JX_API int JX_Pos_QueryRTStatus(JX_HANDLE handle, int timeout_ms);
/** ROLLWISE_PRINT_RESULT_PRINTED (1) once the printer confirms that
 *  everything sent before this call was printed; 0 on time-out, printer
 *  error, going off-line, a lost link or when the exit-query flag is set.
 *  Without status push mode it asks for the real-time status first, so it
 *  may take up to twice `timeout_ms`.
 *
 *  Which status ends the wait at once (before the request or while waiting
 *  for its answer):
 *  - status push mode: the status the printer last pushed, with any error
 *    status bit (ROLLWISE_ERROR_STATUS_MASK; rollwise_last_error() is
 *    ROLLWISE_E_PRINTER_ERROR and the sentence names the bits) or
 *    ROLLWISE_INFO_OFFLINE in the information status (ROLLWISE_E_OFFLINE);
 *    also no status packet within the link's window (see
 *    JX_Port_IsConnectionValid, ROLLWISE_E_TIMEOUT);
 *  - without status push: ROLLWISE_RT1_OFFLINE in the answer to DLE EOT 1,
 *    asked before the request and every 300 ms while waiting
 *    (ROLLWISE_E_OFFLINE); every error sets that bit too.
 *  The other reasons: ROLLWISE_E_TIMEOUT (the time-out ran out),
 *  ROLLWISE_E_CANCELLED (exit-query flag), ROLLWISE_E_CLOSED (the port
 *  closed), ROLLWISE_E_BAD_REPLY (the answer did not say printed). */
JX_API int JX_Pos_QueryPrintResult(JX_HANDLE handle, int timeout_ms);
/** A nonzero flag makes running and later JX_Pos_QueryPrintResult calls on
 *  this handle return 0 until the flag is set back to 0; a running one
 *  returns at once. Returns 1. */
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
 * low bits of their int.
 *
 * Reasons: work off or a cancel flag set is ROLLWISE_E_CANCELLED; a reply
 * that did not come is ROLLWISE_E_TIMEOUT, naming the request's cmd, para
 * and receive time-out (of the last attempt); a closed port is
 * ROLLWISE_E_CLOSED; a packet the port did not take whole carries the
 * write's reason; a program file that cannot be read is ROLLWISE_E_IO. 
 *
 * Threads: an exchange runs on the caller's thread. The exchanges of one
 * handle share its queue of replies and empty it when they start: run one
 * at a time per handle. JX_Proto_SetWorkEnabled(handle, ROLLWISE_OFF) from
 * another thread ends a running one. */

/* Head byte of a request (`sendhead`); the library's own requests carry it. */
#define ROLLWISE_PROTO_HEAD 0xFF
/* Request codes (`cmd`) and their `para`, for the generic exchange
 * functions; the dedicated functions below send them themselves. */
#define ROLLWISE_PROTO_CMD_COMMUNICATION_TEST 0x0020   /**< para 0, data "DEVICE??": the firmware text */
#define ROLLWISE_PROTO_CMD_SET_BAUD_RATE 0x002B        /**< para the new rate: the printer's serial speed */
#define ROLLWISE_PROTO_CMD_READ_FLASH 0x002C           /**< para the address: up to 256 bytes of flash */
#define ROLLWISE_PROTO_CMD_PROGRAM_DATA 0x002E         /**< para the offset: a piece of a new program */
#define ROLLWISE_PROTO_CMD_PROGRAM_BEGIN_FINISH 0x002F /**< para below: start or end a program update */
#define ROLLWISE_PROTO_CMD_QUERY 0x003F                /**< para below: battery level or serial number */
#define ROLLWISE_PROTO_CMD_CLEAR_PARAMETERS 0x00FD     /**< para 0: reset the printer's parameters */
#define ROLLWISE_PROTO_PARA_PROGRAM_BEGIN 0u           /**< with PROGRAM_BEGIN_FINISH: begin */
#define ROLLWISE_PROTO_PARA_PROGRAM_FINISH 0xFFFFFFFFu /**< with PROGRAM_BEGIN_FINISH: finish */
#define ROLLWISE_PROTO_PARA_QUERY_BATTERY 0x56u        /**< with QUERY: battery level */
#define ROLLWISE_PROTO_PARA_QUERY_SERIAL_NUMBER 0x4Eu  /**< with QUERY: serial number */

/** Progress of a long operation: stage "WriteData" or "ReadData", progress
 *  "0.00%" ... "100.00%" or "Canceled"; called on the thread that runs it. */
typedef void (*JX_ProtoProgressCallback)(const char *stage, const char *progress, void *priv);

/** Opens a serial device for maintenance (no flow control, no events, no
 *  automatic close); parity and stop bits as for JX_Port_OpenCom. Close
 *  with JX_Port_Close. */
JX_API JX_HANDLE JX_Proto_OpenCom(const char *name, int baud_rate, int data_bits, int parity, int stop_bits);
/** Opens a UDP maintenance channel from `local_address`:`local_port`
 *  ("0.0.0.0", 0 for any) to the printer at `remote_address`:`remote_port`
 *  (usually 5100). Datagrams carry their own checksum, so replies are taken
 *  without the packet checks. */
JX_API JX_HANDLE JX_Proto_OpenUdp(const char *local_address, int local_port, const char *remote_address,
                                  int remote_port);
/** Opens a USB printer for maintenance: `name` as for JX_Port_OpenUsb,
 *  without status push, events or automatic close. Close with
 *  JX_Port_Close. */
JX_API JX_HANDLE JX_Proto_OpenUsb(const char *name);
/** Same as JX_Port_SetComBaudrate: changes only the local line speed. */
JX_API int JX_Proto_SetComBaudrate(JX_HANDLE handle, int baud_rate);

/** Sets the work flag (ROLLWISE_ON or ROLLWISE_OFF; any non-zero: on);
 *  always returns 0. */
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
 * JX_Pos_PrintRasterImageFromPixels (ROLLWISE_PIXEL_FORMAT_*,
 * ROLLWISE_BINARIZE_*); pixels_size must cover stride x height bytes. For
 * the bit formats, stride x 8 must cover width.
 *
 * On failure these and the software barcode and QR functions record why
 * (ROLLWISE_E_INVALID_ARGUMENT): which argument is null or out of range, a
 * buffer smaller than the picture with the size it needs, a text the
 * symbology cannot code, or what is wrong with the JBIG data.
 *
 * Threads: these and the software barcode and QR functions below keep no
 * state: any thread, any number at once. */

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

/* Symbologies of the software barcodes (the `symbology` of JX_Barcode_*;
 * 20, 25, 27 and others are refused). Texts are 1 to 200 bytes. The unit
 * width is the module width in dots (its low 8 bits count); wide elements
 * are three units. A symbol may be at most 2000 dots wide. */
#define ROLLWISE_BARCODE_UPC_A 0                    /**< UPC-A: 11 digits, check digit added */
#define ROLLWISE_BARCODE_UPC_E 1                    /**< UPC-E: 6 digits (number system 0) */
#define ROLLWISE_BARCODE_EAN13 2                    /**< EAN-13: 12 digits, check digit added */
#define ROLLWISE_BARCODE_EAN8 3                     /**< EAN-8: 7 digits, check digit added */
#define ROLLWISE_BARCODE_CODE39 4                   /**< Code 39: 0-9, A-Z, - . space $ / + % */
#define ROLLWISE_BARCODE_ITF 5                      /**< Interleaved 2 of 5: digits */
#define ROLLWISE_BARCODE_CODABAR 6                  /**< Codabar: 0-9 - . $ / + : with A-D start and stop */
#define ROLLWISE_BARCODE_CODE93 7                   /**< Code 93: 7-bit ASCII */
#define ROLLWISE_BARCODE_CODE128 8                  /**< Code 128, code sets chosen automatically */
#define ROLLWISE_BARCODE_CODE11 9                   /**< Code 11: digits and - */
#define ROLLWISE_BARCODE_MSI 10                     /**< MSI Plessey: digits */
#define ROLLWISE_BARCODE_CODE128_EXPLICIT 11        /**< Code 128 with the control bytes below */
#define ROLLWISE_BARCODE_CODE128_FNC1 12            /**< Code 128 with FNC1 after the start (GS1-128) */
#define ROLLWISE_BARCODE_ITF_CHECK 13               /**< Interleaved 2 of 5 with a check digit */
#define ROLLWISE_BARCODE_CODE39_FULL_ASCII_CHECK 14 /**< Code 39 full ASCII with a check character */
#define ROLLWISE_BARCODE_CODE39_FULL_ASCII 15       /**< Code 39 full ASCII */
#define ROLLWISE_BARCODE_EAN13_ADDON2 16            /**< EAN-13 + 2-digit add-on: 12 + 2 digits */
#define ROLLWISE_BARCODE_EAN13_ADDON5 17            /**< EAN-13 + 5-digit add-on: 12 + 5 digits */
#define ROLLWISE_BARCODE_EAN8_ADDON2 18             /**< EAN-8 + 2-digit add-on: 7 + 2 digits */
#define ROLLWISE_BARCODE_EAN8_ADDON5 19             /**< EAN-8 + 5-digit add-on: 7 + 5 digits */
#define ROLLWISE_BARCODE_UPC_A_ADDON2 21            /**< UPC-A + 2-digit add-on: 11 + 2 digits */
#define ROLLWISE_BARCODE_UPC_A_ADDON5 22            /**< UPC-A + 5-digit add-on: 11 + 5 digits */
#define ROLLWISE_BARCODE_UPC_E_ADDON2 23            /**< UPC-E + 2-digit add-on: 6 + 2 digits */
#define ROLLWISE_BARCODE_UPC_E_ADDON5 24            /**< UPC-E + 5-digit add-on: 6 + 5 digits */
#define ROLLWISE_BARCODE_MSI_CHECK 26               /**< MSI Plessey with a check digit */
#define ROLLWISE_BARCODE_ITF14 28                   /**< ITF-14 with quiet zones and bearer frame */
#define ROLLWISE_BARCODE_CODE128_GTIN 29            /**< Code 128 of 13+ digits with a GTIN check digit */

/* Control bytes of ROLLWISE_BARCODE_CODE128_EXPLICIT texts, as string
 * literals to join with the data: ROLLWISE_CODE128_CTRL_START_C "1234".
 * A start byte may only come first (without one the symbol starts in set B). */
#define ROLLWISE_CODE128_CTRL_START_A "\x97" /**< start in code set A */
#define ROLLWISE_CODE128_CTRL_START_B "\x98" /**< start in code set B */
#define ROLLWISE_CODE128_CTRL_START_C "\x99" /**< start in code set C */
#define ROLLWISE_CODE128_CTRL_FNC3 "\x90"    /**< FNC3 */
#define ROLLWISE_CODE128_CTRL_FNC2 "\x91"    /**< FNC2 */
#define ROLLWISE_CODE128_CTRL_SHIFT "\x92"   /**< the next byte from the other of sets A and B */
#define ROLLWISE_CODE128_CTRL_CODE_C "\x93"  /**< switch to code set C */
#define ROLLWISE_CODE128_CTRL_CODE_B "\x94"  /**< switch to code set B (FNC4 in set B) */
#define ROLLWISE_CODE128_CTRL_CODE_A "\x95"  /**< switch to code set A (FNC4 in set A) */
#define ROLLWISE_CODE128_CTRL_FNC1 "\x96"    /**< FNC1 */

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

/* Error correction levels of the software QR functions (JX_Qrcode_*). They
 * count from 0; the printer's QR commands count from 1
 * (ROLLWISE_POS_QR_LEVEL_*). */
#define ROLLWISE_QRCODE_LEVEL_L 0 /**< L, about 7 % of the symbol can be restored */
#define ROLLWISE_QRCODE_LEVEL_M 1 /**< M, about 15 % */
#define ROLLWISE_QRCODE_LEVEL_Q 2 /**< Q, about 25 % */
#define ROLLWISE_QRCODE_LEVEL_H 3 /**< H, about 30 % */

/** Module width of the QR code holding all bytes of `text` in one 8-bit
 *  segment (21 for version 1, 4 more per version), or 0. version 0-40 is the
 *  smallest version (ROLLWISE_QR_VERSION_AUTO: the smallest that fits);
 *  level is ROLLWISE_QRCODE_LEVEL_*. */
JX_API int JX_Qrcode_GetQrcodeWidth(const char *text, int version, int level);

/** Draws that QR code, one pixel per module, `dark` or `light`, into
 *  `pixels` (pixels_size bytes, at least 4 x width x width); no quiet zone.
 *  Returns 1 with the module width in `width` and `height`; 0, with nothing
 *  written, on failure. */
JX_API int JX_Qrcode_GetQrcodeRGBAData(const char *text, int version, int level, uint32_t light, uint32_t dark,
                                       uint32_t *pixels, int pixels_size, int *width, int *height);

/* ======================================================================
 * Network provisioning (JX_Port_EnumNetPrinter, JX_UDPBroadcast_, JX_Airkiss_)
 * ====================================================================== */

/* Finding printers on the local networks, changing their address and name,
 * and handing them Wi-Fi credentials. These functions take no handle: each
 * call opens its own UDP ports, broadcasts, and has closed them and ended
 * its threads when it returns. */

/* UDP ports of network printers. */
#define ROLLWISE_NET_DISCOVERY_PORT 3289      /**< discovery query; address and name requests */
#define ROLLWISE_NET_DISCOVERY_PORT_STR 22222 /**< the second discovery query */
#define ROLLWISE_AIRKISS_PORT 10000           /**< Airkiss datagrams and the printer's announcement */

/** One reply of a search: `local_ip` is the local address it arrived on,
 *  `mac` the printer's MAC address ("00-11-22-AA-BB-CC"), `ip` its address,
 *  `name` its name, or the `ip` text when it gave none. The texts are valid
 *  during the call only. Runs on the search's receive threads, up to two for
 *  each local address at once: it must be thread-safe. */
typedef void (*JX_NetPrinterCallback)(const char *local_ip, const char *mac, const char *ip, const char *name,
                                      void *priv);

/** Searches the local networks for printers: from every local IPv4 address
 *  it broadcasts both discovery queries (to ports 3289 and 22222) about
 *  every 250 ms and reports each reply through `callback` (NULL: none) as
 *  it arrives, every round, without removing repeats. The search lasts
 *  ceil(timeout_ms / 1000) seconds of the clock and up to one second more
 *  (3000: 3 to 4 s; 0: up to the next full second). Set *cancel to nonzero
 *  from another thread to end it within about 5 ms (NULL: no cancel). No
 *  callback runs after it returns. Returns 0. Reasons:
 *  ROLLWISE_E_CANCELLED after a cancel, ROLLWISE_E_OPEN_FAILED when no
 *  port could be opened. */
JX_API int JX_Port_EnumNetPrinter(unsigned int timeout_ms, int *cancel, JX_NetPrinterCallback callback,
                                  void *private_data);

/* The JX_UDPBroadcast_ functions change the settings of the printer with
 * MAC address `mac` ("00-11-22-AA-BB-CC", as a search reports it; any one
 * separator character), which need not be reachable at its own address
 * yet. The request goes from local_ip:local_port (NULL, "" or "0.0.0.0":
 * any address; port 0: any port) to remote_ip:remote_port (usually
 * "255.255.255.255" and 3289), at once and then every interval_ms, until
 * the printer confirms it or timeout_ms have passed: the call returns
 * within about timeout_ms + interval_ms, with 1 when the printer confirmed
 * and 0 otherwise. Texts that do not parse (a MAC address other than six
 * two-digit hexadecimal numbers; an address other than four numbers of one
 * to three digits up to 255), NULL texts, ports out of range and negative
 * times are refused with 0 before anything is sent
 * (ROLLWISE_E_INVALID_ARGUMENT). Other reasons: ROLLWISE_E_OPEN_FAILED (the
 * local port cannot be bound), ROLLWISE_E_IO (the request cannot be sent),
 * ROLLWISE_E_TIMEOUT (no confirmation came). Calls may run at once on any
 * threads. */

/** Sets the printer's address, subnet mask and gateway (dotted texts);
 *  `flag` picks the mode word of the request: nonzero 00 0C, 0 80 08. */
JX_API int JX_UDPBroadcast_ConfigIP(const char *local_ip, int local_port, const char *remote_ip, int remote_port,
                                    const char *mac, int flag, const char *ip, const char *mask, const char *gateway,
                                    int interval_ms, int timeout_ms);
/** Sets the printer's name to the first 127 bytes of `name`. */
JX_API int JX_UDPBroadcast_ConfigName(const char *local_ip, int local_port, const char *remote_ip, int remote_port,
                                      const char *mac, const char *name, int interval_ms, int timeout_ms);
/** Sends the confirmation request, which carries only the MAC address. */
JX_API int JX_UDPBroadcast_ConfirmConfiguration(const char *local_ip, int local_port, const char *remote_ip,
                                                int remote_port, const char *mac, int interval_ms, int timeout_ms);

/** Hands a printer that listens in monitor mode the name (`ssid`) and
 *  `password` of the Wi-Fi network this machine is on, by Airkiss: it
 *  broadcasts datagrams whose lengths carry them to UDP port 10000 until
 *  the printer, having joined the network, announces itself on port 10000
 *  with this run's random byte, for ceil(timeout_ms / 1000) seconds and up
 *  to one second more. Returns 1 when the printer announced itself, else 0.
 *  One run at a time in the process: a second call waits for the first.
 *  The name must not be empty, and name and password together take at most
 *  254 bytes; NULL and longer texts are refused with 0 before anything is
 *  sent (ROLLWISE_E_INVALID_ARGUMENT). Other reasons: ROLLWISE_E_OPEN_FAILED
 *  (another program holds port 10000 without sharing it),
 *  ROLLWISE_E_CANCELLED, ROLLWISE_E_TIMEOUT. */
JX_API int JX_Airkiss_ConfigWireless(const char *ssid, const char *password, unsigned int timeout_ms);
/** Ends the running JX_Airkiss_ConfigWireless within about 5 ms; it returns
 *  0 unless the printer had already announced itself. Any thread; a cancel
 *  before a run starts does not touch that run. */
JX_API void JX_Airkiss_CancelConfig(void);

/* ======================================================================
 * Extensions: why a call failed, and where the library's diagnostics go
 * ====================================================================== */

/* Every JX_ function records, for the calling thread, why it failed: a code
 * and a sentence with the details (address and port, path, the operating
 * system's reason, the time-out that ran out). A call that succeeds sets
 * the code to ROLLWISE_E_OK. The JX_ results themselves are unchanged.
 *
 *   JX_HANDLE h = JX_Port_OpenTcp(NULL, "127.0.0.1", 9100, 3000, 0);
 *   if (!h) fprintf(stderr, "%s\n", rollwise_last_error_message());
 *
 * Threads: the reason belongs to the thread that made the call; events and
 * the library's own threads do not change it. */
#define ROLLWISE_E_OK 0                 /**< the last call succeeded */
#define ROLLWISE_E_INVALID_HANDLE 1     /**< null, closed, stale or foreign handle */
#define ROLLWISE_E_INVALID_ARGUMENT 2   /**< an argument is null, negative, too long or out of range */
#define ROLLWISE_E_WRONG_PORT_KIND 3    /**< the handle is not of the port kind the function needs */
#define ROLLWISE_E_OPEN_FAILED 4        /**< the port could not be opened (the sentence says why) */
#define ROLLWISE_E_REFUSED 5            /**< the printer refused the connection */
#define ROLLWISE_E_UNREACHABLE 6        /**< no route to the printer, or the connection attempt timed out */
#define ROLLWISE_E_NAME_NOT_RESOLVED 7  /**< the host name has no address */
#define ROLLWISE_E_TIMEOUT 8            /**< the time-out ran out before the printer answered or took the data */
#define ROLLWISE_E_CLOSED 9             /**< the printer closed the connection, or the port is no longer open */
#define ROLLWISE_E_HANDSHAKE 10         /**< the printer did not answer the status push handshake */
#define ROLLWISE_E_OFFLINE 11           /**< the printer reports itself off-line */
#define ROLLWISE_E_PRINTER_ERROR 12     /**< the printer reports an error */
#define ROLLWISE_E_BAD_REPLY 13         /**< the printer's reply did not have the expected form */
#define ROLLWISE_E_NO_MEMORY 14         /**< memory ran out */
#define ROLLWISE_E_CANCELLED 15         /**< the work was cancelled (exit flag, work flag, cancel call) */
#define ROLLWISE_E_REGISTRY_FULL 16     /**< every handle slot is in use */
#define ROLLWISE_E_NOT_SUPPORTED 17     /**< not available on this system or for this port */
#define ROLLWISE_E_IO 18                /**< the operating system refused a read or write */
#define ROLLWISE_E_INTERNAL 19          /**< an unexpected internal failure */

/** The code of why the last JX_ call on this thread failed; ROLLWISE_E_OK
 *  after a call that succeeded. */
JX_API int rollwise_last_error(void);
/** The same as a sentence; "" after a call that succeeded. Valid until the
 *  next call on this thread. */
JX_API const char *rollwise_last_error_message(void);
/** A fixed short text for a code ("connection refused"); static storage. */
JX_API const char *rollwise_error_name(int code);

/* Levels of the diagnostic lines. */
#define ROLLWISE_LOG_ERROR 1
#define ROLLWISE_LOG_WARNING 2 /**< every recorded failure reason is logged at this level */
#define ROLLWISE_LOG_INFO 3
#define ROLLWISE_LOG_DEBUG 4

/** Sends the library's diagnostic lines (those that ROLLWISE_DEBUG=1 prints
 *  on standard error) to `handler` instead, with their level and without a
 *  line end; NULL restores the default. Lines come from any thread, one at a
 *  time. When this returns, the previous handler is no longer running and
 *  is not called again. A handler may call library functions; lines they
 *  log while it runs go to the default channel. */
JX_API void rollwise_set_log_handler(void (*handler)(int level, const char *message, void *user), void *user);

#ifdef __cplusplus
}
#endif

#endif /* ROLLWISE_H */
