"""Reads a stored e-mail message with Python's email package and prints what the tests
compare, one "key: value" a line: the decoded address headers and subject, the content
types, the text body and, per attachment, its decoded file name and content type; the
decoded bytes of attachment <n> are written to FILE.part<n>.

usage: check_mail.py FILE
"""
import sys
from email import policy
from email.parser import BytesParser


def main():
    path = sys.argv[1]
    with open(path, "rb") as f:
        msg = BytesParser(policy=policy.default).parse(f)
    out = []
    for key in ("To", "From"):
        header = msg[key]
        address = header.addresses[0] if header is not None and header.addresses else None
        out.append("%s-name: %s" % (key, address.display_name if address else ""))
        out.append("%s-address: %s" % (key, address.addr_spec if address else ""))
    out.append("Subject: %s" % (msg["Subject"] or ""))
    out.append("Content-Type: %s" % msg.get_content_type())
    out.append("Multipart: %s" % ("yes" if msg.is_multipart() else "no"))
    body = msg.get_body(preferencelist=("plain", "html"))
    out.append("Body: %s" % (body.get_content().replace("\r\n", "\\n").replace("\n", "\\n") if body else ""))
    n = 0
    for part in msg.iter_attachments():
        n += 1
        out.append("Attachment-%d-name: %s" % (n, part.get_filename()))
        out.append("Attachment-%d-type: %s" % (n, part.get_content_type()))
        with open("%s.part%d" % (path, n), "wb") as f:
            f.write(part.get_payload(decode=True))
    out.append("Attachments: %d" % n)
    out.append("Defects: %d" % (len(msg.defects) + sum(len(p.defects) for p in msg.walk())))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
