#!/usr/bin/env python3
"""An independent HTTP peer for the HTTP client tests.

Prints its port on the first line, then serves:
  /echo       the request's method, path, header names and body as JSON
  /status/N   status N with the body "status N"
  /short      announces 1000 bytes and sends 500, then closes
  /stall      never answers
  /stalled    announces 1000 bytes, sends the first and nothing more
  /sized/N    announces N bytes and sends them
  /chunked/N  sends N bytes in chunks, without a length
"""
import json
import socketserver
import sys
import time
from http.server import BaseHTTPRequestHandler, HTTPServer


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length) if length else b""
        if self.path == "/echo":
            echo = {
                "method": self.command,
                "headers": sorted(name.lower() for name in self.headers.keys()),
                "body": body.decode("utf-8", "replace"),
                "connection": self.server.connections,
            }
            self.reply(200, json.dumps(echo, sort_keys=True).encode(), [("X-Echo", "yes")])
        elif self.path.startswith("/status/"):
            status = int(self.path.split("/")[2])
            self.reply(status, ("status %d" % status).encode())
        elif self.path == "/short":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x" * 500)
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/stall":
            time.sleep(3600)
        elif self.path == "/stalled":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"x")
            self.wfile.flush()
            time.sleep(3600)
        elif self.path.startswith("/sized/") or self.path.startswith("/chunked/"):
            self.send_sized(int(self.path.split("/")[2]), self.path.startswith("/chunked/"))
        else:
            self.reply(404, b"")

    def send_sized(self, size, chunked):
        self.send_response(200)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        piece = b"x" * 65536
        try:
            while size > 0:
                part = piece[:min(size, len(piece))]
                size -= len(part)
                if chunked:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
                else:
                    self.wfile.write(part)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    do_GET = handle_any
    do_POST = handle_any


class Server(socketserver.ThreadingMixIn, HTTPServer):
    daemon_threads = True
    connections = 0

    def get_request(self):
        self.connections += 1
        return super().get_request()


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
