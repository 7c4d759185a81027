#!/usr/bin/env python3
"""Serves a built page with the example site (krokvall.nginx.conf) on this machine, as the user
who runs it: Debian's nginx as a program of its own, with its configuration, logs and temporary
files in a temporary folder that goes when it stops.

    serve.py ROOT [--address 127.0.0.1] [--port 8000]

scripts/serve-web.sh (and so play-web.sh) serves the page so, and the tests and benchmarks serve
it so on free ports (tests/support/nginx.py): the page is played and tested on the very site that
hosts are given. Ctrl+C (or SIGTERM) stops it.
"""

import argparse
import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

NGINX = "/usr/sbin/nginx"
SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "krokvall.nginx.conf")
EXAMPLE_ROOT = "root /var/www/krokvall;"
# Room for many clients at once, idle ones among them (the site lets those go after a while).
CONNECTIONS = 1024


def site_config(root, address, port):
    """The example site, listening on address:port only, with `root` as its root."""
    with open(SITE, encoding="utf-8") as f:
        site = f.read()
    if EXAMPLE_ROOT not in site:
        raise RuntimeError(f"{SITE} no longer has the line {EXAMPLE_ROOT}")
    # The site follows no link, not even on the way to its root.
    site = site.replace(EXAMPLE_ROOT, f"root {os.path.realpath(root)};")
    site, listens = re.subn(r"^(\s*)listen [^;]*;\n", "", site, flags=re.M)
    if not listens:
        raise RuntimeError(f"{SITE} has no listen line")
    return site.replace("server {\n", f"server {{\n    listen {address}:{port};\n", 1)


def write_config(work, root, address, port, access_log=None):
    """nginx's configuration in the folder `work`, for nginx -p work -c work/nginx.conf."""
    if not os.path.exists(NGINX):
        raise RuntimeError(f"{NGINX} is missing: install nginx (scripts/deps.sh web)")
    with open(os.path.join(work, "site.conf"), "w", encoding="utf-8") as f:
        f.write(site_config(root, address, port))
    temp = "\n".join(f"    {kind}_temp_path {work}/{kind};"
                     for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
    log = f"access_log {access_log};" if access_log else "access_log off;"
    with open(os.path.join(work, "nginx.conf"), "w", encoding="utf-8") as f:
        f.write(f"""daemon off;
master_process off;
worker_processes 1;
pid {work}/nginx.pid;
error_log {work}/error.log warn;
events {{ worker_connections {CONNECTIONS}; }}
http {{
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    {log}
    sendfile on;
{temp}
    include {work}/site.conf;
}}
""")
    return [NGINX, "-p", work, "-e", f"{work}/error.log", "-c", f"{work}/nginx.conf"]


@contextlib.contextmanager
def nginx(root, address, port, **popen):
    """nginx serving `root` on address:port until the block ends; yields the process."""
    work = tempfile.mkdtemp(prefix="krokvall-nginx-")
    try:
        process = subprocess.Popen(write_config(work, root, address, port), **popen)
        try:
            yield process
        finally:
            if process.poll() is None:
                process.terminate()
            process.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("root", help="the built page (build-web/page)")
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8000)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.root, "index.html")):
        sys.exit(f"serve.py: {args.root} holds no built page (run scripts/build-web.sh)")
    # SIGTERM ends the block as Ctrl+C does, so that the temporary folder goes either way.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with nginx(args.root, args.address, args.port) as process:
        try:
            sys.exit(process.wait())
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
