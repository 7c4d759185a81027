"""Files served on 127.0.0.1 at a free port by Python's own HTTP server, for the page's tests, the
storm, the benchmark and the screenshots: the page's folder as it is (`serve`), or with one file
that stalls until the test lets it through (`stalling_server`); and the waits for a port that
another server (nginx, serve-web.sh) listens on.

Only the Python standard library is used.
"""

import contextlib
import functools
import http.server
import os
import socket
import socketserver
import threading
import time

STARTUP_SECONDS = 10  # how long a server may take to listen
_STALLED_BYTES = 1000  # what a stalled file sends before it stalls
_STALL_SECONDS = 60  # how long a stalled file waits to be let through, at most


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Answers without logging, with the page's types, and keeps the paths asked for."""

    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}
    requests = None
    store = False

    def log_message(self, format, *args):  # the base class's names
        pass

    def end_headers(self):
        # The tests load the page afresh each time, unless they want the browser to keep it.
        if not self.store:
            self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        if self.requests is not None:
            self.requests.append(self.path)
        super().do_GET()


class _Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    """Stopped, it answers nothing more: not even on a connection that the browser opened ahead
    of a request (Chromium connects before it asks), which would be served after the stop."""
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.connections = set()
        self.connections_lock = threading.Lock()

    def process_request(self, request, client_address):
        with self.connections_lock:
            self.connections.add(request)
        super().process_request(request, client_address)

    def shutdown_request(self, request):
        with self.connections_lock:
            self.connections.discard(request)
        super().shutdown_request(request)

    def close_connections(self):
        with self.connections_lock:
            open_ones = list(self.connections)
        for connection in open_ones:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass  # closed by its own thread meanwhile


@contextlib.contextmanager
def _running(server):
    """Runs `server` on a thread of its own; yields its base address, and closes its socket once
    the caller has stopped it."""
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.server_close()


@contextlib.contextmanager
def serve(directory, store=False):
    """Serves `directory` on 127.0.0.1 at a free port; yields (base address, paths requested).
    With `store` the browser may keep what it loads, and so keep a page left by the back button
    in its back-forward cache; otherwise every load is afresh."""
    requests = []
    handler = functools.partial(
        type("Handler", (_QuietHandler,), {"requests": requests, "store": store}),
        directory=directory)
    server = _Server(("127.0.0.1", 0), handler)
    with _running(server) as address:
        try:
            yield address, requests
        finally:
            server.shutdown()
            server.close_connections()


@contextlib.contextmanager
def stalling_server(directory, stalled):
    """Serves `directory`, but sends only the first thousand bytes of `stalled` and then nothing,
    until the event it yields is set; then it serves that file whole too."""
    release = threading.Event()

    class Handler(_QuietHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=directory, **kwargs)

        def do_GET(self):
            if self.path.split("?")[0].lstrip("/") != stalled or release.is_set():
                super().do_GET()
                return
            with open(os.path.join(directory, stalled), "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(stalled))
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            try:
                self.wfile.write(data[:_STALLED_BYTES])
                self.wfile.flush()
            except OSError:
                return  # the browser gave up first
            release.wait(_STALL_SECONDS)
            self.close_connection = True

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with _running(server) as address:
        try:
            yield address, release
        finally:
            release.set()
            server.shutdown()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process):
    """Until something listens on 127.0.0.1:port; fails when `process` stops first."""
    deadline = time.monotonic() + STARTUP_SECONDS
    while True:
        if process.poll() is not None:
            raise RuntimeError(f"the server stopped: {process.stderr.read().decode()}")
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.02)
