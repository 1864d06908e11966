#!/usr/bin/env bash
# The virtual-device service's static files against nginx's, in one run:
# VirtualDeviceHost as it ships (its connection caps untouched: at most 256
# connections, 32 from one address) serves a 4 KB and a 512 KB file from its
# working folder, nginx with one worker (sendfile on) serves the same files,
# and the same wrk client (2 threads, 32 keep-alive connections from
# 127.0.0.1: the service's cap for one address) asks each in turn, rounds
# interleaved so that both see the same machine. Then the service's rate on
# the 4 KB file while 1,000 idle connections from 40 addresses fill it,
# against its own rate without them. Temporary files go under TMPDIR.
# Usage: bench/BenchWebServer.sh build/release/bin/VirtualDeviceHost [seconds per round] [rounds]
set -euo pipefail
host_program=$(realpath "$1")
seconds=${2:-5}
rounds=${3:-3}
connections=32
work=$(mktemp -d "${TMPDIR:-/tmp}/BenchWebServer.XXXXXX")
host_pid=
nginx_pid=
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket,sys; s=socket.socket(type=int(sys.argv[1])); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])' "$1"
}

mkdir -p "$work/www" "$work/home"
head -c 4096 /dev/urandom > "$work/www/4k.bin"
head -c 524288 /dev/urandom > "$work/www/512k.bin"

(cd "$work/www" && exec env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    PARLON_SDK_ADDRESS=127.0.0.1 PARLON_SDK_PORT=0 PARLON_SDK_DISCOVERY_PORT="$(free_port 2)" \
    PARLON_VD_ADMIN_PASSWORD=bench "$host_program") > "$work/host.out" &
host_pid=$!
for _ in $(seq 100); do grep -q '^Port ' "$work/host.out" && break; sleep 0.1; done
port=$(sed -n 's/^Port //p' "$work/host.out")

nginx_port=$(free_port 1)
cat > "$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 1000000;
    client_body_temp_path $work;
    proxy_temp_path $work;
    fastcgi_temp_path $work;
    uwsgi_temp_path $work;
    scgi_temp_path $work;
    server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
for _ in $(seq 100); do curl -sf -o /dev/null "http://127.0.0.1:$nginx_port/4k.bin" && break; sleep 0.1; done
for server_port in "$port" "$nginx_port"; do
    for file in 4k.bin 512k.bin; do
        cmp -s <(curl -sf "http://127.0.0.1:$server_port/$file") "$work/www/$file" ||
            { echo "port $server_port does not serve $file whole" >&2; exit 1; }
    done
done

measure() {
    wrk -t 2 -c "$connections" -d "${seconds}s" "$1" | awk '/Requests\/sec/ { print $2 }'
}
sum() { python3 -c 'import sys; print(sum(map(float, sys.argv[1:])))' "$@"; }

echo "VirtualDeviceHost with its own caps (256 connections, 32 from one address) against nginx with"
echo "one worker, both serving static files; wrk with 2 threads and $connections connections from 127.0.0.1,"
echo "$rounds interleaved rounds of $seconds s for each server and file"
for file in 4k.bin 512k.bin; do
    ours=()
    theirs=()
    for _ in $(seq "$rounds"); do
        ours+=("$(measure "http://127.0.0.1:$port/$file")")
        theirs+=("$(measure "http://127.0.0.1:$nginx_port/$file")")
    done
    python3 - "$file" "$(sum "${ours[@]}")" "$(sum "${theirs[@]}")" "$rounds" <<'PYTHON'
import sys
file, ours, theirs, rounds = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
print("%-8s virtual-device service %9.0f requests/s, nginx %9.0f requests/s, ratio %.2f"
      % (file, ours / rounds, theirs / rounds, ours / theirs))
PYTHON
done

alone=$(measure "http://127.0.0.1:$port/4k.bin")
# 1,000 connections that send nothing, from 40 addresses, held for the length
# of the run and then counted: those the server closed no longer count as open.
idle=1000
python3 - "$port" "$idle" "$((seconds + 3))" > "$work/idle.out" <<'PYTHON' &
import resource, select, socket, sys, time
port, count, hold = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
held = []
for i in range(count):
    s = socket.socket()
    s.bind(("127.0.0.%d" % (2 + i % 40), 0))
    s.connect(("127.0.0.1", port))
    held.append(s)
print("connected", flush=True)
time.sleep(hold)
closed = sum(1 for s in held if select.select([s], [], [], 0)[0])
print("open", count - closed, flush=True)
PYTHON
idle_pid=$!
for _ in $(seq 300); do grep -q connected "$work/idle.out" && break; sleep 0.1; done
loaded=$(measure "http://127.0.0.1:$port/4k.bin")
wait "$idle_pid"
echo "4k.bin   with $(sed -n 's/^open //p' "$work/idle.out") of $idle idle connections from 40 addresses open:" \
    "$loaded requests/s, alone $alone requests/s, ratio $(python3 -c "print('%.2f' % ($loaded / $alone))")"
