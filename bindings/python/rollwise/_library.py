"""Finding librollwise and declaring the C functions the package calls.

The library is loaded on first use, not on import, so that ``import rollwise``
works (for documentation, type checking or a helpful error) on a machine
without it.
"""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from ctypes import (CFUNCTYPE, POINTER, c_char_p, c_double, c_int, c_uint, c_uint16, c_uint64, c_void_p)
from typing import Any, Optional

c_uint8_p = POINTER(ctypes.c_uint8)

PROGRESS_CALLBACK = CFUNCTYPE(None, c_char_p, c_char_p, c_void_p)
CLOSED_CALLBACK = CFUNCTYPE(None, c_void_p, c_void_p)
COUNTER_CALLBACK = CFUNCTYPE(None, c_void_p, c_uint, c_void_p)
STATUS_CALLBACK = CFUNCTYPE(None, c_void_p, c_uint64, c_uint64, c_void_p)

H = c_void_p  # a handle
W = POINTER(c_uint16)  # zero-terminated UTF-16 text

# name: (result type, argument types). Every function the package calls is
# here, so that ctypes converts each argument exactly as the header says.
_PROTOTYPES: dict[str, tuple[Any, list[Any]]] = {
    "JX_Library_Version": (c_char_p, []),
    "rollwise_last_error": (c_int, []),
    "rollwise_last_error_message": (c_char_p, []),
    "rollwise_error_name": (c_char_p, [c_int]),
    # events
    "JX_Port_AddOnPortClosedEvent": (c_int, [CLOSED_CALLBACK, c_void_p]),
    "JX_Port_RemoveOnPortClosedEvent": (c_int, [CLOSED_CALLBACK]),
    "JX_Printer_AddOnPrinterPrintedEvent": (c_int, [COUNTER_CALLBACK, c_void_p]),
    "JX_Printer_RemoveOnPrinterPrintedEvent": (c_int, [COUNTER_CALLBACK]),
    "JX_Printer_AddOnPrinterReceivedEvent": (c_int, [COUNTER_CALLBACK, c_void_p]),
    "JX_Printer_RemoveOnPrinterReceivedEvent": (c_int, [COUNTER_CALLBACK]),
    "JX_Printer_AddOnPrinterStatusEvent": (c_int, [STATUS_CALLBACK, c_void_p]),
    "JX_Printer_RemoveOnPrinterStatusEvent": (c_int, [STATUS_CALLBACK]),
    # opening and the port
    "JX_Port_OpenTcp": (H, [c_char_p, c_char_p, c_int, c_int, c_int]),
    "JX_Port_OpenCom": (H, [c_char_p, c_int, c_int, c_int, c_int, c_int, c_int]),
    "JX_Port_OpenUsb": (H, [c_char_p, c_int]),
    "JX_Port_OpenLpt": (H, [c_char_p]),
    "JX_Port_OpenFile": (H, [c_char_p]),
    "JX_Port_OpenMemoryBuffer": (H, [c_int]),
    "JX_Port_Close": (c_int, [H]),
    "JX_Port_IsOpened": (c_int, [H]),
    "JX_Port_IsConnectionValid": (c_int, [H]),
    "JX_Port_Write": (c_int, [H, c_void_p, c_int, c_uint]),
    "JX_Port_Read": (c_int, [H, c_void_p, c_int, c_uint]),
    "JX_Port_GetMemoryBufferDataPointer": (c_void_p, [H]),
    "JX_Port_GetMemoryBufferDataLength": (c_int, [H]),
    "JX_Port_ClearMemoryBufferData": (c_int, [H]),
    # printer state
    "JX_Printer_GetPrinterStatusInfo": (c_int, [H, POINTER(c_uint64), POINTER(c_uint64), POINTER(c_uint64)]),
    "JX_Printer_GetPrinterPrintedInfo": (c_int, [H, POINTER(c_uint), POINTER(c_uint64)]),
    "JX_Printer_GetPrinterReceivedInfo": (c_int, [H, POINTER(c_uint), POINTER(c_uint64)]),
    "JX_Printer_ClearPrinterError": (c_int, [H]),
    "JX_Pos_QueryRTStatus": (c_int, [H, c_int]),
    "JX_Pos_QueryPrintResult": (c_int, [H, c_int]),
    # receipt commands
    "JX_Pos_ResetPrinter": (c_int, [H]),
    "JX_Pos_KickOutDrawer": (c_int, [H, c_int, c_int, c_int]),
    "JX_Pos_Beep": (c_int, [H, c_int, c_int]),
    "JX_Pos_FeedLine": (c_int, [H, c_int]),
    "JX_Pos_FeedDot": (c_int, [H, c_int]),
    "JX_Pos_FullCutPaper": (c_int, [H]),
    "JX_Pos_HalfCutPaper": (c_int, [H]),
    "JX_Pos_SetAlignment": (c_int, [H, c_int]),
    "JX_Pos_SetAsciiTextFontType": (c_int, [H, c_int]),
    "JX_Pos_SetTextBold": (c_int, [H, c_int]),
    "JX_Pos_SetTextUpsideDown": (c_int, [H, c_int]),
    "JX_Pos_SetTextWhiteOnBlack": (c_int, [H, c_int]),
    "JX_Pos_SetTextScale": (c_int, [H, c_int, c_int]),
    "JX_Pos_SetTextUnderline": (c_int, [H, c_int]),
    "JX_Pos_SetMultiByteEncoding": (c_int, [H, c_int]),
    "JX_Pos_PrintHorizontalLineSpecifyThickness": (c_int, [H, c_int, c_int, c_int]),
    "JX_Pos_PrintTextInBytes": (c_int, [H, c_void_p, c_int]),
    "JX_Pos_PrintTextInUTF8": (c_int, [H, W]),
    "JX_Pos_PrintTextInGBK": (c_int, [H, W]),
    "JX_Pos_PrintTextInBIG5": (c_int, [H, W]),
    "JX_Pos_PrintTextInShiftJIS": (c_int, [H, W]),
    "JX_Pos_PrintTextInEUCKR": (c_int, [H, W]),
    "JX_Pos_SetBarcodeUnitWidth": (c_int, [H, c_int]),
    "JX_Pos_SetBarcodeHeight": (c_int, [H, c_int]),
    "JX_Pos_SetBarcodeReadableTextPosition": (c_int, [H, c_int]),
    "JX_Pos_SetBarcodeReadableTextFontType": (c_int, [H, c_int]),
    "JX_Pos_PrintBarcode": (c_int, [H, c_int, c_char_p]),
    "JX_Pos_PrintBarcode_Code128Auto": (c_int, [H, c_char_p]),
    "JX_Pos_PrintQRCode": (c_int, [H, c_int, c_int, c_char_p]),
    "JX_Pos_PrintQRCodeUseImageCmd": (c_int, [H, c_char_p, c_int, c_int, c_int, c_int]),
    "JX_Pos_PrintRasterImageFromData": (c_int, [H, c_int, c_int, c_void_p, c_int, c_int, c_int]),
    "JX_Pos_PrintRasterImageFromFile": (c_int, [H, c_int, c_int, c_char_p, c_int, c_int]),
    "JX_Pos_PrintRasterImageFromPixels": (c_int, [H, c_void_p, c_int, c_int, c_int, c_int, c_int, c_int, c_int]),
    # page mode
    "JX_Page_SelectPageModeEx": (c_int, [H, c_int, c_int, c_int, c_int, c_int, c_int]),
    "JX_Page_ExitPageMode": (c_int, [H]),
    "JX_Page_PrintPage": (c_int, [H]),
    "JX_Page_ClearPage": (c_int, [H]),
    "JX_Page_SetPageDrawDirection": (c_int, [H, c_int]),
    "JX_Page_DrawText": (c_int, [H, c_int, c_int, c_char_p]),
    "JX_Page_DrawTextInUTF8": (c_int, [H, c_int, c_int, W]),
    "JX_Page_DrawBarcode": (c_int, [H, c_int, c_int, c_int, c_char_p]),
    "JX_Page_DrawQRCode": (c_int, [H, c_int, c_int, c_int, c_int, c_char_p]),
    "JX_Page_DrawRasterImageFromData": (c_int, [H, c_int, c_int, c_int, c_int, c_void_p, c_int, c_int]),
    "JX_Page_DrawRasterImageFromFile": (c_int, [H, c_int, c_int, c_int, c_int, c_char_p, c_int]),
    "JX_Page_DrawRasterImageFromPixels": (c_int, [H, c_int, c_int, c_void_p, c_int, c_int, c_int, c_int, c_int,
                                                  c_int]),
    "JX_Page_DrawRect": (c_int, [H, c_int, c_int, c_int, c_int, c_int]),
    "JX_Page_DrawBox": (c_int, [H, c_int, c_int, c_int, c_int, c_int, c_int]),
    # labels
    "JX_Label_EnableLabelMode": (c_int, [H]),
    "JX_Label_DisableLabelMode": (c_int, [H]),
    "JX_Label_FeedLabel": (c_int, [H]),
    "JX_Label_PageBegin": (c_int, [H, c_int, c_int, c_int, c_int, c_int]),
    "JX_Label_PagePrint": (c_int, [H, c_int]),
    "JX_Label_DrawTextInBytes": (c_int, [H, c_int, c_int, c_int, c_int, c_void_p, c_int]),
    "JX_Label_DrawTextInUTF8": (c_int, [H, c_int, c_int, c_int, c_int, W]),
    "JX_Label_DrawBarcode": (c_int, [H, c_int, c_int, c_int, c_int, c_int, c_int, c_int, c_char_p]),
    "JX_Label_DrawQRCodeInBytes": (c_int, [H, c_int, c_int, c_int, c_int, c_int, c_int, c_void_p, c_int]),
    "JX_Label_DrawRect": (c_int, [H, c_int, c_int, c_int, c_int, c_int]),
    "JX_Label_DrawBox": (c_int, [H, c_int, c_int, c_int, c_int, c_int, c_int]),
    "JX_Label_DrawLine": (c_int, [H, c_int, c_int, c_int, c_int, c_int, c_int]),
    "JX_Label_DrawImageFromData": (c_int, [H, c_int, c_int, c_int, c_int, c_void_p, c_int, c_int, c_int]),
    "JX_Label_DrawImageFromFile": (c_int, [H, c_int, c_int, c_int, c_int, c_char_p, c_int, c_int]),
    "JX_Label_DrawImageFromPixels": (c_int, [H, c_int, c_int, c_void_p, c_int, c_int, c_int, c_int, c_int, c_int,
                                             c_int]),
    # maintenance
    "JX_Proto_OpenUdp": (H, [c_char_p, c_int, c_char_p, c_int]),
    "JX_Proto_OpenCom": (H, [c_char_p, c_int, c_int, c_int, c_int]),
    "JX_Proto_OpenUsb": (H, [c_char_p]),
    "JX_Proto_SetWorkEnabled": (c_int, [H, c_int]),
    "JX_Proto_CommunicationTest": (c_int, [H, c_int, c_uint, c_uint, c_int, c_void_p, POINTER(c_int), c_int]),
    "JX_Proto_UpdateProgramFromData": (c_int, [H, c_void_p, c_int, POINTER(c_int), PROGRESS_CALLBACK, c_void_p]),
    "JX_Proto_UpdateProgramFromFile": (c_int, [H, c_char_p, POINTER(c_int), PROGRESS_CALLBACK, c_void_p]),
    "JX_Proto_ReadFlash": (c_int, [H, c_uint, c_void_p, c_int, POINTER(c_int), PROGRESS_CALLBACK, c_void_p]),
    "JX_Printer_SetPrinterLabelPositionAdjustmentInfo": (c_int, [H, c_double, c_double]),
}

_lock = threading.Lock()
_lib: Optional[ctypes.CDLL] = None


def _candidates() -> list[str]:
    explicit = os.environ.get("ROLLWISE_LIBRARY")
    if explicit:
        return [explicit]
    if sys.platform == "win32":
        return ["rollwise.dll"]
    if sys.platform == "darwin":
        return ["librollwise.1.dylib"]
    return ["librollwise.so.1"]


def load() -> ctypes.CDLL:
    """The loaded library, with every prototype declared; loads it once."""
    global _lib
    with _lock:
        if _lib is not None:
            return _lib
        failures = []
        for name in _candidates():
            try:
                lib = ctypes.CDLL(name)
                break
            except OSError as error:
                failures.append(f"{name}: {error}")
        else:
            raise OSError("rollwise: cannot load the rollwise library (" + "; ".join(failures) +
                          "). Install librollwise1, or set ROLLWISE_LIBRARY to the library's path.")
        for function, (restype, argtypes) in _PROTOTYPES.items():
            entry = getattr(lib, function)
            entry.restype = restype
            entry.argtypes = argtypes
        _lib = lib
        return lib


def wide(text: str) -> ctypes.Array[c_uint16]:
    """A zero-terminated UTF-16 copy of `text`, as the JX_...InUTF8 family takes it."""
    units = text.encode("utf-16-le")
    buffer = (c_uint16 * (len(units) // 2 + 1))()
    ctypes.memmove(buffer, units, len(units))
    return buffer
