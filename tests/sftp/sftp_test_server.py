"""An SFTP server for the tests, on 127.0.0.1: paramiko serving this machine's files to any user
holding the key it is given, with the server habits the tests need. Prints the port it listens
on."""

import argparse
import os
import socket
import stat
import sys
import threading
import time

import paramiko
from paramiko import SFTPAttributes, SFTPHandle, SFTPServer, SFTPServerInterface
from paramiko.sftp import SFTP_OK


class Login(paramiko.ServerInterface):
    def __init__(self, accepted):
        self.accepted = accepted

    def get_allowed_auths(self, username):
        return "publickey"

    def check_auth_publickey(self, username, key):
        if key.get_base64() == self.accepted:
            return paramiko.AUTH_SUCCESSFUL
        return paramiko.AUTH_FAILED

    def check_channel_request(self, kind, chanid):
        if kind == "session":
            return paramiko.OPEN_SUCCEEDED
        return paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED


def failure(error):
    return SFTPServer.convert_errno(error.errno)


def files(args):
    def attributes(st, name=None):
        made = SFTPAttributes.from_stat(st, name)
        # Some servers report a size the file does not have (a file changed since, a bad cache).
        if args.size_offset and stat.S_ISREG(st.st_mode):
            made.st_size = max(0, made.st_size + args.size_offset)
        return made

    class File(SFTPHandle):
        def read(self, offset, length):
            # Some servers answer with less than asked for, which the protocol allows.
            if args.read_cap:
                length = min(length, args.read_cap)
            return super().read(offset, length)

        def stat(self):
            try:
                return attributes(os.fstat(self.readfile.fileno()))
            except OSError as error:
                return failure(error)

        def chattr(self, attr):
            return SFTP_OK

    class Files(SFTPServerInterface):
        """The machine's own paths, as the tests name them."""

        def open(self, path, flags, attr):
            try:
                fd = os.open(path, flags | getattr(os, "O_BINARY", 0), 0o644)
            except OSError as error:
                return failure(error)
            mode = "rb"
            if flags & os.O_WRONLY:
                mode = "wb"
            elif flags & os.O_RDWR:
                mode = "r+b"
            handle = File(flags)
            handle.readfile = handle.writefile = os.fdopen(fd, mode)
            return handle

        def list_folder(self, path):
            try:
                return [attributes(os.lstat(os.path.join(path, name)), name)
                        for name in os.listdir(path)]
            except OSError as error:
                return failure(error)

        def stat(self, path):
            try:
                return attributes(os.stat(path))
            except OSError as error:
                return failure(error)

        def lstat(self, path):
            try:
                return attributes(os.lstat(path))
            except OSError as error:
                return failure(error)

        def remove(self, path):
            return self.done(os.remove, path)

        def rename(self, oldpath, newpath):
            if os.path.lexists(newpath):
                return failure(FileExistsError(17, "exists"))
            return self.done(os.rename, oldpath, newpath)

        def chattr(self, path, attr):
            return SFTP_OK

        def canonicalize(self, path):
            return os.path.realpath(path)

        @staticmethod
        def done(action, *paths):
            try:
                action(*paths)
            except OSError as error:
                return failure(error)
            return SFTP_OK

    return Files


class EndlessFolder(SFTPHandle):
    """A folder that never ends, an answer each `delay` seconds."""

    def __init__(self, delay):
        super().__init__()
        self.delay = delay
        self.made = 0

    def _get_next_files(self):
        time.sleep(self.delay)
        batch = []
        for _ in range(1 if self.delay else 100):
            self.made += 1
            attributes = SFTPAttributes()
            attributes.filename = "endless%09d.bsp" % self.made
            attributes.st_mode = 0o100644
            attributes.st_size = 0
            batch.append(attributes)
        return batch


def channel(args):
    class Channel(SFTPServer):
        def _open_folder(self, request_number, path):
            if not args.endless_listings:
                return super()._open_folder(request_number, path)
            self._send_handle_response(request_number, EndlessFolder(args.listing_delay), True)

    return Channel


def serve(connection, args, host_key, accepted):
    transport = paramiko.Transport(connection)
    transport.add_server_key(host_key)
    transport.set_subsystem_handler("sftp", channel(args), files(args))
    try:
        transport.start_server(server=Login(accepted))
    except (paramiko.SSHException, EOFError):
        return
    while transport.is_active():
        time.sleep(0.2)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host-key", required=True)
    parser.add_argument("--client-key", required=True, help="the public key to let in")
    parser.add_argument("--read-cap", type=int, default=0)
    parser.add_argument("--size-offset", type=int, default=0)
    parser.add_argument("--endless-listings", action="store_true")
    parser.add_argument("--listing-delay", type=float, default=0)
    args = parser.parse_args()

    host_key = paramiko.Ed25519Key.from_private_key_file(args.host_key)
    with open(args.client_key) as public:
        accepted = public.read().split()[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print(listener.getsockname()[1], flush=True)
    sys.stdout.close()
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, args, host_key, accepted),
                         daemon=True).start()


if __name__ == "__main__":
    main()
