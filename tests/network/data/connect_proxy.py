"""An HTTP tunnelling proxy for the network tests: accepts CONNECT from clients that give
USER and PASSWORD (basic), writes each target it opens to LOG (one line, before it answers)
and relays the bytes both ways. Listens on 127.0.0.1 on a free port and prints the port on
its first line of output once it accepts connections.

usage: connect_proxy.py LOG USER PASSWORD
"""
import base64
import socket
import sys

from proxy_support import serve, tunnel


def handle(client, log, expected):
    try:
        head = b""
        while b"\r\n\r\n" not in head:
            data = client.recv(4096)
            if not data:
                client.close()
                return
            head += data
        lines = head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
        method, target = lines[0].split(" ")[:2]
        headers = {}
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers[name.strip().lower()] = value.strip()
        if method != "CONNECT":
            client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            client.close()
            return
        if headers.get("proxy-authorization") != "Basic " + expected:
            client.sendall(b"HTTP/1.1 407 Proxy Authentication Required\r\n"
                           b"Proxy-Authenticate: Basic realm=\"test\"\r\nContent-Length: 0\r\n\r\n")
            client.close()
            return
        host, _, port = target.rpartition(":")
        upstream = socket.create_connection((host, int(port)))
        with open(log, "a") as out:
            out.write(target + "\n")
        client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        tunnel(client, upstream)
    except OSError:
        client.close()


def main():
    log, user, password = sys.argv[1:4]
    expected = base64.b64encode((user + ":" + password).encode()).decode()
    serve(handle, log, expected)


if __name__ == "__main__":
    main()
