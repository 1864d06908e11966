#!/usr/bin/env python3
"""An HTTP peer for the audio and download tests.

Prints its port on the first line, then serves:
  /lower      400 A-law bytes under a lower-case "content-length" header
  /zero       "Content-Length: 0"
  /nolength   a body without Content-Length (the connection closes after it)
  /unsized/N  N bytes so, without Content-Length
  /huge       announces 2 GiB, sends 10 bytes and closes
  /short      announces 1000 bytes, sends 500 and closes
  /stall      never answers
  /announce/N announces N bytes, sends one second of them and waits
  /stalled    announces 1000 bytes, sends the first and waits
"""
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def head(self, length_header=None):
        self.send_response(200)
        if length_header:
            self.send_header(*length_header)
        self.end_headers()

    def do_GET(self):
        if self.path == "/lower":
            self.head(("content-length", "400"))
            self.wfile.write(b"\xd5" * 400)
        elif self.path == "/zero":
            self.head(("Content-Length", "0"))
        elif self.path == "/nolength":
            self.close_connection = True
            self.head()
            self.wfile.write(b"\xd5" * 400)
        elif self.path.startswith("/unsized/"):
            self.close_connection = True
            self.head()
            try:
                self.wfile.write(b"\xd5" * int(self.path.split("/")[2]))
            except (BrokenPipeError, ConnectionResetError):
                return
        elif self.path == "/huge":
            self.close_connection = True
            self.head(("Content-Length", str(2 << 30)))
            self.wfile.write(b"\xd5" * 10)
        elif self.path == "/short":
            self.close_connection = True
            self.head(("Content-Length", "1000"))
            self.wfile.write(b"\xd5" * 500)
        elif self.path == "/stall":
            time.sleep(3600)
        elif self.path == "/stalled":
            self.close_connection = True
            self.head(("Content-Length", "1000"))
            try:
                self.wfile.write(b"\xd5")
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                return
            time.sleep(3600)
        elif self.path.startswith("/announce/"):
            self.close_connection = True
            self.head(("Content-Length", self.path.split("/")[2]))
            try:
                self.wfile.write(b"\xd5" * 8000)
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError):
                return
            time.sleep(3600)
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()


class Server(ThreadingHTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
