"""The web page served by Debian's nginx with the example site of src/web/host, as a real host
serves it (the .gz files, the cache and security headers), on 127.0.0.1 at a free port.

nginx runs as a program of its own with a configuration in a temporary folder: the example site,
listening on this machine only and with the page's folder as its root.
"""

import contextlib
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time

NGINX = "/usr/sbin/nginx"
SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "web", "host",
                    "krokvall.nginx.conf")
EXAMPLE_ROOT = "root /var/www/krokvall;"
STARTUP_SECONDS = 10


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def site_config(directory, port):
    """The example site, listening on 127.0.0.1:port with `directory` as its root."""
    with open(SITE, encoding="utf-8") as f:
        site = f.read()
    if EXAMPLE_ROOT not in site:
        raise RuntimeError(f"{SITE} no longer has the line {EXAMPLE_ROOT}")
    site = site.replace(EXAMPLE_ROOT, f"root {os.path.abspath(directory)};")
    site, listens = re.subn(r"^(\s*)listen [^;]*;\n", "", site, flags=re.M)
    if not listens:
        raise RuntimeError(f"{SITE} has no listen line")
    return site.replace("server {\n", f"server {{\n    listen 127.0.0.1:{port};\n", 1)


@contextlib.contextmanager
def serve(directory):
    """Serves `directory` with the example site; yields its address."""
    if not os.access(NGINX, os.X_OK):
        raise RuntimeError("nginx is missing: install nginx (scripts/deps.sh bench)")
    work = tempfile.mkdtemp(prefix="krokvall-nginx-")
    port = free_port()
    with open(os.path.join(work, "site.conf"), "w", encoding="utf-8") as f:
        f.write(site_config(directory, port))
    temp = "\n".join(f"    {kind}_temp_path {work}/{kind};"
                     for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    with open(os.path.join(work, "nginx.conf"), "w", encoding="utf-8") as f:
        f.write(f"""daemon off;
master_process off;
worker_processes 1;
pid {work}/nginx.pid;
error_log {work}/error.log warn;
events {{ worker_connections 64; }}
http {{
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log off;
    sendfile on;
{temp}
    include {work}/site.conf;
}}
""")
    process = subprocess.Popen([NGINX, "-p", work, "-e", f"{work}/error.log",
                                "-c", f"{work}/nginx.conf"],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        deadline = time.monotonic() + STARTUP_SECONDS
        while True:
            if process.poll() is not None:
                raise RuntimeError(f"nginx stopped: {process.stderr.read().decode()}")
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.02)
        yield f"http://127.0.0.1:{port}/"
    finally:
        process.terminate()
        process.wait()
        process.stderr.close()
        shutil.rmtree(work, ignore_errors=True)
