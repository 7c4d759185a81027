"""The web page served by Debian's nginx with the example site of src/web/host, as a real host
serves it (the .br and .gz files, the cache and security headers), on 127.0.0.1 at a free port.

nginx runs as a program of its own with a configuration in a temporary folder: the example site,
listening on this machine only and with the page's folder as its root, as src/web/host/serve.py
(and so scripts/serve-web.sh) runs it. The free port and the wait for it are those of
support.static_server.
"""

import contextlib
import importlib.util
import os
import subprocess

from support.static_server import free_port, wait_for_port

# The example site's own runner, src/web/host/serve.py, loaded from its file.
_SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "src",
                      "web", "host", "serve.py")
_spec = importlib.util.spec_from_file_location("krokvall_serve", _SERVE)
host = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(host)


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
