#!/usr/bin/env python3
"""Loopback peers for the online tests, started by the test programs under Wine.

    loopback_server.py MODE --dir DIR [options]

MODE is "http" (a raw HTTP/1.1 server that records each request byte for
byte), "smtp" (aiosmtpd, optionally with AUTH and STARTTLS, recording each
accepted mail), "sink" (Postfix's smtp-sink with fault options) or "slowsmtp"
(a plain SMTP server that waits --delay seconds before each reply and
--data-delay seconds before its reply to the end of DATA, recording each mail).

The server writes its port to DIR/port once it listens, and stops when
DIR/stop appears or after --lifetime seconds, whichever comes first; it then
writes DIR/stopped. Only 127.0.0.1 is used.
"""
import argparse
import hashlib
import os
import socket
import socketserver
import subprocess
import sys
import threading
import time


def write_atomic(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


# --- HTTP ----------------------------------------------------------------------

class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.lock = threading.Lock()

    def record(self, raw):
        with self.lock:
            self.count += 1
            write_atomic(os.path.join(self.folder, "request-%d.bin" % self.count), raw)


def http_response(status, body=b"", headers=()):
    head = "HTTP/1.1 %s\r\nContent-Length: %d\r\nConnection: close\r\n" % (status, len(body))
    for name, value in headers:
        head += "%s: %s\r\n" % (name, value)
    return head.encode("latin-1") + b"\r\n" + body


def route(path, page):
    """The answer for one request path."""
    base = path.split("?", 1)[0]
    if base == "/cookies":
        return http_response("200 OK", b"cookies", [("Set-Cookie", "a=3; path=/"), ("set-cookie", "c=4")])
    if base == "/deleted":
        return http_response("200 OK", b"deleted",
                             [("Set-Cookie", "a=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT")])
    if base == "/redirect":
        return http_response("302 Found", b"moved", [("Location", "/target"), ("Set-Cookie", "r=1")])
    if base == "/target":
        return http_response("200 OK", b"target")
    if base == "/zero":
        return http_response("200 OK", b"abc\x00def")
    if base == "/utf8":
        return http_response("200 OK", "公告\U0001F600€".encode("utf-8"), [("Content-Type", "text/html; charset=utf-8")])
    if base == "/missing":
        return http_response("404 Not Found", b"no such page")
    if base == "/notice":
        return http_response("200 OK", page, [("Content-Type", "text/html; charset=utf-8")])
    if base == "/notice-missing":
        return http_response("404 Not Found", page, [("Content-Type", "text/html; charset=utf-8")])
    if base == "/portal":
        # A login portal's page (hotel or campus network) with the usual footer.
        body = "<html><body><form>登录</form><p>版权所有 © 2026 本站保留一切权利</p></body></html>"
        return http_response("200 OK", body.encode("utf-8"), [("Content-Type", "text/html; charset=utf-8")])
    if base == "/large":
        return http_response("200 OK", page + b" " * (200 * 1024), [("Content-Type", "text/html; charset=utf-8")])
    if base == "/silent":
        return None
    if base == "/slow":
        # The notice page after 8 seconds of silence.
        return Delayed(8, http_response("200 OK", page, [("Content-Type", "text/html; charset=utf-8")]))
    if base == "/trickle":
        # The whole answer, status line included, one byte a second.
        return Trickled(http_response("200 OK", page + b" " * 60))
    return http_response("200 OK", b"ok:" + path.encode("latin-1"))


class Delayed:
    def __init__(self, seconds, answer):
        self.seconds, self.answer = seconds, answer

    def send(self, conn, stop):
        if not stop.wait(self.seconds):
            conn.sendall(self.answer)


class Trickled:
    def __init__(self, answer):
        self.answer = answer

    def send(self, conn, stop):
        for i in range(len(self.answer)):
            if stop.wait(1):
                return
            conn.sendall(self.answer[i:i + 1])


def run_http(args, stop):
    page = b""
    if args.page:
        with open(args.page, "rb") as f:
            page = f.read()
    recorder = Recorder(args.dir)

    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            conn = self.request
            conn.settimeout(10)
            data = b""
            try:
                while b"\r\n\r\n" not in data:
                    chunk = conn.recv(4096)
                    if not chunk:
                        return
                    data += chunk
                    if data[:1] == b"\x16":  # a TLS handshake: recorded, then dropped
                        recorder.record(data)
                        return
                head, _, rest = data.partition(b"\r\n\r\n")
                length = 0
                for line in head.split(b"\r\n")[1:]:
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value.strip() or b"0")
                while len(rest) < length:
                    chunk = conn.recv(4096)
                    if not chunk:
                        break
                    rest += chunk
                recorder.record(head + b"\r\n\r\n" + rest)
                path = head.split(b"\r\n")[0].split(b" ")[1].decode("latin-1")
                answer = route(path, page)
                if answer is None:
                    stop.wait(30)  # never answers; the client must give up first
                    return
                if isinstance(answer, (Delayed, Trickled)):
                    answer.send(conn, stop)
                    return
                if head.startswith(b"HEAD "):
                    answer = answer.split(b"\r\n\r\n")[0] + b"\r\n\r\n"
                conn.sendall(answer)
            except OSError:
                pass

    class Server(socketserver.ThreadingTCPServer):
        daemon_threads = True
        allow_reuse_address = True

    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1], server.shutdown


# --- SMTP (aiosmtpd) -------------------------------------------------------------

def run_smtp(args, stop):
    import ssl
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    folder = args.dir
    state = {"count": 0}

    class Handler:
        async def handle_DATA(self, server, session, envelope):
            state["count"] += 1
            n = state["count"]
            write_atomic(os.path.join(folder, "mail-%d.eml" % n), envelope.original_content or envelope.content)
            info = "MAIL FROM:%s\nRCPT TO:%s\nTLS:%s\nAUTH:%s\n" % (
                envelope.mail_from, ",".join(envelope.rcpt_tos), "yes" if session.ssl else "no",
                "yes" if session.authenticated else "no")
            write_atomic(os.path.join(folder, "envelope-%d.txt" % n), info.encode("utf-8"))
            return "250 OK"

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and auth_data.login == args.user.encode()
              and auth_data.password == args.password.encode())
        with open(os.path.join(folder, "auth.log"), "a") as f:
            f.write("%s %s\n" % (mechanism, "ok" if ok else "refused"))
        return AuthResult(success=ok)

    if args.make_cert:
        # A self-signed certificate for "localhost"; the test trusts its DER
        # form for the time of the test.
        args.cert = os.path.join(folder, "cert.pem")
        args.key = os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", args.key,
                        "-out", args.cert, "-days", "2", "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost",
                        "-addext", "extendedKeyUsage=serverAuth"], check=True, capture_output=True)
        subprocess.run(["openssl", "x509", "-in", args.cert, "-outform", "DER", "-out",
                        os.path.join(folder, "cert.der")], check=True, capture_output=True)
        with open(os.path.join(folder, "cert.der"), "rb") as f:
            write_atomic(os.path.join(folder, "cert.sha256"), hashlib.sha256(f.read()).hexdigest().encode())
    kwargs = {}
    if args.user:
        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=bool(args.cert))
    if args.exclude:
        kwargs["auth_exclude_mechanism"] = [args.exclude]
    if args.cert:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        kwargs.update(tls_context=context, require_starttls=True)
    port = free_port()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, decode_data=False, **kwargs)
    controller.start()
    return port, controller.stop


# --- faults (smtp-sink) ------------------------------------------------------------

def run_sink(args, stop):
    port = free_port()
    command = ["/usr/sbin/smtp-sink"]
    if os.geteuid() == 0:
        command += ["-u", "nobody"]
    command += args.sink.split() + ["127.0.0.1:%d" % port, "16"]
    log = open(os.path.join(args.dir, "sink.log"), "wb")
    process = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
    for _ in range(100):  # until it accepts connections
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            break
        except OSError:
            time.sleep(0.05)

    def shutdown():
        process.terminate()
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
        log.close()

    return port, shutdown


# --- a slow SMTP server ------------------------------------------------------------

def run_slowsmtp(args, stop):
    import asyncio

    folder = args.dir
    data_delay = args.delay if args.data_delay is None else args.data_delay
    state = {"count": 0}
    loop = asyncio.new_event_loop()

    async def reply(writer, line, delay):
        await asyncio.sleep(delay)
        writer.write(line.encode("ascii") + b"\r\n")
        await writer.drain()

    async def handle(reader, writer):
        try:
            await reply(writer, "220 slow.example ESMTP", args.delay)
            while True:
                line = await reader.readline()
                if not line:
                    break
                verb = line.decode("latin-1").strip().split(" ", 1)[0].upper()
                if verb == "DATA":
                    await reply(writer, "354 End data with <CR><LF>.<CR><LF>", args.delay)
                    lines = []
                    while True:
                        data = await reader.readline()
                        if not data:
                            return
                        if data == b".\r\n":
                            break
                        lines.append(data[1:] if data.startswith(b"..") else data)
                    state["count"] += 1
                    write_atomic(os.path.join(folder, "mail-%d.eml" % state["count"]), b"".join(lines))
                    await reply(writer, "250 OK queued", data_delay)
                elif verb == "QUIT":
                    await reply(writer, "221 Bye", 0)
                    break
                elif verb in ("HELO", "EHLO", "MAIL", "RCPT", "RSET", "NOOP"):
                    await reply(writer, "250 OK", args.delay)
                else:
                    await reply(writer, "502 Command not implemented", args.delay)
        except (OSError, asyncio.CancelledError):
            pass
        finally:
            writer.close()

    port = free_port()
    server = loop.run_until_complete(asyncio.start_server(handle, "127.0.0.1", port))
    threading.Thread(target=loop.run_forever, daemon=True).start()

    def shutdown():
        loop.call_soon_threadsafe(server.close)
        loop.call_soon_threadsafe(loop.stop)

    return port, shutdown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["http", "smtp", "sink", "slowsmtp"])
    parser.add_argument("--dir", required=True)
    parser.add_argument("--lifetime", type=float, default=120)
    parser.add_argument("--page")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--exclude", default="")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--make-cert", action="store_true")
    parser.add_argument("--sink", default="")
    parser.add_argument("--delay", type=float, default=0)
    parser.add_argument("--data-delay", type=float)
    args = parser.parse_args()
    sys.stdout = sys.stderr = open(os.path.join(args.dir, "server.log"), "a")

    stop = threading.Event()
    runner = {"http": run_http, "smtp": run_smtp, "sink": run_sink, "slowsmtp": run_slowsmtp}[args.mode]
    port, shutdown = runner(args, stop)
    write_atomic(os.path.join(args.dir, "port"), str(port).encode())
    deadline = time.monotonic() + args.lifetime
    stop_file = os.path.join(args.dir, "stop")
    while not os.path.exists(stop_file) and time.monotonic() < deadline:
        time.sleep(0.05)
    stop.set()
    shutdown()
    write_atomic(os.path.join(args.dir, "stopped"), b"")


if __name__ == "__main__":
    main()
