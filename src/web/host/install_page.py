#!/usr/bin/env python3
"""Installs a built page into a web host's folder so that no visit, while it runs, meets a page
whose files are missing or half written.

    install_page.py BUILD ROOT [--grace SECONDS | --keep-old]

BUILD is the built page (build-web/page/, copied to the host as it is), ROOT the folder the host
serves (/var/www/krokvall). Each file is written beside its place under a temporary name and then
renamed into it, so that it appears whole at once; a file that the folder holds already as it is
stays untouched (and keeps its ETag). The files named by their content's hash come first, then
index.html, which names them, the manifest and last the service worker, which lists them all:
a visit that meets the new index.html or the new worker finds every file they name. The earlier
builds' files stay for the grace period (ten minutes unless --grace says otherwise), for the
visits that loaded the old index.html a moment before and still ask for its files, and are then
removed; with --keep-old they stay until the next install. Only files that an install put there
are removed: whatever else the host keeps in ROOT (a .well-known/ folder, say) stays.

The folder keeps the list of the files that installs put there, in .krokvall-installed. A folder
that a plain copy of a build filled is taken over: its build's files.json names them.
"""

import argparse
import json
import os
import sys
import tempfile
import time

FILE_MAP = "files.json"  # the build's map from each file's own name to the name it is served by
RECORD = ".krokvall-installed"
# Installed last, in this order: the markup that names the hashed files, the manifest that names
# the icons, and the service worker, which lists every file.
LAST = ("index.html", "manifest.webmanifest", "service-worker.js")
COMPRESSED_FORMS = (".br", ".gz")
GRACE_S = 600
FILE_MODE = 0o644
FOLDER_MODE = 0o755


def build_files(build):
    """The build's files by their paths, in the order they are installed."""
    if not os.path.isfile(os.path.join(build, FILE_MAP)):
        raise SystemExit(f"install_page.py: {build} is not a built page (no {FILE_MAP}): run "
                         "scripts/build-web.sh and give its build-web/page")
    with open(os.path.join(build, FILE_MAP), encoding="utf-8") as f:
        served = json.load(f).values()
    files = []
    for folder, folders, names in os.walk(build):
        folders.sort()
        files += [os.path.relpath(os.path.join(folder, n), build) for n in sorted(names)]
    missing = sorted(n for n in served if n not in files)
    if missing:
        raise SystemExit(f"install_page.py: the build in {build} lacks {', '.join(missing)}")

    def rank(name):
        plain = name
        for suffix in COMPRESSED_FORMS:
            plain = plain.removesuffix(suffix)
        # A file's compressed forms before the file itself: nginx sends those where they are.
        return (LAST.index(plain) + 1 if plain in LAST else 0, plain, name == plain)

    return sorted(files, key=rank)


def inside(root, name):
    """The path of `name` in `root`, or None for a name that would leave it."""
    if os.path.isabs(name) or os.path.normpath(name).split(os.sep)[0] in ("..", ""):
        return None
    return os.path.join(root, os.path.normpath(name))


def same_file(a, b):
    if not os.path.isfile(b) or os.path.islink(b) or os.path.getsize(a) != os.path.getsize(b):
        return False
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def place(source, target):
    """Writes `source` to `target` whole at once: under a temporary name beside it, then renamed."""
    folder = os.path.dirname(target)
    os.makedirs(folder, mode=FOLDER_MODE, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=folder, prefix=".install-")
    try:
        with os.fdopen(handle, "wb") as out, open(source, "rb") as f:
            while chunk := f.read(1 << 20):
                out.write(chunk)
            out.flush()
            os.fsync(out.fileno())
        os.chmod(temporary, FILE_MODE)
        os.replace(temporary, target)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def installed_before(root):
    """The files that earlier installs put in `root`, or that a copied build's files.json names."""
    record = os.path.join(root, RECORD)
    if os.path.isfile(record):
        with open(record, encoding="utf-8") as f:
            return set(json.load(f))
    file_map = os.path.join(root, FILE_MAP)
    if not os.path.isfile(file_map):
        return set()
    with open(file_map, encoding="utf-8") as f:
        served = set(json.load(f).values())
    return served | {n + s for n in served for s in COMPRESSED_FORMS} | {FILE_MAP}


def write_record(root, names):
    path = os.path.join(root, RECORD)
    with tempfile.NamedTemporaryFile("w", dir=root, prefix=".install-", delete=False,
                                     encoding="utf-8") as f:
        json.dump(sorted(names), f, indent=1)
        f.write("\n")
    os.chmod(f.name, FILE_MODE)
    os.replace(f.name, path)


def remove(root, names):
    """Removes the files `names` from `root`, and the folders that they leave empty."""
    folders = set()
    for name in sorted(names):
        path = inside(root, name)
        if path is None or os.path.islink(path) or not os.path.isfile(path):
            continue
        os.unlink(path)
        folder = os.path.dirname(path)
        while os.path.abspath(folder) != os.path.abspath(root):
            folders.add(folder)
            folder = os.path.dirname(folder)
    for folder in sorted(folders, key=len, reverse=True):
        if not os.listdir(folder):
            os.rmdir(folder)


def install(build, root, grace=GRACE_S, keep_old=False, say=print):
    files = build_files(build)
    os.makedirs(root, mode=FOLDER_MODE, exist_ok=True)
    earlier = installed_before(root)
    # The record names the new files before they arrive, so that an install that stops half way
    # leaves nothing that the next one does not know of.
    write_record(root, earlier | set(files))
    changed = 0
    for name in files:
        target = inside(root, name)
        source = os.path.join(build, name)
        if not same_file(source, target):
            place(source, target)
            changed += 1
    old = sorted(n for n in earlier - set(files) if os.path.isfile(os.path.join(root, n)))
    say(f"install_page.py: {changed} of {len(files)} files written into {root}")
    if not old:
        write_record(root, files)
        return
    if keep_old:
        say(f"install_page.py: the earlier builds' {len(old)} files stay until the next install")
        return
    if grace > 0:
        say(f"install_page.py: the earlier builds' {len(old)} files go in {grace:g} s, for the "
            "visits still loading them (Ctrl+C keeps them until the next install)")
        time.sleep(grace)
    remove(root, old)
    write_record(root, files)
    say(f"install_page.py: the earlier builds' {len(old)} files removed")


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="the built page (build-web/page)")
    parser.add_argument("root", help="the folder that the host serves")
    old = parser.add_mutually_exclusive_group()
    old.add_argument("--grace", type=float, default=GRACE_S,
                     help=f"seconds the earlier builds' files stay (default {GRACE_S})")
    old.add_argument("--keep-old", action="store_true",
                     help="leave the earlier builds' files for the next install to remove")
    args = parser.parse_args()
    try:
        install(args.build, args.root, grace=args.grace, keep_old=args.keep_old)
    except KeyboardInterrupt:
        sys.exit("install_page.py: stopped; the earlier builds' files stay until the next "
                 "install")


if __name__ == "__main__":
    main()
