"""What the test proxies (connect_proxy.py, socks5_proxy.py) share: relaying the bytes of a
tunnel both ways, and the listening loop on 127.0.0.1 that prints the port once it accepts
connections."""
import socket
import threading


def relay(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    finally:
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def tunnel(client, upstream):
    """Relays between the client and the upstream connection until both ends are done."""
    threading.Thread(target=relay, args=(upstream, client), daemon=True).start()
    relay(client, upstream)


def serve(handle, *args):
    """Listens on a free port of 127.0.0.1, prints it, and runs handle(client, *args) in a
    thread of its own for each client."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)
    while True:
        client, _ = server.accept()
        threading.Thread(target=handle, args=(client,) + args, daemon=True).start()
