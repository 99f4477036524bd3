#!/usr/bin/env python3
"""A local HTTPS server for the installer download tests.

    https_server.py CERT KEY SERVED PORT_FILE LOG_FILE [LIFETIME_SECONDS]

Listens on an ephemeral port of 127.0.0.1 with TLS (CERT, KEY) and serves:
    /install.sh  200 with the file SERVED
    /redirect    302 to /install.sh on a second, plain-HTTP port of this same server
    /stall       200 announcing SERVED and a megabyte more, sending SERVED and then nothing, with
                 the connection held open, as a stalled server or a silent middlebox does
    anything     404
Every status carries SERVED as its body, so that a client which followed the plain-HTTP redirect
or ran an error page would run the installer and show it. Each request is appended to LOG_FILE as
"https /path" or "http /path" before it is answered. Once both ports listen, the HTTPS port is
written to PORT_FILE (whole, by a rename). The server exits when its parent ends or after
LIFETIME_SECONDS (60), so that nothing outlives a test that crashed.
"""
import http.server
import os
import ssl
import sys
import threading
import time


def main():
    cert, key, served, port_file, log_file = sys.argv[1:6]
    lifetime = float(sys.argv[6]) if len(sys.argv) > 6 else 60.0
    parent = os.getppid()
    with open(served, "rb") as f:
        body = f.read()
    log_lock = threading.Lock()

    def make_handler(scheme):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                with log_lock, open(log_file, "a") as log:
                    log.write(f"{scheme} {self.path}\n")
                if self.path == "/install.sh":
                    self.answer(200)
                elif self.path == "/redirect":
                    self.answer(302, f"http://127.0.0.1:{plain.server_port}/install.sh")
                elif self.path == "/stall":
                    self.send_response(200)
                    self.send_header("Content-Length", str(len(body) + 1_000_000))
                    self.end_headers()
                    self.wfile.write(body)
                    self.wfile.flush()
                    # Until the client gives up (or the server's lifetime ends).
                    self.connection.settimeout(lifetime)
                    while self.connection.recv(1):
                        pass
                else:
                    self.answer(404)

            def answer(self, status, location=None):
                self.send_response(status)
                if location:
                    self.send_header("Location", location)
                self.send_header("Content-Type", "text/plain")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, format, *args):
                pass

        return Handler

    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler("http"))
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), make_handler("https"))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # The handshake runs in the request's thread, so a client that refuses the certificate
    # holds up nobody.
    secure.socket = context.wrap_socket(secure.socket, server_side=True,
                                        do_handshake_on_connect=False)
    secure.handle_error = lambda request, address: None
    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()

    with open(port_file + ".part", "w") as f:
        f.write(f"{secure.server_port}\n")
    os.replace(port_file + ".part", port_file)

    deadline = time.monotonic() + lifetime
    while os.getppid() == parent and time.monotonic() < deadline:
        time.sleep(0.1)
    os._exit(0)


if __name__ == "__main__":
    main()
