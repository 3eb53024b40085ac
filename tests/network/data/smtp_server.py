"""An SMTP server for the e-mail tests: listens on 127.0.0.1 on a free port, stores each
message it accepts in FOLDER as message_<n>.eml with its envelope in message_<n>.env
(the sender on the first line, one recipient a line after it), and prints the port on its
first line of output once it accepts connections.

With --tls the server offers STARTTLS with the certificate and key and requires it; with
--auth it requires a login with the user and password (after STARTTLS).

usage: smtp_server.py FOLDER [--reject ADDRESS]... [--tls CERT KEY] [--auth USER PASSWORD]
"""
import asyncio
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Store:
    def __init__(self, folder, rejected):
        self.folder = folder
        self.rejected = rejected
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.rejected:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "message_%d" % self.count)
        # Written under another name first: a file with the final name is complete.
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".env", "w") as f:
            f.write("\n".join([envelope.mail_from] + envelope.rcpt_tos) + "\n")
        os.rename(base + ".tmp", base + ".eml")
        return "250 Message accepted for delivery"


def main():
    folder = sys.argv[1]
    args = sys.argv[2:]
    rejected = [args[i + 1] for i, a in enumerate(args) if a == "--reject" and i + 1 < len(args)]
    store = Store(folder, rejected)
    options = {"decode_data": False, "enable_SMTPUTF8": False}
    if "--tls" in args:
        i = args.index("--tls")
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args[i + 1], args[i + 2])
        options.update(tls_context=context, require_starttls=True)
    if "--auth" in args:
        i = args.index("--auth")
        user, password = args[i + 1].encode(), args[i + 2].encode()

        def authenticator(server, session, envelope, mechanism, auth_data):
            ok = auth_data is not None and auth_data.login == user and auth_data.password == password
            return AuthResult(success=ok, handled=False)

        options.update(authenticator=authenticator, auth_require_tls=True)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: SMTP(store, **options), "127.0.0.1", 0))
    loop.add_signal_handler(signal.SIGTERM, loop.stop)
    print(server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
