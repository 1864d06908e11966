# An independent WebSocket client: connects to the URL given, sends one
# message, closes with a close handshake and reports each step on stdout.
import asyncio
import sys

import websockets


async def main(url):
    async with websockets.connect(url, open_timeout=20, close_timeout=20) as socket:
        print("open", flush=True)
        await socket.send("hello")
    print("closed", flush=True)


asyncio.run(main(sys.argv[1]))
