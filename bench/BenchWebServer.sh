#!/usr/bin/env bash
# Requests per second of a small JSON answer from the virtual-device web
# server over 50 keep-alive connections, against nginx with one worker serving
# a static file of the same size, both on loopback in the same run; then the
# server's requests per second while 1,000 further connections are held open
# idle, against its own run without them.
# Usage: bench/BenchWebServer.sh build/release/bin/WebServerJsonHost [seconds]
set -euo pipefail
host_program=$1
seconds=${2:-10}
work=$(mktemp -d)
host_pid=
nginx_pid=
cleanup() {
    [ -n "$host_pid" ] && kill "$host_pid" 2>/dev/null || true
    [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$host_program" > "$work/host.out" &
host_pid=$!
for _ in $(seq 100); do [ -s "$work/host.out" ] && [ "$(wc -l < "$work/host.out")" -ge 2 ] && break; sleep 0.1; done
port=$(sed -n 's/^Port //p' "$work/host.out")
mkdir -p "$work/www/Device"
sed -n 2p "$work/host.out" | tr -d '\n' > "$work/www/Device/Info"

nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    default_type application/json;
    client_body_temp_path $work;
    proxy_temp_path $work;
    fastcgi_temp_path $work;
    uwsgi_temp_path $work;
    scgi_temp_path $work;
    keepalive_requests 1000000;
    server { listen 127.0.0.1:$nginx_port; root $work/www; }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
sleep 1

measure() {
    wrk -t 2 -c 50 -d "${seconds}s" "$1" | awk '/Requests\/sec/ { print $2 }'
}
ours=$(measure "http://127.0.0.1:$port/Device/Info")
theirs=$(measure "http://127.0.0.1:$nginx_port/Device/Info")
echo "body bytes: $(stat -c %s "$work/www/Device/Info")"
echo "virtual-device web server: $ours requests/s"
echo "nginx, one worker:         $theirs requests/s"
python3 -c "print('ratio: %.2f' % ($ours / $theirs))"

# 1,000 connections that send nothing, held for the length of the run and
# then counted: those the server closed no longer count as open.
idle=1000
python3 - "$port" "$idle" "$((seconds + 3))" > "$work/idle.out" <<'PYTHON' &
import resource, select, socket, sys, time
port, count, hold = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
held = [socket.create_connection(("127.0.0.1", port)) for _ in range(count)]
print("connected", flush=True)
time.sleep(hold)
closed = sum(1 for s in held if select.select([s], [], [], 0)[0])
print("open", count - closed, flush=True)
PYTHON
idle_pid=$!
for _ in $(seq 300); do grep -q connected "$work/idle.out" && break; sleep 0.1; done
loaded=$(measure "http://127.0.0.1:$port/Device/Info")
wait "$idle_pid"
echo "with $(sed -n 's/^open //p' "$work/idle.out") of $idle idle connections open: $loaded requests/s"
python3 -c "print('ratio to the run without them: %.2f' % ($loaded / $ours))"
