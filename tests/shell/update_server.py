"""Loopback HTTPS server for the self-update tests.

Usage: update_server.py <folder> <certificate> <key>
Serves the folder over HTTPS on 127.0.0.1 and a free port, which it prints on
its first line. A path containing "/redirect/" answers 302 with a body and a
Location without that part, so that a client that follows redirects would
find the file there. A path containing "/stall/" answers its headers and then
nothing, until the client goes.
"""

import functools
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if "/redirect/" in self.path:
            body = b"redirected body that must never be stored"
            self.send_response(302)
            self.send_header("Location", self.path.replace("/redirect/", "/", 1))
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if "/stall/" in self.path:
            # No length: one beyond the package's size would be refused at once.
            self.send_response(200)
            self.end_headers()
            self.wfile.flush()
            try:
                while self.connection.recv(1):
                    pass
            except OSError:
                pass
            return
        super().do_GET()

    def log_message(self, format, *args):
        pass


def exit_with_parent():
    # A test that crashes cannot stop its server; the server then stops itself.
    parent = os.getppid()
    while os.getppid() == parent:
        time.sleep(1)
    os._exit(0)


def main():
    threading.Thread(target=exit_with_parent, daemon=True).start()
    folder, certificate, key = sys.argv[1:4]
    handler = functools.partial(Handler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


main()
