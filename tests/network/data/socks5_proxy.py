"""A SOCKS5 firewall for the network tests: accepts clients that log in with USER and
PASSWORD (username/password method), writes each target it opens to LOG (one line, before it
answers) and relays the bytes both ways. Listens on 127.0.0.1 on a free port and prints the
port on its first line of output once it accepts connections.

usage: socks5_proxy.py LOG USER PASSWORD
"""
import socket
import struct
import sys

from proxy_support import serve, tunnel


def read(sock, n):
    data = b""
    while len(data) < n:
        part = sock.recv(n - len(data))
        if not part:
            raise OSError("closed")
        data += part
    return data


def handle(client, log, user, password):
    try:
        version, count = read(client, 2)
        methods = read(client, count)
        if version != 5 or 2 not in methods:
            client.sendall(b"\x05\xff")
            client.close()
            return
        client.sendall(b"\x05\x02")
        read(client, 1)
        given_user = read(client, read(client, 1)[0]).decode("latin-1")
        given_password = read(client, read(client, 1)[0]).decode("latin-1")
        if (given_user, given_password) != (user, password):
            client.sendall(b"\x01\x01")
            client.close()
            return
        client.sendall(b"\x01\x00")
        _, command, _, kind = read(client, 4)
        if kind == 1:
            host = socket.inet_ntoa(read(client, 4))
        elif kind == 3:
            host = read(client, read(client, 1)[0]).decode("latin-1")
        else:
            client.close()
            return
        port = struct.unpack("!H", read(client, 2))[0]
        if command != 1:
            client.sendall(b"\x05\x07\x00\x01" + b"\x00" * 6)
            client.close()
            return
        upstream = socket.create_connection((host, port))
        with open(log, "a") as out:
            out.write("%s:%d\n" % (host, port))
        bound = upstream.getsockname()
        client.sendall(b"\x05\x00\x00\x01" + socket.inet_aton(bound[0]) + struct.pack("!H", bound[1]))
        tunnel(client, upstream)
    except OSError:
        client.close()


def main():
    log, user, password = sys.argv[1:4]
    serve(handle, log, user, password)


if __name__ == "__main__":
    main()
