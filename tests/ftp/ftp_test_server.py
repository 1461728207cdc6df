"""An FTP server for the tests, on 127.0.0.1: pyftpdlib with a user, anonymous reads,
optional TLS, and the server habits the tests need. Prints the port it listens on."""

import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_DTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class ReadableTlsDataHandler(TLS_DTPHandler):
    """pyftpdlib 1.5.7 waits for neither side of a passive data channel while its TLS
    handshake runs, so curl's ClientHello sits unread; reading during the handshake ends that."""

    def readable(self):
        return self._ssl_accepting or super().readable()


def habits(base, args):
    class Handler(base):
        def ftp_RNTO(self, path):
            # Some servers refuse to rename over an existing file.
            if args.refuse_rename_over and os.path.exists(self.fs.ftp2fs(path)):
                self.respond("550 Can't rename over an existing file.")
                return
            return super().ftp_RNTO(path)

    if args.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k != "MLSD"}
    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="alice")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    parser.add_argument("--refuse-rename-over", action="store_true")
    parser.add_argument("--no-mlsd", action="store_true")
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
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    handler.passive_ports = None
    handler.permit_privileged_ports = False

    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    sys.stdout.close()
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
