"""libX11 through ctypes, for what the X tools do not do fast enough or at all: the screen's
pixels read over a connection of the test's own (XGetImage), and a window asked to close as a
window manager's close button asks it (WM_DELETE_WINDOW).

Only the Python standard library is used.
"""

import ctypes

from support.waiting import Failure

_CLIENT_MESSAGE = 33  # the X event type of a client message
_CURRENT_TIME = 0


class _XImage(ctypes.Structure):
    """The head of libX11's XImage, up to the colour masks."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class ScreenPixels:
    """The screen's pixels, read over one X connection of this process's own (XGetImage). A look
    takes a few milliseconds, where starting ImageMagick's `import` for each takes a tenth of a
    second or more: a test that times a throw by what it sees cannot wait that long. It reads
    screens of 32 bits a pixel with 8 bits each of red, green and blue, as Xvfb's at depths 24
    (and `read` answers None on any other, for `import` to read)."""

    _Z_PIXMAP = 2
    _ALL_PLANES = (1 << 64) - 1
    _LSB_FIRST = 0

    def __init__(self, display):
        self._x11 = x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XGetImage.restype = ctypes.POINTER(_XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = x11.XOpenDisplay(display.encode())
        if not self._display:
            raise Failure(f"cannot open the X display {display} to read the screen")
        self._root = x11.XDefaultRootWindow(self._display)

    def close(self):
        if self._display:
            self._x11.XCloseDisplay(self._display)
            self._display = None

    def read(self, x, y, width, height):
        """The rectangle's pixels as RGB bytes, row by row, or None on a screen of another
        format."""
        image = self._x11.XGetImage(self._display, self._root, x, y, width, height,
                                    self._ALL_PLANES, self._Z_PIXMAP)
        if not image:
            raise Failure(f"XGetImage of {width}x{height}+{x}+{y} failed")
        try:
            head = image.contents
            if (head.bits_per_pixel != 32 or head.byte_order != self._LSB_FIRST
                    or (head.red_mask, head.green_mask, head.blue_mask)
                    != (0xFF0000, 0x00FF00, 0x0000FF)):
                return None
            stride = head.bytes_per_line
            raw = ctypes.string_at(head.data, stride * height)
        finally:
            self._x11.XDestroyImage(image)
        if stride != 4 * width:
            raw = b"".join(raw[row * stride:row * stride + 4 * width] for row in range(height))
        pixels = bytearray(3 * width * height)
        pixels[0::3] = raw[2::4]  # blue, green, red and a pad byte a pixel
        pixels[1::3] = raw[1::4]
        pixels[2::3] = raw[0::4]
        return bytes(pixels)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xclient", _XClientMessageEvent),
                ("pad", ctypes.c_long * 24)]


def send_wm_delete_window(display_name, window):
    """Asks the window to close as a window manager's close button does: WM_DELETE_WINDOW."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(display_name.encode())
    if not display:
        raise Failure(f"cannot open the X display {display_name}")
    try:
        event = _XEvent()
        event.xclient.type = _CLIENT_MESSAGE
        event.xclient.window = window
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", False)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", False)
        event.xclient.data[1] = _CURRENT_TIME
        x11.XSendEvent(display, window, False, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
