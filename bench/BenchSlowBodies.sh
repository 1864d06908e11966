#!/usr/bin/env bash
# The slow-body attacks of tests/VirtualDevice/slow_body_attack.py against
# VirtualDeviceHost as it ships, both at once for the seconds given: 64 Logins
# from two addresses whose 64 KiB bodies come a byte a second, and 256
# requests from eight addresses announcing 4,000,000-byte bodies that no
# operation takes. Every few seconds a round of five new clients, each from a
# new loopback address (127.1.R.C), logs in and asks for the device's
# information on one connection; each client's time from connecting to the
# second answer is printed, then the slowest, and the run fails when a client
# is refused or takes a second or more. Temporary files go under TMPDIR.
# Usage: bench/BenchSlowBodies.sh build/release/bin/VirtualDeviceHost [seconds] [seconds between rounds]
set -euo pipefail
host_program=$(realpath "$1")
seconds=${2:-120}
pause=${3:-10}
attacker=$(dirname "$(realpath "$0")")/../tests/VirtualDevice/slow_body_attack.py
work=$(mktemp -d "${TMPDIR:-/tmp}/BenchSlowBodies.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

discovery_port=$(python3 -c 'import socket; s=socket.socket(type=socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$work" && exec env HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
    PARLON_SDK_ADDRESS=127.0.0.1 PARLON_SDK_PORT=0 PARLON_SDK_DISCOVERY_PORT="$discovery_port" \
    PARLON_VD_ADMIN_PASSWORD=bench "$host_program") > "$work/host.out" &
pids+=($!)
for _ in $(seq 100); do grep -q '^Port ' "$work/host.out" && break; sleep 0.1; done
port=$(sed -n 's/^Port //p' "$work/host.out")
curl -sf --noproxy '*' -H 'Content-Type: application/json' --data-binary '{"Name":"Attacked"}' \
    "http://127.0.0.1:$port/VirtualDevice/Create"

attackers=()
for kind in login discard; do
    python3 "$attacker" "$port" "$kind" "$seconds" > "$work/$kind.out" &
    attackers+=($!)
done
pids+=("${attackers[@]}")
for kind in login discard; do
    for _ in $(seq 300); do grep -q attacking "$work/$kind.out" && break; sleep 0.1; done
done
echo "both attacks under way for $seconds s; a round of five new clients every $pause s"

status=0
python3 - "$port" "$seconds" "$pause" <<'PYTHON' || status=$?
import hashlib, http.client, json, sys, time
port, seconds, pause = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
login = json.dumps({"UserName": "admin", "Password": hashlib.md5(b"bench").hexdigest().upper()})
stop = time.monotonic() + seconds - pause / 2
times, failures, round_ = [], 0, 0
while time.monotonic() < stop:
    round_ += 1
    for client in range(1, 6):
        source = "127.1.%d.%d" % (round_, client)
        start = time.monotonic()
        statuses = []
        try:
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10, source_address=(source, 0))
            connection.request("POST", "/Device/Login", login, {"Content-Type": "application/json"})
            answer = connection.getresponse()
            statuses.append(answer.status)
            token = json.loads(answer.read() or b"{}").get("Token", "")
            connection.request("GET", "/Device/GetDeviceInfo?Token=" + token)
            answer = connection.getresponse()
            statuses.append(answer.status)
            answer.read()
            connection.close()
        except (OSError, http.client.HTTPException, ValueError) as error:
            statuses.append(type(error).__name__)
        elapsed = time.monotonic() - start
        times.append(elapsed)
        ok = statuses == [200, 200] and elapsed < 1
        failures += not ok
        print("round %2d client %s: %s after %.1f ms%s" % (round_, source, statuses, elapsed * 1000,
                                                         "" if ok else "  FAILED"), flush=True)
    time.sleep(max(0, min(pause, stop - time.monotonic())))
print("%d clients, slowest %.1f ms, %d failed" % (len(times), max(times) * 1000, failures))
sys.exit(1 if failures else 0)
PYTHON
wait "${attackers[@]}"
for kind in login discard; do echo "$kind attack: $(tail -1 "$work/$kind.out")"; done
exit "$status"
