"""An FTP server for the network tests: serves ROOT on 127.0.0.1 on a free port to one
user and prints the port on its first line of output once it accepts connections.

usage: ftp_server.py ROOT USER PASSWORD [BANNER] [--drop-on-retr]
"""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    rest = sys.argv[4:]
    drop = "--drop-on-retr" in rest
    banners = [a for a in rest if not a.startswith("--")]

    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")

    class Handler(FTPHandler):
        def ftp_RETR(self, file):
            if drop:
                # The connection breaks down in the middle of the session.
                self.close()
                return
            return FTPHandler.ftp_RETR(self, file)

    Handler.authorizer = authorizer
    if banners:
        Handler.banner = banners[0]
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
