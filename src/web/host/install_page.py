#!/usr/bin/env python3
"""Installs a built page into a web host's folder so that every visit, while it runs and after it
was stopped at any moment, meets one whole build: its page, its manifest and its service worker,
in every encoding a browser takes (.br, .gz or as it is), and every file they name.

    install_page.py BUILD ROOT [--grace SECONDS | --keep-old]

BUILD is the built page (build-web/page/, copied to the host as it is), ROOT the folder the host
serves (/var/www/krokvall). First the build is checked: a file whose content does not match the
hash in its name or in the service worker's list, or a .br or .gz that does not hold its file,
and nothing is written. Then the new site is laid out whole in a hidden folder beside ROOT
(.krokvall.installing, say, for /var/www/krokvall): the build's files that ROOT holds already as
they are, the earlier builds' files and whatever else the host keeps in ROOT (a .well-known/
folder, say) as links to the very same files, which keep their ETags; the build's new files
copied. Then that folder and ROOT trade places in one step (Linux's rename with
RENAME_EXCHANGE), so that the host serves the old site up to one request and the new one from
the next, and the old folder beside it is removed. A stop before that step leaves the old site
as it was, a stop after it the new one; either way the next install says so and completes.

The earlier builds' files stay for the grace period (ten minutes unless --grace says otherwise),
for the visits that loaded the old index.html a moment before and still ask for its files, and
are then removed; with --keep-old they stay until the next install. Only files that an install
put there are removed. The folder keeps the list of the files that installs put there, in
.krokvall-installed. A folder that a plain copy of a build filled is taken over: its build's
files.json names them.

The command refuses, in one line and with nothing written, a corrupt build, a ROOT that is no
folder, is a mount point or has a link on its path (the example site follows none), a folder of
the build's files in ROOT that is a link, and a disk without room for the new files. It needs
write access to ROOT's parent folder, and python3-brotli, which reads the .br files.
"""

import argparse
import base64
import contextlib
import ctypes
import errno
import fcntl
import gzip
import hashlib
import json
import os
import re
import shutil
import stat
import sys
import time
import zlib

PROGRAM = "install_page.py"
FILE_MAP = "files.json"  # the build's map from each file's own name to the name it is served by
RECORD = ".krokvall-installed"
INDEX = "index.html"
WORKER = "service-worker.js"
# The worker names the page's folder itself, which the host answers with index.html.
FOLDER_ITSELF = "./"
COMPRESSED_FORMS = (".br", ".gz")
# A file named by its content's hash (krokvall.0123456789ab.wasm), as the build names it and the
# example site keeps it for a year: the first hex digits of the content's sha256.
HASHED_NAME = re.compile(r"\.([0-9a-f]{12})\.[a-z0-9]+$")
WORKER_BUILD = re.compile(r'^const kBuild = "([0-9a-f]*)";$', re.M)
WORKER_FILES = re.compile(r"^const kFiles = (\[.*\]);$", re.M)
WORKER_INTEGRITY = re.compile(r"^const kIntegrity = (\{.*\});$", re.M)
BUILD_HASH_LENGTH = 16  # hex digits of the build's hash, which names the worker's cache
# The temporary files that earlier versions of this command wrote beside each file, and left
# behind when they were stopped (tempfile's names: the prefix and eight characters).
EARLIER_TEMPORARY = re.compile(r"^\.install-[a-z0-9_]{8}$")
GRACE_S = 600
FILE_MODE = 0o644
FOLDER_MODE = 0o755
STAGING_MODE = 0o700
# Linux's renameat2(2): both paths relative to the working folder, and the two trade places.
AT_FDCWD = -100
RENAME_EXCHANGE = 2
# Room left on the disk beyond the new files: the folders and the list of files.
SPARE_BYTES = 1 << 20


class Refused(Exception):
    """An install that does not start, or stops with the site as it was: one line says why."""


def staging_of(root):
    """The hidden folder beside `root` in which the new site is laid out."""
    parent, name = os.path.split(root)
    return os.path.join(parent, f".{name}.installing")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def build_files(build):
    """The build's files by their paths, sorted, with their contents: what is checked is what is
    installed, whatever happens to the build's folder meanwhile."""
    if not os.path.isfile(os.path.join(build, FILE_MAP)):
        raise Refused(f"{build} is not a built page (no {FILE_MAP}): run scripts/build-web.sh "
                      "and give its build-web/page")
    with open(os.path.join(build, FILE_MAP), encoding="utf-8") as f:
        served = json.load(f).values()
    files = []
    for folder, folders, names in os.walk(build):
        folders.sort()
        files += [os.path.relpath(os.path.join(folder, n), build) for n in sorted(names)]
    missing = sorted(n for n in served if n not in files)
    if missing:
        raise Refused(f"the build in {build} lacks {', '.join(missing)}; nothing written")
    return {name: read(os.path.join(build, name)) for name in files}


def unpackers():
    """Each compressed form's reader, and the errors it raises on data that is not of its form."""
    try:
        import brotli  # python3-brotli
    except ImportError:
        raise Refused("python3-brotli is missing, which reads the build's .br files: install it "
                      "(apt install python3-brotli); nothing written") from None
    return ({".br": brotli.decompress, ".gz": gzip.decompress},
            (brotli.error, OSError, EOFError, zlib.error))


def worker_lists(worker):
    """The service worker's build hash, its files and their hashes, or None where it lacks them."""
    text = worker.decode("utf-8", "replace")
    found = [pattern.search(text) for pattern in (WORKER_BUILD, WORKER_FILES, WORKER_INTEGRITY)]
    if not all(found):
        return None
    try:
        return found[0].group(1), json.loads(found[1].group(1)), json.loads(found[2].group(1))
    except json.JSONDecodeError:
        return None


def build_hash(contents, files):
    """The hash of the worker's files that names its cache, as the build makes it."""
    digest = hashlib.sha256()
    for name in sorted(files):
        content = contents[name]
        digest.update(f"{name}\0{len(content)}\0".encode())
        digest.update(content)
    return digest.hexdigest()[:BUILD_HASH_LENGTH]


def integrity_of(content):
    return "sha256-" + base64.b64encode(hashlib.sha256(content).digest()).decode("ascii")


def faults(contents):
    """What in the build is not as the build made it: a file whose content does not match the
    hash in its name or in the worker's list, a compressed copy that does not hold its file."""
    wrong = []
    present = set(contents)
    unpack, unreadable = unpackers()
    for name in sorted(contents):
        plain, suffix = os.path.splitext(name)
        if suffix in COMPRESSED_FORMS and plain in present:
            try:
                held = unpack[suffix](contents[name])
            except unreadable:
                held = None
            if held != contents[plain]:
                wrong.append(f"{name} does not hold {plain}")
            continue
        named = HASHED_NAME.search(name)
        if named and hashlib.sha256(contents[name]).hexdigest()[
                :len(named.group(1))] != named.group(1):
            wrong.append(f"{name} does not match the hash in its name")
    if WORKER not in present:
        return wrong + [f"the build lacks {WORKER}"]
    lists = worker_lists(contents[WORKER])
    if lists is None:
        return wrong + [f"{WORKER} lacks its list of files"]
    cache, listed, integrity = lists
    for name in listed:
        file = INDEX if name == FOLDER_ITSELF else name
        if file not in present:
            wrong.append(f"{WORKER} lists {file}, which the build lacks")
        elif integrity.get(name) != integrity_of(contents[file]):
            wrong.append(f"{file} does not match {WORKER}'s list")
    own = [n for n in listed if n != FOLDER_ITSELF]
    if not wrong and build_hash(contents, own) != cache:
        wrong.append(f"{WORKER}'s build hash does not match its files")
    return wrong


def inside(root, name):
    """The path of `name` in `root`, or None for a name that would leave it."""
    if os.path.isabs(name) or os.path.normpath(name).split(os.sep)[0] in ("..", ""):
        return None
    return os.path.join(root, os.path.normpath(name))


def check_root(root, files):
    """Refuses a root that is not a folder, is a mount point or is reached through a link, and a
    folder of the build's files in it that is a link."""
    path = os.sep
    for part in root.split(os.sep)[1:]:
        path = os.path.join(path, part)
        if os.path.islink(path):
            raise Refused(f"{path} is a link (to {os.path.realpath(path)}): the site follows no "
                          f"link, so give the root by its own path; nothing written")
    if os.path.lexists(root) and not os.path.isdir(root):
        raise Refused(f"{root} is not a folder: give the folder that the host serves; "
                      "nothing written")
    if os.path.isdir(root) and os.path.ismount(root):
        raise Refused(f"{root} is a mount point: the install lays the new site out beside it "
                      "and switches the two, so serve a folder inside the mounted one; "
                      "nothing written")
    folders = {os.path.dirname(n) for n in files} - {""}
    for folder in sorted(folders):
        path = root
        for part in folder.split(os.sep):
            path = os.path.join(path, part)
            if os.path.islink(path):
                raise Refused(f"{path} is a link (to {os.path.realpath(path)}): the install "
                              "writes nowhere out of the root; nothing written")
            if os.path.lexists(path) and not os.path.isdir(path):
                raise Refused(f"{path} is not a folder, and the build's files go in it; "
                              "nothing written")


def holds(path, content):
    """Whether `path` is a file of its own (not a link) that holds `content`."""
    if os.path.islink(path) or not os.path.isfile(path) or os.path.getsize(path) != len(content):
        return False
    return read(path) == content


def copy(content, target):
    """Writes `content` as the new file `target`, on the disk before it returns."""
    with open(target, "xb") as out:
        out.write(content)
        out.flush()
        os.fsync(out.fileno())
    os.chmod(target, FILE_MODE)


def copy_folder_mode(source, target):
    """Gives the folder `target` the mode and, where it can, the owner of `source`."""
    status = os.stat(source)
    os.chmod(target, stat.S_IMODE(status.st_mode))
    if (status.st_uid, status.st_gid) != (os.getuid(), os.getgid()):
        with contextlib.suppress(PermissionError):
            os.chown(target, status.st_uid, status.st_gid)


def write_record(path, names):
    with open(path, "x", encoding="utf-8") as f:
        json.dump(sorted(names), f, indent=1)
        f.write("\n")
        f.flush()
        os.fsync(f.fileno())
    os.chmod(path, FILE_MODE)


def fsync_folder(path):
    handle = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(handle)
    finally:
        os.close(handle)


def exchange(a, b):
    """Makes the folders `a` and `b` trade places in one step."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.renameat2(AT_FDCWD, os.fsencode(a), AT_FDCWD, os.fsencode(b), RENAME_EXCHANGE) != 0:
        code = ctypes.get_errno()
        if code in (errno.EINVAL, errno.ENOSYS, errno.EOPNOTSUPP):
            raise Refused(f"the file system of {b} cannot switch two folders in one step "
                          "(renameat2 with RENAME_EXCHANGE); the site is as it was")
        raise OSError(code, os.strerror(code), b)


def installed_before(root):
    """The files that earlier installs put in `root`, or that a copied build's files.json names."""
    record = os.path.join(root, RECORD)
    if os.path.isfile(record):
        with open(record, encoding="utf-8") as f:
            try:
                names = json.load(f)
            except json.JSONDecodeError:
                names = None
        if not isinstance(names, list) or not all(isinstance(n, str) for n in names):
            raise Refused(f"{record} is not the list of files that installs put there; "
                          "nothing written")
        return set(names)
    return build_in(root)


def build_in(root):
    """The files of the build that `root` serves, as its files.json names them."""
    file_map = os.path.join(root, FILE_MAP)
    if not os.path.isfile(file_map):
        return set()
    with open(file_map, encoding="utf-8") as f:
        served = set(json.load(f).values())
    return served | {n + s for n in served for s in COMPRESSED_FORMS} | {FILE_MAP}


def stop(error):
    raise error


def make_folders(path):
    """Makes the folder `path` and those it is in, each readable by the host whatever the umask."""
    if not os.path.isdir(path):
        make_folders(os.path.dirname(path))
        os.mkdir(path)
        os.chmod(path, FOLDER_MODE)


def lay_out(contents, unchanged, root, tree, earlier):
    """The new site in the new folder `tree`: whatever `root` holds, as links to the same files,
    but the build's own files, which are linked where `root` has them as they are (`unchanged`)
    and written where it does not. Returns how many were written."""
    ours = set(contents)
    own_folders = {os.path.dirname(n) for n in contents}
    if os.path.isdir(root):
        copy_folder_mode(root, tree)
        # A folder that cannot be read stops the install: its files would be lost.
        for folder, folders, names in os.walk(root, onerror=stop):
            relative = os.path.relpath(folder, root)
            relative = "" if relative == os.curdir else relative
            for name in sorted(folders):
                source = os.path.join(folder, name)
                if os.path.islink(source):
                    names.append(name)
                    continue
                os.mkdir(os.path.join(tree, relative, name))
                copy_folder_mode(source, os.path.join(tree, relative, name))
            folders[:] = [n for n in folders if not os.path.islink(os.path.join(folder, n))]
            for name in sorted(names):
                path = os.path.join(relative, name)
                source = os.path.join(folder, name)
                if path == RECORD or (relative in own_folders and EARLIER_TEMPORARY.match(name)):
                    continue
                if path in ours and path not in unchanged:
                    continue
                os.link(source, os.path.join(tree, path), follow_symlinks=False)
    else:
        os.chmod(tree, FOLDER_MODE)
    copied = 0
    for name in sorted(ours - unchanged):
        target = os.path.join(tree, name)
        make_folders(os.path.dirname(target))
        copy(contents[name], target)
        copied += 1
    # The list names the new files with the earlier ones, so that a stop before the earlier
    # builds' files are removed leaves nothing that the next install does not know of.
    write_record(os.path.join(tree, RECORD), earlier | ours)
    return copied


def keep_what_came_meanwhile(old, root, earlier):
    """Moves into `root` what the host put into the old site while the new one was laid out."""
    for folder, folders, names in os.walk(old):
        relative = os.path.relpath(folder, old)
        relative = "" if relative == os.curdir else relative
        for name in sorted(folders + names):
            path = os.path.join(relative, name)
            if path == RECORD or path in earlier or EARLIER_TEMPORARY.match(name):
                continue
            target = os.path.join(root, path)
            if not os.path.lexists(target) and os.path.isdir(os.path.dirname(target)):
                os.rename(os.path.join(old, path), target)
                if name in folders:
                    folders.remove(name)


@contextlib.contextmanager
def locked(root, say):
    """Holds the lock of the installs into the folders of `root`'s parent folder, the one that
    they lay their sites out in, waiting while another install holds it (a kill lets it go)."""
    parent = os.path.dirname(root)
    handle = os.open(parent, os.O_RDONLY | os.O_DIRECTORY)
    try:
        try:
            fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except BlockingIOError:
            say(f"{PROGRAM}: waiting for another install into {parent} to end")
            fcntl.flock(handle, fcntl.LOCK_EX)
        yield
    finally:
        os.close(handle)


def remove(root, names):
    """Removes the files `names` from `root`, and the folders that they leave empty."""
    folders = set()
    for name in sorted(names):
        path = inside(root, name)
        if path is None or os.path.islink(path) or not os.path.isfile(path):
            continue
        if os.path.realpath(os.path.dirname(path)) != os.path.dirname(path):
            continue  # through a link: not a file of this folder
        os.unlink(path)
        folder = os.path.dirname(path)
        while os.path.abspath(folder) != os.path.abspath(root):
            folders.add(folder)
            folder = os.path.dirname(folder)
    for folder in sorted(folders, key=len, reverse=True):
        if not os.listdir(folder):
            os.rmdir(folder)


def replace_record(root, names):
    """Writes the list of installed files anew, laid out beside `root` and renamed into it."""
    staging = staging_of(root)
    os.mkdir(staging, STAGING_MODE)
    write_record(os.path.join(staging, RECORD), names)
    os.rename(os.path.join(staging, RECORD), os.path.join(root, RECORD))
    os.rmdir(staging)


def switch(contents, root, say):
    """Lays out the new site beside `root` and switches the two; returns how many files were
    copied and the files that earlier installs put there."""
    staging = staging_of(root)
    if os.path.lexists(staging):
        say(f"{PROGRAM}: an earlier install into {root} was stopped before it ended; this one "
            "completes it")
        shutil.rmtree(staging)
    unchanged = {n for n, content in contents.items() if holds(os.path.join(root, n), content)}
    needed = SPARE_BYTES + sum(len(contents[n]) for n in set(contents) - unchanged)
    disk = os.statvfs(os.path.dirname(root))
    if disk.f_bavail * disk.f_frsize < needed:
        raise Refused(f"the disk of {root} has {disk.f_bavail * disk.f_frsize} bytes free, and "
                      f"the new files need {needed}; nothing written")
    earlier = installed_before(root)
    tree = os.path.join(staging, "site")
    try:
        os.mkdir(staging, STAGING_MODE)
        os.mkdir(tree)
        copied = lay_out(contents, unchanged, root, tree, earlier)
        if os.path.isdir(root):
            exchange(tree, root)
        else:
            os.rename(tree, root)
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        raise
    try:
        fsync_folder(os.path.dirname(root))
        if os.path.isdir(tree):
            keep_what_came_meanwhile(tree, root, earlier)
        shutil.rmtree(staging)
    except OSError as error:
        raise Refused(f"the new site is installed, but the old one beside it could not all be "
                      f"removed: {error.strerror}; the next install removes it") from None
    return copied, earlier


def install(build, root, grace=GRACE_S, keep_old=False, say=print):
    root = os.path.abspath(root)
    contents = build_files(build)
    files = sorted(contents)
    wrong = faults(contents)
    if wrong:
        raise Refused(f"the build in {build} is not as it was built: {'; '.join(wrong)}; "
                      "nothing written")
    check_root(root, files)
    try:
        make_folders(os.path.dirname(root))
        with locked(root, say):
            changed, earlier = switch(contents, root, say)
    except OSError as error:
        if error.errno == errno.ENOSPC:
            raise Refused(f"the disk of {root} is full; the site is as it was") from None
        raise Refused(f"cannot install into {root}: {error.strerror}"
                      f"{f' ({error.filename})' if error.filename else ''}; the site is as it "
                      "was") from None
    say(f"{PROGRAM}: {changed} of {len(files)} files written into {root}")
    old = sorted(n for n in earlier - set(files) if os.path.isfile(os.path.join(root, n)))
    if old and keep_old:
        say(f"{PROGRAM}: the earlier builds' {len(old)} files stay until the next install")
        return
    if old and grace > 0:
        say(f"{PROGRAM}: the earlier builds' {len(old)} files go in {grace:g} s, for the "
            "visits still loading them (Ctrl+C keeps them until the next install)")
        time.sleep(grace)
    try:
        with locked(root, say):
            # Another install may have come meanwhile: the files of the build it installed stay.
            listed = installed_before(root)
            stale = (earlier - set(files)) - build_in(root)
            remove(root, stale)
            if listed - stale != listed:
                replace_record(root, listed - stale)
    except OSError as error:
        raise Refused(f"the earlier builds' files could not all be removed: {error.strerror}"
                      f"{f' ({error.filename})' if error.filename else ''}; the new site is "
                      "whole, and the next install removes them") from None
    if old:
        say(f"{PROGRAM}: the earlier builds' {len(old)} files removed")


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
        # Each line as it comes, for a log that nohup writes.
        install(args.build, args.root, grace=args.grace, keep_old=args.keep_old,
                say=lambda line: print(line, flush=True))
    except Refused as refusal:
        sys.exit(f"{PROGRAM}: {refusal}")
    except KeyboardInterrupt:
        sys.exit(f"{PROGRAM}: stopped; the site is whole, and the earlier builds' files stay "
                 "until the next install")


if __name__ == "__main__":
    main()
