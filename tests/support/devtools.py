"""A DevTools connection of the test's own to the page that Selenium drives, for input events
sent without waiting for each one and quick questions to the page.

Selenium's execute_cdp_cmd waits for every command in turn, a few milliseconds each, and a mouse
move only returns at the next display frame. Over this connection a test sends a burst of events
as fast as a player's hands and waits once for all of them. It speaks the WebSocket protocol on
Chromium's local debugging port with the standard library alone.
"""

import base64
import json
import os
import socket
import struct
import urllib.request

_TEXT = 0x1
_CLOSE = 0x8
_PING = 0x9
_PONG = 0xA


class DevToolsError(RuntimeError):
    pass


class DevTools:
    def __init__(self, driver):
        address = driver.capabilities["goog:chromeOptions"]["debuggerAddress"]
        with urllib.request.urlopen(f"http://{address}/json/list", timeout=10) as answer:
            targets = json.load(answer)
        handle = driver.current_window_handle
        pages = [t for t in targets if t["type"] == "page"]
        target = next((t for t in pages if t["id"] == handle), pages[0] if pages else None)
        if target is None:
            raise DevToolsError("Chromium lists no page to connect to")
        self._connect(target["webSocketDebuggerUrl"])
        self._next_id = 0
        self._outstanding = []

    def _connect(self, url):
        host, path = url[len("ws://"):].split("/", 1)
        name, port = host.rsplit(":", 1)
        self._socket = socket.create_connection((name, int(port)), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self._socket.sendall(
            (f"GET /{path} HTTP/1.1\r\nHost: {host}\r\nUpgrade: websocket\r\n"
             f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
             "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        received = b""
        while b"\r\n\r\n" not in received:
            chunk = self._socket.recv(4096)
            if not chunk:
                raise DevToolsError("Chromium closed the DevTools connection at once")
            received += chunk
        head, self._buffer = received.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise DevToolsError(f"Chromium refused the DevTools connection: {head[:200]!r}")

    def close(self):
        self._socket.close()

    # --- Commands ---

    def post(self, method, params=None):
        """Sends a command without waiting for its answer."""
        self._next_id += 1
        self._frame(_TEXT, json.dumps(
            {"id": self._next_id, "method": method, "params": params or {}}).encode())
        self._outstanding.append(self._next_id)
        return self._next_id

    def flush(self):
        """Waits until Chromium has answered every command sent; raises on the first error."""
        errors = []
        while self._outstanding:
            message = self._message()
            if message.get("id") in self._outstanding:
                self._outstanding.remove(message["id"])
                if "error" in message:
                    errors.append(message["error"])
        if errors:
            raise DevToolsError(f"Chromium answered with errors: {errors}")

    def call(self, method, params=None):
        """Sends a command once every earlier one is answered, and returns its result."""
        self.flush()
        ident = self.post(method, params)
        while True:
            message = self._message()
            if message.get("id") == ident:
                self._outstanding.remove(ident)
                if "error" in message:
                    raise DevToolsError(f"{method}: {message['error']}")
                return message.get("result", {})

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, a promise awaited."""
        result = self.call("Runtime.evaluate", {
            "expression": expression, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise DevToolsError(f"the page threw: {text}")
        return result["result"].get("value")

    # --- WebSocket frames ---

    def _frame(self, opcode, data):
        mask = os.urandom(4)
        size = len(data)
        if size < 126:
            header = struct.pack(">BB", 0x80 | opcode, 0x80 | size)
        elif size < 1 << 16:
            header = struct.pack(">BBH", 0x80 | opcode, 0x80 | 126, size)
        else:
            header = struct.pack(">BBQ", 0x80 | opcode, 0x80 | 127, size)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(data))
        self._socket.sendall(header + mask + masked)

    def _read(self, count):
        while len(self._buffer) < count:
            chunk = self._socket.recv(1 << 16)
            if not chunk:
                raise DevToolsError("Chromium closed the DevTools connection")
            self._buffer += chunk
        data, self._buffer = self._buffer[:count], self._buffer[count:]
        return data

    def _message(self):
        """The next text message, answering pings; fragments are joined."""
        parts = []
        while True:
            first, second = self._read(2)
            size = second & 0x7F
            if size == 126:
                size = struct.unpack(">H", self._read(2))[0]
            elif size == 127:
                size = struct.unpack(">Q", self._read(8))[0]
            data = self._read(size)
            opcode = first & 0x0F
            if opcode == _PING:
                self._frame(_PONG, data)
                continue
            if opcode == _CLOSE:
                raise DevToolsError("Chromium closed the DevTools connection")
            parts.append(data)
            if first & 0x80:
                return json.loads(b"".join(parts))
