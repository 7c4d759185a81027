"""The web page served by Debian's nginx with the example site of src/web/host, as a real host
serves it (the .br and .gz files, the cache and security headers), on 127.0.0.1 at a free port.

nginx runs as a program of its own with a configuration in a temporary folder: the example site,
listening on this machine only and with the page's folder as its root, as src/web/host/serve.py
(and so scripts/serve-web.sh) runs it.
"""

import contextlib
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src",
                                "web", "host"))

import serve as host  # noqa: E402

STARTUP_SECONDS = 10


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


@contextlib.contextmanager
def serve(directory):
    """Serves `directory` with the example site; yields its address."""
    port = free_port()
    with host.nginx(directory, "127.0.0.1", port, stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE) as process:
        try:
            wait_for_port(port, process)
            yield f"http://127.0.0.1:{port}/"
        finally:
            process.stderr.close()
