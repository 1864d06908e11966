# A hostile client of the virtual-device service's web server: connections
# from several loopback addresses that each announce a request body and then
# send it one byte a second. A connection the server ends is opened again at
# once, as an attacker would.
#   login:   32 connections from each of 2 addresses (127.0.2.x), each a Login
#            with a 64 KiB body, which the server reads.
#   discard: 32 connections from each of 8 addresses (127.0.3.x), each a
#            GET /VirtualDevice/List announcing 4,000,000 bytes, which no
#            operation takes.
# Prints "attacking" once every connection has been opened and has sent its
# header, runs for the seconds given, then prints what the server did.
# Usage: slow_body_attack.py PORT login|discard SECONDS
import collections
import select
import socket
import sys
import time

KINDS = {
    "login": ("127.0.2.", 2, b"POST /Device/Login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              b"Content-Type: application/json\r\nContent-Length: 65536\r\n\r\n"),
    "discard": ("127.0.3.", 8, b"GET /VirtualDevice/List HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                b"Content-Length: 4000000\r\n\r\n"),
}
PER_ADDRESS = 32
TICK = 0.1


def main(port, kind, seconds):
    prefix, addresses, head = KINDS[kind]
    count = PER_ADDRESS * addresses
    sockets = [None] * count
    next_byte = [0.0] * count
    statuses = collections.Counter()
    opened = 0
    ended = 0

    def connect(i):
        nonlocal opened
        s = socket.socket()
        try:
            s.bind((prefix + str(1 + i % addresses), 0))
            s.settimeout(2)
            s.connect(("127.0.0.1", port))
            s.sendall(head)
            s.setblocking(False)
        except OSError:
            s.close()
            return None
        opened += 1
        next_byte[i] = time.monotonic() + 1
        return s

    def end(i):
        nonlocal ended
        sockets[i].close()
        sockets[i] = None
        ended += 1

    sockets = [connect(i) for i in range(count)]
    print("attacking", flush=True)
    stop = time.monotonic() + seconds
    while time.monotonic() < stop:
        now = time.monotonic()
        for i in range(count):
            if sockets[i] is None:
                sockets[i] = connect(i)
            elif now >= next_byte[i]:
                next_byte[i] = now + 1
                try:
                    sockets[i].send(b"x")
                except OSError:
                    end(i)
        open_sockets = [s for s in sockets if s is not None]
        readable, _, _ = select.select(open_sockets, [], [], TICK) if open_sockets else ([], [], [])
        for s in readable:
            i = sockets.index(s)
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if data.startswith(b"HTTP/1.1 "):
                statuses[data[9:12].decode()] += 1
            if not data:
                end(i)
    print("opened", opened, "ended by the server", ended, "answers",
          " ".join("%s:%d" % item for item in sorted(statuses.items())), flush=True)


main(int(sys.argv[1]), sys.argv[2], float(sys.argv[3]))
