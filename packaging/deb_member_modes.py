#!/usr/bin/env python3
"""Gives every member of a Debian package's ar archive the mode 0644, as dpkg-deb does, in place:
cpack writes the members with the modes that its umask gave their files, so that a package built
under umask 0002 would differ from one built under 0022.

    deb_member_modes.py PACKAGE.deb...
"""
import sys

AR_MAGIC = b"!<arch>\n"
# An ar member's header: name, mtime, uid, gid, mode (octal), size (decimal), end marker.
HEADER_SIZE = 60
MODE_FIELD = slice(40, 48)
SIZE_FIELD = slice(48, 58)
END_FIELD = slice(58, 60)
END_MARKER = b"`\n"
# A regular file, rw-r--r--, as dpkg-deb writes it.
MEMBER_MODE = b"100644".ljust(MODE_FIELD.stop - MODE_FIELD.start)


def normalise(path):
    with open(path, "r+b") as package:
        archive = bytearray(package.read())
        if not archive.startswith(AR_MAGIC):
            sys.exit(f"{path}: not an ar archive")
        offset = len(AR_MAGIC)
        while offset < len(archive):
            header = archive[offset:offset + HEADER_SIZE]
            if len(header) < HEADER_SIZE or header[END_FIELD] != END_MARKER:
                sys.exit(f"{path}: a broken member header at byte {offset}")
            archive[offset + MODE_FIELD.start:offset + MODE_FIELD.stop] = MEMBER_MODE
            size = int(header[SIZE_FIELD])
            # Each member starts on an even byte.
            offset += HEADER_SIZE + size + size % 2
        if offset != len(archive):
            sys.exit(f"{path}: the last member runs past the end")
        package.seek(0)
        package.write(archive)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for path in sys.argv[1:]:
        normalise(path)
