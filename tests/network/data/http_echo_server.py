#!/usr/bin/python3
"""A small HTTP server for the HTTP client tests, on 127.0.0.1 on a port the kernel picks.

Usage: http_echo_server.py [CERT KEY]   (with a certificate and key it speaks https)
The first line on standard output is the port, written once the server accepts connections.

  POST|PUT /echo       answers what it received, one item a line:
                         method <verb>
                         ctype <content type>
                         body <hex of the body>
                         field <name>=<value>                  (each form part)
                         file <name> <file name> <hex of data> (each file part)
                       a url-encoded body is split into "field" lines too
  GET /headers         answers "hdr <name>: <value>" for each request header
  GET|POST /status/<code>  answers that status with the body "status <code>"
  GET /slow            announces 100000 bytes, sends 1000, then holds the connection
  GET /chunked-drop    a chunked body without a length: 1000 bytes, then the connection drops
  GET /echo?<query>    answers "query <query>"
  GET /redirect?to=<url>  redirects (302) to the url
  GET http://<any>     (used as a proxy) answers "proxied <url>" and "auth <Proxy-Authorization>"
"""
import binascii
import email.parser
import email.policy
import socket
import ssl
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, code, body, ctype="text/plain"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length else b""

    def echo(self, verb):
        body = self.read_body()
        ctype = self.headers.get("Content-Type", "")
        lines = ["method " + verb, "ctype " + ctype, "body " + binascii.hexlify(body).decode()]
        if ctype.startswith("multipart/form-data"):
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + ctype.encode() + b"\r\n\r\n" + body)
            for part in message.iter_parts():
                name = part.get_param("name", header="content-disposition")
                filename = part.get_filename()
                data = part.get_payload(decode=True) or b""
                if filename is None:
                    lines.append("field %s=%s" % (name, data.decode("utf-8", "replace")))
                else:
                    lines.append("file %s %s %s" % (name, filename, binascii.hexlify(data).decode()))
        elif ctype == "application/x-www-form-urlencoded":
            for name, value in urllib.parse.parse_qsl(body.decode(), keep_blank_values=True):
                lines.append("field %s=%s" % (name, value))
        self.reply(200, "\n".join(lines) + "\n")

    def do_POST(self):
        if self.path.startswith("/echo"):
            self.echo("POST")
        elif self.path.startswith("/status/"):
            self.read_body()
            code = int(self.path[len("/status/"):])
            self.reply(code, "status %d" % code)
        else:
            self.read_body()
            self.reply(404, "not here")

    def do_PUT(self):
        if self.path.startswith("/echo"):
            self.echo("PUT")
        else:
            self.read_body()
            self.reply(404, "not here")

    def do_GET(self):
        path = self.path
        if path.startswith("http://"):
            # A request for another server: the client took this one for its proxy.
            self.reply(200, "proxied %s\nauth %s\n" % (path, self.headers.get("Proxy-Authorization", "")))
        elif path == "/headers":
            self.reply(200, "".join("hdr %s: %s\n" % (k, v) for k, v in self.headers.items()))
        elif path.startswith("/status/"):
            code = int(path[len("/status/"):])
            self.reply(code, "status %d" % code)
        elif path == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"s" * 1000)
            self.wfile.flush()
            # Hold the connection until the client leaves (or a minute passes).
            self.connection.settimeout(0.5)
            end = time.monotonic() + 60
            while time.monotonic() < end:
                try:
                    if not self.connection.recv(1):
                        break
                except socket.timeout:
                    continue
                except OSError:
                    break
            self.close_connection = True
        elif path == "/chunked-drop":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"3e8\r\n" + b"c" * 1000 + b"\r\n")
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        elif path.startswith("/redirect?to="):
            self.send_response(302)
            self.send_header("Location", urllib.parse.unquote(path[len("/redirect?to="):]))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif path.startswith("/echo?"):
            self.reply(200, "query " + path[len("/echo?"):] + "\n")
        else:
            self.reply(404, "not here")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) >= 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
