# An independent WebSocket client: connects to the URL given, sends one
# message, closes with a close handshake and reports each step on stdout.
# Given seconds, it holds the connection that long first, answering the
# server's pings as its library does, and says "held" when the server kept
# it open, or "closed by the server".
import asyncio
import sys

import websockets


async def main(url, hold):
    async with websockets.connect(url, open_timeout=20, close_timeout=20, ping_interval=None) as socket:
        print("open", flush=True)
        await socket.send("hello")
        if hold:
            try:
                await asyncio.wait_for(socket.wait_closed(), hold)
                print("closed by the server", flush=True)
            except asyncio.TimeoutError:
                print("held", flush=True)
    print("closed", flush=True)


asyncio.run(main(sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 0))
