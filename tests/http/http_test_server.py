"""A web server for the tests, on 127.0.0.1: Python's http.server serving a folder over HTTP/1.1
with kept-open connections, one-range GETs, optional TLS, and the habits of download mirrors
under path prefixes. Prints the port it listens on. Logs each request to --log before its answer,
as "number<TAB>method<TAB>path<TAB>user agent<TAB>client's port", and once answered as
"number<TAB>body bytes sent"."""

import argparse
import itertools
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

PAGE = b"<!DOCTYPE html><html><body><h1>Welcome</h1><p>Nothing here.</p></body></html>\n"


def prefixed(pairs, path):
    """The value of the first (prefix, value) whose prefix starts the path, with the rest."""
    for prefix, value in pairs:
        if path.startswith(prefix):
            return value, path[len(prefix):]
    return None, None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    # HEAD answered 405; GET with a Range answered 206.
    parser.add_argument("--refuse-head", action="append", default=[])
    # HEAD answered 405; GET answered with the whole file, Range or not.
    parser.add_argument("--whole-files", action="append", default=[])
    # A missing file answered 200 with an HTML page.
    parser.add_argument("--html-pages", action="append", default=[])
    # PREFIX=TARGET: 302 to TARGET and the rest of the path.
    parser.add_argument("--redirect", action="append", default=[])
    # PREFIX=SECONDS before any answer.
    parser.add_argument("--slow", action="append", default=[])
    args = parser.parse_args()

    redirects = [tuple(item.split("=", 1)) for item in args.redirect]
    slow = [(prefix, float(seconds)) for prefix, seconds in
            (item.split("=", 1) for item in args.slow)]
    log_lock = threading.Lock()
    numbers = itertools.count()
    log = open(args.log, "a", buffering=1)

    class Handler(SimpleHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def __init__(self, *handler_args, **kwargs):
            super().__init__(*handler_args, directory=args.root, **kwargs)

        def log_message(self, format, *log_args):
            pass

        def do_HEAD(self):
            self.answer(head=True)

        def do_GET(self):
            self.answer(head=False)

        def log_line(self, *fields):
            with log_lock:
                log.write("\t".join(str(field) for field in fields) + "\n")

        def answer(self, head):
            self.sent = 0
            number = next(numbers)
            self.log_line(number, self.command, self.path, self.headers.get("User-Agent", ""),
                          self.client_address[1])
            path = urllib.parse.urlsplit(self.path).path
            try:
                seconds, _ = prefixed(slow, path)
                if seconds:
                    time.sleep(seconds)
                self.answer_path(path, head)
            finally:
                self.log_line(number, self.sent)

        def answer_path(self, path, head):
            target, rest = prefixed(redirects, path)
            if target is not None:
                self.send_bare(302, [("Location", target + rest)])
                return
            refused = any(path.startswith(p) for p in args.refuse_head)
            whole = any(path.startswith(p) for p in args.whole_files)
            if head and (refused or whole):
                self.send_bare(405, [("Allow", "GET")])
                return
            local = self.translate_path(self.path)
            if not os.path.exists(local) and any(path.startswith(p) for p in args.html_pages):
                self.send_bare(200, [("Content-Type", "text/html")], PAGE, head)
                return
            wanted = self.headers.get("Range", "")
            if not head and not whole and wanted.startswith("bytes=") and os.path.isfile(local):
                self.send_range(local, wanted[len("bytes="):])
                return
            body = self.send_head()
            if body:
                try:
                    if not head:
                        self.send_body(body)
                finally:
                    body.close()

        def send_bare(self, status, headers, body=b"", head=False):
            self.send_response(status)
            for name, value in headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if not head:
                self.wfile.write(body)
                self.sent += len(body)

        def send_range(self, local, wanted):
            total = os.path.getsize(local)
            first, _, last = wanted.partition("-")
            first = int(first)
            last = min(int(last) if last else total - 1, total - 1)
            if first >= total:
                self.send_bare(416, [("Content-Range", "bytes */%d" % total)])
                return
            with open(local, "rb") as file:
                file.seek(first)
                data = file.read(last - first + 1)
            self.send_bare(206, [("Content-Type", self.guess_type(local)),
                                 ("Content-Range", "bytes %d-%d/%d" % (first, last, total))], data)

        def send_body(self, body):
            try:
                while chunk := body.read(64 * 1024):
                    self.wfile.write(chunk)
                    self.sent += len(chunk)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.certificate:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.certificate, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    sys.stdout.close()
    server.serve_forever()


if __name__ == "__main__":
    main()
