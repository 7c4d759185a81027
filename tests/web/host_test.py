#!/usr/bin/env python3
"""The example nginx site (src/web/host/krokvall.nginx.conf) answering real requests on 127.0.0.1,
as tests/support/nginx.py runs it, over a small folder laid out as an install leaves a host's:
the page's kinds of file under the build's names, a .br and a .gz beside each that compresses, the
build's files.json, the install's .krokvall-installed and a file it is still writing, and the
host's own .well-known/.

    host_test.py [unittest args]

Each request goes over a connection of its own, written byte for byte, so that the requests that
no browser sends (a bad request line, a range past a file's end) are sent as they are.
"""

import gzip
import os
import shutil
import socket
import tempfile
import unittest


from support import nginx

HASH = "0123456789ab"
# The page's files that the build compresses, with the type each is sent with.
COMPRESSED = {
    "index.html": "text/html; charset=utf-8",
    "service-worker.js": "application/javascript; charset=utf-8",
    "manifest.webmanifest": "application/manifest+json; charset=utf-8",
    f"krokvall.{HASH}.wasm": "application/wasm",
    f"krokvall.{HASH}.js": "application/javascript; charset=utf-8",
    f"krokvall.{HASH}.css": "text/css; charset=utf-8",
    f"js/main.{HASH}.js": "application/javascript; charset=utf-8",
}
# Those that go as they are.
AS_THEY_ARE = {
    f"icon-512.{HASH}.png": "image/png",
    f"fonts/KrokvallSans-Regular.{HASH}.woff2": "font/woff2",
}
KEPT_FOR_GOOD = "public, max-age=31536000, immutable"
ASKED_AGAIN = "no-cache"
ERROR_CACHE = "no-store"
# Every answer carries these, once.
SECURITY_HEADERS = ("Content-Security-Policy", "X-Content-Type-Options", "Referrer-Policy",
                    "Cross-Origin-Opener-Policy")
# A mark in every file that the site must not give away.
PRIVATE = b"not for visitors"
BROWSER = "gzip, deflate, br"
# The Accept-Encoding of clients that take brotli, browsers' and others'.
TAKING_BROTLI = (BROWSER, "gzip, deflate, br, zstd", "br", "br;q=1.0, gzip;q=0.8", "BR, GZIP")
FOLDERS = 32


def content(name):
    """A file's content, which compresses, and tells the files apart."""
    return (f"/* {name} */\n" + "".join(f"line {i} of {name}\n" for i in range(300))).encode()


def make_root():
    root = tempfile.mkdtemp(prefix="krokvall-host-")

    def write(name, data):
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)

    import brotli  # python3-brotli
    for name in COMPRESSED:
        write(name, content(name))
        write(name + ".gz", gzip.compress(content(name)))
        write(name + ".br", brotli.compress(content(name)))
    for name in AS_THEY_ARE:
        write(name, content(name))
    for name in ("files.json", ".krokvall-installed", ".install-q1w2e3", "js/.install-r4t5y6",
                 ".hidden-by-the-host"):
        write(name, PRIVATE + b"\n")
    write(".well-known/acme-challenge/a-token", b"the host's own\n")
    return root


def exchange(port, request):
    """Sends the bytes of one request on a connection of its own; its answer's status, headers
    (a list of name and value, as sent) and body."""
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(request)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = s.recv(65536)
            if not chunk:
                raise AssertionError(f"the server closed after {data!r}")
            data += chunk
        head, body = data.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        status = int(lines[0].split()[1])
        headers = [tuple(part.strip() for part in line.split(":", 1)) for line in lines[1:]]
        length = [int(v) for k, v in headers if k.lower() == "content-length"]
        bodiless = request.startswith(b"HEAD ") or status == 304
        expected = 0 if bodiless else (length[0] if length else None)
        while expected is None or len(body) < expected:
            chunk = s.recv(65536)
            if not chunk:
                break
            body += chunk
        return status, headers, body


def request(method, name, accepted=None, *extra, body=b""):
    lines = [f"{method} /{name} HTTP/1.1", "Host: krokvall.test", "Connection: close"]
    if accepted is not None:
        lines.append(f"Accept-Encoding: {accepted}")
    lines.extend(extra)
    if body:
        lines.append(f"Content-Length: {len(body)}")
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body


def values(headers, name):
    return [v for k, v in headers if k.lower() == name.lower()]


def repeated(headers):
    """The headers that an answer carries more than once."""
    names = [k.lower() for k, _ in headers]
    return sorted({n for n in names if names.count(n) > 1})


class Site(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root = make_root()
        cls.host = nginx.serve(cls.root)
        address = cls.host.__enter__()
        cls.port = int(address.rstrip("/").rsplit(":", 1)[1])

    @classmethod
    def tearDownClass(cls):
        cls.host.__exit__(None, None, None)
        shutil.rmtree(cls.root, True)

    def send(self, raw):
        return exchange(self.port, raw)

    def assert_headers_once(self, headers):
        self.assertEqual(repeated(headers), [])
        for name in SECURITY_HEADERS:
            self.assertEqual(len(values(headers, name)), 1, name)
        self.assertEqual(values(headers, "Server"), ["nginx"])
        self.assertEqual(values(headers, "Expires"), [])


class CompressedFiles(Site):
    def unpacked(self, headers, body):
        import brotli  # python3-brotli
        encoding = values(headers, "Content-Encoding")
        if encoding == ["br"]:
            return brotli.decompress(body)
        if encoding == ["gzip"]:
            return gzip.decompress(body)
        return body

    def test_a_client_that_takes_brotli_gets_it_whatever_was_asked_before(self):
        # Between them, requests that leave other names in nginx's memory: names of every depth
        # up to FOLDERS, there or not, asked for by clients with and without brotli, with a
        # method that is refused, for a header alone.
        others = [(lambda name: request("GET", name, "gzip")),
                  (lambda name: request("GET", name, BROWSER)),
                  (lambda name: request("POST", name, BROWSER, body=b"a=1")),
                  (lambda name: request("HEAD", name, None))]
        wrong = []
        for depth in range(1, FOLDERS + 1):
            other = others[depth % len(others)]("x/" * depth + f"main.{HASH}.js")
            self.send(other)
            for i, name in enumerate(COMPRESSED):
                accepted = TAKING_BROTLI[(depth + i) % len(TAKING_BROTLI)]
                status, headers, body = self.send(request("GET", name, accepted))
                if (status, values(headers, "Content-Encoding")) != (200, ["br"]):
                    wrong.append((other.split(b"\r\n")[0].decode(), name, accepted, status,
                                  values(headers, "Content-Encoding")))
                elif self.unpacked(headers, body) != content(name):
                    wrong.append((name, accepted, "a body not its file's"))
        self.assertEqual(wrong[:5], [], f"{len(wrong)} answers without brotli")

    def test_each_client_gets_the_encoding_it_takes_with_the_files_type_and_cache_header(self):
        for accepted, encoding in [*((a, "br") for a in TAKING_BROTLI),
                                   ("gzip", "gzip"), ("gzip, deflate", "gzip"),
                                   ("br;q=0, gzip", "gzip"), ("br; q=0.000, gzip", "gzip"),
                                   ("brotli, gzip", "gzip"), ("identity", None), (None, None)]:
            for name, kind in [*COMPRESSED.items(), *AS_THEY_ARE.items()]:
                with self.subTest(name, accepted=accepted):
                    status, headers, body = self.send(request("GET", name, accepted))
                    self.assertEqual(status, 200)
                    self.assert_headers_once(headers)
                    self.assertEqual(values(headers, "Content-Type"), [kind])
                    self.assertEqual(values(headers, "Cache-Control"),
                                     [KEPT_FOR_GOOD if HASH in name else ASKED_AGAIN])
                    sent = encoding if name in COMPRESSED else None
                    self.assertEqual(values(headers, "Content-Encoding"),
                                     [sent] if sent else [])
                    if name in COMPRESSED:
                        self.assertEqual(values(headers, "Vary"), ["Accept-Encoding"])
                    self.assertEqual(self.unpacked(headers, body), content(name))
                    # Unchanged, the same encoding costs an answer without a body.
                    etag = values(headers, "ETag")[0]
                    status, again, body = self.send(
                        request("GET", name, accepted, f"If-None-Match: {etag}"))
                    self.assertEqual((status, body), (304, b""))
                    self.assert_headers_once(again)
                    self.assertEqual(values(again, "Cache-Control"),
                                     values(headers, "Cache-Control"))

    def test_the_folders_index_and_a_head_go_as_the_file_does(self):
        for raw, encoding in [(request("GET", "", BROWSER), "br"),
                              (request("GET", "", "gzip"), "gzip"),
                              (request("HEAD", f"krokvall.{HASH}.wasm", BROWSER), "br"),
                              (request("HEAD", f"krokvall.{HASH}.wasm", "gzip"), "gzip")]:
            with self.subTest(raw.split(b"\r\n")[0], encoding=encoding):
                status, headers, body = self.send(raw)
                self.assertEqual((status, values(headers, "Content-Encoding")),
                                 (200, [encoding]))
                self.assert_headers_once(headers)
                if raw.startswith(b"GET"):
                    self.assertEqual(self.unpacked(headers, body), content("index.html"))

    def test_a_range_is_answered_with_the_whole_file_and_its_headers_once(self):
        name = f"krokvall.{HASH}.wasm"
        for accepted in ("identity", "gzip", BROWSER):
            for ranges in ("bytes=1000000-", "bytes=0-3", "bytes=5-1,0-0", "bytes=-2"):
                with self.subTest(accepted=accepted, ranges=ranges):
                    status, headers, body = self.send(
                        request("GET", name, accepted, f"Range: {ranges}"))
                    self.assertEqual(status, 200)
                    self.assert_headers_once(headers)
                    self.assertEqual(values(headers, "Cache-Control"), [KEPT_FOR_GOOD])
                    self.assertEqual(values(headers, "Content-Range"), [])
                    self.assertEqual(self.unpacked(headers, body), content(name))


class Errors(Site):
    def test_every_error_is_kept_by_no_one_and_carries_each_header_once(self):
        hashed = f"krokvall.{HASH}.wasm"
        for raw, status in [
                (request("GET", "no-such-file", BROWSER), 404),
                (request("GET", f"krokvall.{'f' * 12}.wasm", BROWSER), 404),
                (request("GET", "js/", BROWSER), 404),
                (request("GET", "js", "gzip"), 404),
                (request("POST", "index.html", BROWSER, body=b"a=1"), 405),
                (request("POST", hashed, None, body=b"a=1"), 405),
                (request("GET", hashed, BROWSER, 'If-Match: "another"'), 412),
                (request("GET", hashed, None, "If-Unmodified-Since: Thu, 01 Jan 1970 00:00:01 GMT"),
                 412),
                (request("POST", "index.html", None, "Content-Length: 100000000"), 413),
                (request("GET", "x" * 9000, BROWSER), 414),
                (request("GET", "", BROWSER, "Cookie: " + "c" * 9000), 400),
                (request("GET", "%", BROWSER), 400),
                (b"GET / HTTP/1.1\r\n\r\n", 400),
                (request("GET", "", None, "Transfer-Encoding: gzip"), 501),
                (b"GET / HTTP/2.0\r\nHost: krokvall.test\r\n\r\n", 505)]:
            with self.subTest(raw[:60], status=status):
                got, headers, _ = self.send(raw)
                self.assertEqual(got, status)
                self.assert_headers_once(headers)
                self.assertEqual(values(headers, "Cache-Control"), [ERROR_CACHE])
                self.assertEqual(values(headers, "Content-Encoding"), [])
                self.assertEqual(values(headers, "ETag"), [])


class PrivateNames(Site):
    def test_the_builds_and_the_installs_own_files_and_the_compressed_ones_are_not_served(self):
        for name in ["files.json", ".krokvall-installed", ".install-q1w2e3", "js/.install-r4t5y6",
                     ".hidden-by-the-host", "%2Ekrokvall-installed", "js/../files.json",
                     "files.json?x=1", "/files.json", "files.json/", "index.html.br",
                     "index.html.gz", f"krokvall.{HASH}.wasm.br", f"js/main.{HASH}.js.gz",
                     "service-worker.js.br?x=1", f"js/main.{HASH}.js%2Ebr"]:
            for accepted in ("identity", BROWSER):
                with self.subTest(name, accepted=accepted):
                    status, headers, body = self.send(request("GET", name, accepted))
                    self.assertEqual(status, 404)
                    self.assertEqual(values(headers, "Cache-Control"), [ERROR_CACHE])
                    self.assertNotIn(PRIVATE, body)
                    self.assertNotIn(b"line 1 of", body)

    def test_the_hosts_well_known_folder_is_served_but_not_listed(self):
        status, headers, body = self.send(
            request("GET", ".well-known/acme-challenge/a-token", BROWSER))
        self.assertEqual((status, body), (200, b"the host's own\n"))
        self.assert_headers_once(headers)
        self.assertEqual(values(headers, "Cache-Control"), [ASKED_AGAIN])
        for name in (".well-known/", ".well-known/acme-challenge/", ".well-known",
                     ".well-known/no-such-token"):
            with self.subTest(name):
                status, headers, body = self.send(request("GET", name, BROWSER))
                self.assertEqual((status, values(headers, "Location")), (404, []))
                self.assertNotIn(b"a-token", body)


class Links(unittest.TestCase):
    def test_a_compressed_file_that_is_a_link_is_not_followed(self):
        root = make_root()
        self.addCleanup(shutil.rmtree, root, True)
        outside = tempfile.mkdtemp(prefix="krokvall-outside-")
        self.addCleanup(shutil.rmtree, outside, True)
        secret = os.path.join(outside, "secret")
        with open(secret, "wb") as f:
            f.write(PRIVATE)
        name = f"js/main.{HASH}.js"
        for suffix in (".br", ".gz"):
            os.remove(os.path.join(root, name + suffix))
            os.symlink(secret, os.path.join(root, name + suffix))
        with nginx.serve(root) as address:
            port = int(address.rstrip("/").rsplit(":", 1)[1])
            for accepted in ("br", "gzip", BROWSER):
                with self.subTest(accepted=accepted):
                    status, headers, body = exchange(port, request("GET", name, accepted))
                    self.assertNotIn(PRIVATE, body)
                    self.assertEqual((status, values(headers, "Content-Encoding"), body),
                                     (200, [], content(name)))


if __name__ == "__main__":
    unittest.main(verbosity=2)
