#!/usr/bin/env python3
"""Writes the web page's generated files at build time.

    page_files.py fonts --texts texts.json --sources PAGE.html... --font IN.ttf OUT.woff2
                        [IN OUT]...
    page_files.py manifest --texts texts.json --icon SIZE FILE [--icon SIZE FILE]... -o OUT
    page_files.py seal --from STAGE --page DIR --worker TEMPLATE [--hash FILE]...
                       [--unlisted FILE]... FILE...

fonts     cuts each font down to the characters that the game's window can show (the texts that
          game_facts prints, and the text of the page's markup) and writes it as WOFF2,
          renamed: a modified font may not keep the original's reserved name.
manifest  writes the web app manifest: the game's caption as its name, the window's colour.
seal      writes the page as it is served, from the files the build has made in STAGE, into DIR,
          the build's own folder (whatever else is in it is removed). Each --hash file gets its
          content's hash in its name (krokvall.css becomes krokvall.0123456789ab.css), so that a
          host may let browsers keep it for good and a page only ever loads the files of its own
          build; every text file of the page that names it (quoted, or in a style sheet's url(),
          by its path from the page's folder) names the new file instead. files.json maps each
          name to the name it is served by. Then the service worker: the list of the FILEs, the
          hash of each as a request's `integrity` names it, and a cache name made of their hash,
          so that a build that changes any file changes the worker too; last a .gz and a .br
          (brotli) beside every file that compresses, for a server that sends them as they are.
          --unlisted files are copied, but the worker does not keep them. Each of the page's own
          scripts (js/) among the FILEs is served as one file, bundled by esbuild with the modules
          it imports from STAGE and minified: the browser asks for one file where the sources have
          a module for each part, and their comments and spaces are for the reader, not for the
          browser. A module that only others import is not a FILE and is not served. The service
          worker is served without its comment lines.

Needs HarfBuzz's hb-subset and woff2_compress (libharfbuzz-bin, woff2) for fonts, and esbuild and
python3-brotli for seal.
"""

import argparse
import base64
import gzip
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

import sfnt

FAMILY = "Krokvall Sans"
# The name table's entries that carry the family's name, by their IDs: family, unique ID, full
# name, PostScript name, typographic family.
FAMILY_NAME_IDS = (1, 3, 4, 6, 16)
DESCRIPTION_NAME_ID = 10
ORIGINAL_FAMILY = "Liberation Sans"

# The text of the page's own markup, which the window shows beside the game's texts (the message
# box's "OK" button). The page's script writes only the game's texts, and a check mark that the
# font lacks anyway.
MARKUP_TEXT = re.compile(r">([^<]+)<")

# Files that are compressed already; every other file of the page gets a .gz beside it.
COMPRESSED = {".png", ".woff2"}
WORKER_BUILD = re.compile(r'^const kBuild = ".*";$', re.M)
WORKER_FILES = re.compile(r"^const kFiles = \[.*\];$", re.M)
WORKER_INTEGRITY = re.compile(r"^const kIntegrity = \{.*\};$", re.M)
HASH_LENGTH = 16  # hex digits of the build's hash in the cache name
FILE_HASH_LENGTH = 12  # hex digits of a file's hash in its name, as the example nginx site has it
# The files whose text may name other files of the page.
TEXT_SUFFIXES = {".html", ".css", ".js", ".webmanifest"}
FILE_MAP = "files.json"
INDEX = "index.html"  # what the page's folder itself, "./", is served as
# The page's own scripts, which are served bundled and minified. The service worker's template is
# served without its lines of comment alone, and keeps the two lines that seal fills in. It has no
# string that runs over several lines, so a line that starts with // is a comment.
OWN_SCRIPTS = re.compile(r"^js/.*\.js$")
COMMENT_LINE = re.compile(rb"^[ \t]*//.*\n", re.M)
# A bundle is a module still (its `import.meta` stays the served file's). A script that imports
# nothing, such as the page's one classic script, comes out as its own code, minified, with
# nothing of a module's added.
BUNDLE = ("--bundle", "--format=esm", "--minify", "--target=es2022", "--charset=utf8",
          "--log-level=error")
# The game's glue, as emscripten writes it: a classic script, which esbuild minifies once more
# (emscripten's own pass keeps every local name; shortened, the glue comes to three quarters of
# its size on the wire). Its one global, createKrokvall, and every name it looks up by string
# stay as they are.
GLUE = "krokvall.js"
MINIFY = ("--minify", "--target=es2022", "--charset=utf8", "--log-level=error")


def without_comment_lines(content):
    return COMMENT_LINE.sub(b"", content)


def run_tool(program, package, arguments, failed, cwd=None):
    """What one of Debian's programs writes, run on `arguments`; the build stops with `failed`
    and what the program said when it fails, or with the package to install when it is missing."""
    path = shutil.which(program)
    if path is None:
        sys.exit(f"page_files.py: {program} is missing: "
                 f"install Debian's {package} (scripts/deps.sh web)")
    done = subprocess.run([path, *arguments], cwd=cwd, capture_output=True, check=False)
    if done.returncode != 0:
        sys.exit(f"page_files.py: {failed}:\n" + done.stderr.decode("utf-8", "replace"))
    return done.stdout


def bundled(stage, name):
    return run_tool("esbuild", "esbuild", [*BUNDLE, name], f"esbuild could not bundle {name}",
                    cwd=stage)


def minified(stage, name):
    return run_tool("esbuild", "esbuild", [*MINIFY, name], f"esbuild could not minify {name}",
                    cwd=stage)


def as_served(stage, name):
    """A file of the page as it is served: the page's own scripts bundled, the glue minified."""
    if OWN_SCRIPTS.match(name):
        return bundled(stage, name)
    if name == GLUE:
        return minified(stage, name)
    return (stage / name).read_bytes()


def shown_characters(texts_file, sources):
    texts = json.loads(pathlib.Path(texts_file).read_text(encoding="utf-8"))["texts"]
    for source in sources:
        text = pathlib.Path(source).read_text(encoding="utf-8")
        texts.extend(match.group(1) for match in MARKUP_TEXT.finditer(text))
    return {c for text in texts for c in text if c.isprintable()}


def own_names(records, original):
    """The name table's records with the font's own family name, keeping copyright, licence and
    style names, and a description of what the font is."""
    records = dict(records)
    for key, value in records.items():
        if key[sfnt.NAME_ID] in FAMILY_NAME_IDS and isinstance(value, str):
            records[key] = value.replace(original, FAMILY).replace(
                original.replace(" ", ""), FAMILY.replace(" ", ""))
    records[(sfnt.WINDOWS_PLATFORM, sfnt.WINDOWS_UNICODE_BMP, sfnt.ENGLISH_US,
             DESCRIPTION_NAME_ID)] = (
        f"{FAMILY}: the characters of Krokvall's texts, cut from {original}.")
    left = [value for key, value in records.items()
            if key[sfnt.NAME_ID] in FAMILY_NAME_IDS and original in str(value)]
    if left:
        sys.exit(f"the font still carries the name {original}: {left}")
    return records


def write_fonts(args):
    characters = shown_characters(args.texts, args.sources)
    for source, output in args.font:
        original = pathlib.Path(source).read_bytes()
        mapped = sfnt.mapped_characters(original)
        missing = sorted(c for c in characters if ord(c) not in mapped and not c.isspace())
        output = pathlib.Path(output)
        cut = output.with_suffix(".ttf")
        # Every name and language stays (the copyright and the licence stay with the font), and
        # every layout feature. Chromium draws the texts with the very same pixels without the
        # font's hinting instructions, which are half of the cut font's size.
        unicodes = ",".join(f"{ord(c):X}" for c in sorted(characters))
        run_tool("hb-subset", "libharfbuzz-bin",
                 [f"--font-file={source}", f"--output-file={cut}", f"--unicodes={unicodes}",
                  "--name-IDs=*", "--name-languages=*", "--layout-features=*", "--no-hinting",
                  "--notdef-outline"], f"hb-subset could not cut {source}")
        font = cut.read_bytes()
        cut.write_bytes(sfnt.with_names(font, own_names(sfnt.names(font), ORIGINAL_FAMILY)))
        # It writes OUT beside the cut font.
        run_tool("woff2_compress", "woff2", [str(cut)], f"woff2_compress could not compress {cut}")
        cut.unlink()
        if missing:
            print(f"{pathlib.Path(source).name} has no {''.join(missing)}: the browser draws "
                  "them with another font", file=sys.stderr)


def write_manifest(args):
    texts = json.loads(pathlib.Path(args.texts).read_text(encoding="utf-8"))
    caption = texts["caption"]
    manifest = {
        "name": caption,
        "short_name": caption.split()[0],
        "lang": "sv",
        "start_url": ".",
        "scope": ".",
        "display": "standalone",
        "theme_color": texts["windowColour"],
        "background_color": texts["windowColour"],
        "icons": [{"src": name, "sizes": f"{size}x{size}", "type": "image/png"}
                  for size, name in args.icon],
    }
    pathlib.Path(args.output).write_text(json.dumps(manifest, ensure_ascii=False, indent=2) + "\n",
                                         encoding="utf-8")


def build_hash(page, files):
    digest = hashlib.sha256()
    for name in sorted(files):
        content = (page / name).read_bytes()
        digest.update(f"{name}\0{len(content)}\0".encode())
        digest.update(content)
    return digest.hexdigest()[:HASH_LENGTH]


def hashed_name(name, content):
    path = pathlib.PurePosixPath(name)
    digest = hashlib.sha256(content).hexdigest()[:FILE_HASH_LENGTH]
    return str(path.with_name(f"{path.stem}.{digest}{path.suffix}"))


def reference(names):
    """A file's name as another file names it: whole, not the end of a longer path or name."""
    alternatives = "|".join(re.escape(n) for n in sorted(names, key=len, reverse=True))
    return re.compile(rf"(?<![\w./-])(\./)?({alternatives})(?![\w./-])")


def renamed(content, pattern, served):
    text = content.decode("utf-8")
    return pattern.sub(lambda m: (m.group(1) or "") + served[m.group(2)], text).encode("utf-8")


def serve_names(stage, files, hashed):
    """Each file's content as served and the name it is served by. A hashed file that names
    another is hashed after that one, with the other's new name in it."""
    contents = {name: as_served(stage, name) for name in files}
    served = {name: name for name in files}
    pending = set(hashed)
    pattern = reference(hashed)
    named = set()

    def names_in(name):
        if pathlib.PurePosixPath(name).suffix not in TEXT_SUFFIXES:
            return set()
        return {m.group(2) for m in pattern.finditer(contents[name].decode("utf-8"))} - {name}

    while pending:
        ready = sorted(n for n in pending if not names_in(n) & pending)
        if not ready:
            sys.exit(f"the files {sorted(pending)} name each other: none can be hashed first")
        for name in ready:
            named |= names_in(name)
            if pathlib.PurePosixPath(name).suffix in TEXT_SUFFIXES:
                contents[name] = renamed(contents[name], pattern, served)
            served[name] = hashed_name(name, contents[name])
            pending.remove(name)
    for name in files:
        if name not in hashed and pathlib.PurePosixPath(name).suffix in TEXT_SUFFIXES:
            named |= names_in(name)
            contents[name] = renamed(contents[name], pattern, served)
    unnamed = sorted(set(hashed) - named)
    if unnamed:
        # A name the page's script puts together at run time would not find the hashed file.
        sys.exit(f"no file of the page names {unnamed} as a whole: it could not be found under "
                 "its hashed name")
    return {served[name]: contents[name] for name in files}, served


def write_if_changed(path, content):
    """Leaves an unchanged file as it is, so that a server's ETag for it stays the same."""
    if not path.exists() or path.read_bytes() != content:
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)


def integrity_of(content):
    """The file's hash as a request's `integrity` names it, which the browser checks a response
    against."""
    return "sha256-" + base64.b64encode(hashlib.sha256(content).digest()).decode("ascii")


def seal(args):
    import brotli  # python3-brotli
    stage = pathlib.Path(args.stage)
    page = pathlib.Path(args.page)
    listed = sorted(set(args.files))
    unknown = sorted(set(args.hash) - set(listed))
    if unknown:
        sys.exit(f"only the worker's files are hashed, not {unknown}")
    content, served = serve_names(stage, [*listed, *args.unlisted], set(args.hash))
    template = without_comment_lines(pathlib.Path(args.worker).read_bytes()).decode("utf-8")
    served_listed = [served[name] for name in listed]
    worker_name = pathlib.Path(args.worker).name
    for name, data in content.items():
        write_if_changed(page / name, data)
    worker, builds = WORKER_BUILD.subn(f'const kBuild = "{build_hash(page, served_listed)}";',
                                       template)
    worker, lists = WORKER_FILES.subn(f"const kFiles = {json.dumps(['./', *served_listed])};",
                                      worker)
    integrity = {name: integrity_of(content[name]) for name in served_listed}
    integrity["./"] = integrity[INDEX]
    worker, integrities = WORKER_INTEGRITY.subn(
        f"const kIntegrity = {json.dumps(dict(sorted(integrity.items())))};", worker)
    if builds != 1 or lists != 1 or integrities != 1:
        sys.exit(f"{args.worker} lacks its lines `const kBuild = ...;`, `const kFiles = ...;` and "
                 "`const kIntegrity = ...;`")
    content[worker_name] = worker.encode("utf-8")
    write_if_changed(page / worker_name, content[worker_name])
    served[worker_name] = worker_name
    written = set(content)
    for name in [*served_listed, worker_name]:
        if pathlib.PurePosixPath(name).suffix in COMPRESSED:
            continue
        # No name and no time in the header: the same file compresses to the same bytes.
        packed = gzip.compress(content[name], compresslevel=9, mtime=0)
        write_if_changed(page / (name + ".gz"), packed)
        written.add(name + ".gz")
        write_if_changed(page / (name + ".br"), brotli.compress(content[name], quality=11))
        written.add(name + ".br")
    file_map = json.dumps(dict(sorted(served.items())), indent=2) + "\n"
    write_if_changed(page / FILE_MAP, file_map.encode("utf-8"))
    written.add(FILE_MAP)
    # The last build's hashed files, and whatever else is left in the folder, go.
    for path in sorted(page.rglob("*"), reverse=True):
        name = path.relative_to(page).as_posix()
        if path.is_dir():
            if not any(path.iterdir()):
                path.rmdir()
        elif name not in written:
            path.unlink()


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    fonts = commands.add_parser("fonts")
    fonts.add_argument("--texts", required=True)
    fonts.add_argument("--sources", nargs="*", default=[])
    fonts.add_argument("--font", nargs=2, action="append", required=True, metavar=("IN", "OUT"))
    fonts.set_defaults(run=write_fonts)
    manifest = commands.add_parser("manifest")
    manifest.add_argument("--texts", required=True)
    manifest.add_argument("--icon", nargs=2, action="append", required=True,
                          metavar=("SIZE", "FILE"))
    manifest.add_argument("-o", "--output", required=True)
    manifest.set_defaults(run=write_manifest)
    sealed = commands.add_parser("seal")
    sealed.add_argument("--from", dest="stage", required=True)
    sealed.add_argument("--page", required=True)
    sealed.add_argument("--hash", action="append", default=[], metavar="FILE")
    sealed.add_argument("--unlisted", action="append", default=[], metavar="FILE")
    sealed.add_argument("--worker", required=True)
    sealed.add_argument("files", nargs="+")
    sealed.set_defaults(run=seal)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
