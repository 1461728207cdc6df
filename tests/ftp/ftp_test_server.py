"""An FTP server for the tests, on 127.0.0.1: pyftpdlib with a user, anonymous reads,
optional TLS, and the server habits the tests need. Prints the port it listens on."""

import argparse
import itertools
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import (BufferedIteratorProducer, DTPHandler, FTPHandler,
                                TLS_DTPHandler, TLS_FTPHandler)
from pyftpdlib.servers import FTPServer, ThreadedFTPServer


class ReadableTlsDataHandler(TLS_DTPHandler):
    """pyftpdlib 1.5.7 waits for neither side of a passive data channel while its TLS
    handshake runs, so curl's ClientHello sits unread; reading during the handshake ends that."""

    def readable(self):
        return self._ssl_accepting or super().readable()

    def handle_read_event(self):
        super().handle_read_event()
        # OpenSSL may hold records it read ahead, which the socket no longer signals.
        while (self._ssl_established and not self._closed and self.receive
               and self.socket.pending() > 0):
            DTPHandler.handle_read(self)


def cutting(base, after):
    class Handler(base):
        """Drops the connection, both channels, once an upload passed `after` bytes."""

        def handle_read(self):
            super().handle_read()
            if self.tot_bytes_received > after and not self.cmd_channel._closed:
                self.cmd_channel.close()

        handle_read_event = handle_read

    return Handler


def truncating(base, keep):
    """Keeps only the first `keep` bytes of an upload and reports it complete all the same."""

    class Handler(base):
        def write_kept(self, chunk):
            room = max(0, keep - self.kept)
            self.kept += len(chunk)
            return chunk[:room]

        def enable_receiving(self, type, cmd):
            self.kept = 0
            super().enable_receiving(type, cmd)
            wrapper = self._data_wrapper
            self._data_wrapper = (lambda chunk: self.write_kept(wrapper(chunk))) if wrapper \
                else self.write_kept

    return Handler


class Cut(object):
    """A file read that ends after `keep` bytes, whatever the file's size."""

    def __init__(self, file, keep):
        self.file = file
        self.left = keep

    def read(self, size=-1):
        data = self.file.read(self.left if size < 0 else min(size, self.left))
        self.left -= len(data)
        return data

    def __getattr__(self, name):
        return getattr(self.file, name)


def endless(line, delay):
    """Listing lines without end; one byte at a time, a pause before each, with a delay."""
    lines = (line % number for number in itertools.count())
    if not delay:
        return (text.encode() for text in lines)

    def trickle():
        for text in lines:
            for byte in text.encode():
                time.sleep(delay)
                yield bytes([byte])

    return trickle()


def files(args):
    class Files(AbstractedFS):
        def open(self, filename, mode):
            opened = super().open(filename, mode)
            if args.truncate_downloads_at and "r" in mode:
                return Cut(opened, args.truncate_downloads_at)
            return opened

        def listdir(self, path):
            names = super().listdir(path)
            # Some servers leave names that start with a dot out of every listing.
            if args.hide_dot_files:
                return [name for name in names if not name.startswith(".")]
            return names

        def format_list(self, basedir, listing, ignore_err=True):
            if args.endless_listings:
                return endless("-rw-r--r--   1 ftp ftp 0 Jan 01 00:00 endless%09d.bsp\r\n",
                               args.listing_delay)
            return super().format_list(basedir, listing, ignore_err)

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            if args.endless_listings:
                return endless("type=file;size=0; endless%09d.bsp\r\n", args.listing_delay)
            return super().format_mlsx(basedir, listing, perms, facts, ignore_err)

    return Files


def habits(base, args):
    class Handler(base):
        abstracted_fs = files(args)
        # Transfers go through the file objects above.
        use_sendfile = False

        def ftp_RNTO(self, path):
            # Some servers refuse to rename over an existing file. The path is the file system's
            # already.
            if args.refuse_rename_over and os.path.lexists(path):
                self.respond("550 Can't rename over an existing file.")
                return
            if not args.rename_reply_delay:
                return super().ftp_RNTO(path)
            # The rename is made at once, its reply only after the delay.
            replies = []
            self.respond = lambda reply, *more, **named: replies.append(reply)
            try:
                result = super().ftp_RNTO(path)
            finally:
                del self.respond

            def reply():
                if not self._closed:
                    for each in replies:
                        self.respond(each)

            self.ioloop.call_later(args.rename_reply_delay, reply)
            return result

    if args.names_only:
        # A server that lists names alone (NLST): MLSD and LIST answered as unknown commands.
        Handler.proto_cmds = {command: facts for command, facts in base.proto_cmds.items()
                              if command not in ("MLSD", "MLST", "LIST")}
    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="alice")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    parser.add_argument("--refuse-rename-over", action="store_true")
    parser.add_argument("--cut-uploads-after", type=int)
    parser.add_argument("--truncate-uploads-at", type=int)
    parser.add_argument("--truncate-downloads-at", type=int)
    parser.add_argument("--names-only", action="store_true")
    parser.add_argument("--endless-listings", action="store_true")
    parser.add_argument("--hide-dot-files", action="store_true")
    parser.add_argument("--rename-reply-delay", type=float, default=0)
    parser.add_argument("--listing-delay", type=float, default=0)
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    authorizer.add_anonymous(args.root)
    if args.certificate:
        handler = habits(TLS_FTPHandler, args)
        handler.certfile = args.certificate
        handler.keyfile = args.key
        handler.dtp_handler = ReadableTlsDataHandler
    else:
        handler = habits(FTPHandler, args)
    if args.cut_uploads_after is not None:
        handler.dtp_handler = cutting(handler.dtp_handler, args.cut_uploads_after)
    if args.truncate_uploads_at is not None:
        handler.dtp_handler = truncating(handler.dtp_handler, args.truncate_uploads_at)
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    # Refused logins answered at once, within the clients' stall limits.
    handler.auth_failed_timeout = 0.1
    handler.passive_ports = None
    handler.permit_privileged_ports = False

    if args.listing_delay:
        # Each byte sent as it comes, not gathered into larger pieces first.
        BufferedIteratorProducer.loops = 1
    # A listing that trickles holds its connection's thread, and only that.
    server = (ThreadedFTPServer if args.listing_delay else FTPServer)(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    sys.stdout.close()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
