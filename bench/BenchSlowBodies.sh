#!/usr/bin/env bash
# The attacks of tests/VirtualDevice/slow_body_attack.py against
# VirtualDeviceHost as it ships, one after another, each from every number of
# addresses given and for the seconds given, against a host of its own: Logins
# whose bodies come a byte a second (login), requests announcing bodies that
# no operation takes (discard), Login bodies announced and never sent, the
# connections opened again inside their grace (grace), Login bodies sent just
# over the pace a body must keep (edge), readers of an 8 MB file that read
# none of it (readers), 256 silent status WebSockets of one login
# (websockets), the same WebSockets answering pings until their peer vanishes,
# the attacking process stopped (vanished) or, as root, its packets dropped in
# a network namespace of its own (netns), and readers at 4 KB a second with
# 200 new connections a second from a pool of addresses (churn:POOL). For the
# vanished peers the run also waits, up to the idle limit and 10 s more, until
# the host holds none of their connections, and fails when one is left. Once a
# second during each attack a new client,
# each from a new loopback address (127.R.N.C), logs in and asks for the
# device's information on one connection; each client's time from connecting
# to the second answer is printed, then per attack the clients served and the
# slowest, and the run fails when a client is refused or takes a second or
# more. Temporary files go under TMPDIR.
# Usage: bench/BenchSlowBodies.sh build/release/bin/VirtualDeviceHost [seconds per attack]
#            [address counts, comma-separated: 8,16]
#            [attacks: login,discard,grace,edge,readers,websockets,vanished,netns,churn:260,churn:512]
set -euo pipefail
host_program=$(realpath "$1")
seconds=${2:-60}
IFS=, read -r -a address_counts <<< "${3:-8,16}"
IFS=, read -r -a attacks <<< "${4:-login,discard,grace,edge,readers,websockets,vanished,netns,churn:260,churn:512}"
# The host's own idle limit, as it ships.
idle_seconds=60
attacker=$(dirname "$(realpath "$0")")/../tests/VirtualDevice/slow_body_attack.py
work=$(mktemp -d "${TMPDIR:-/tmp}/BenchSlowBodies.XXXXXX")
pids=()
namespace=
cleanup() {
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    [ -z "$namespace" ] || ip netns del "$namespace" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
head -c $((8 << 20)) /dev/urandom > "$work/large.bin"

# Starts a host in $work, listening on $1, and sets port; its pid joins pids.
start_host() {
    local address=$1
    local discovery_port
    discovery_port=$(python3 -c 'import socket; s=socket.socket(type=socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    rm -rf "$work/data" "$work/config"
    (cd "$work" && exec env HOME="$work" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        PARLON_SDK_ADDRESS="$address" PARLON_SDK_PORT=0 PARLON_SDK_DISCOVERY_PORT="$discovery_port" \
        PARLON_VD_ADMIN_PASSWORD=bench "$host_program") > "$work/host.out" &
    host_pid=$!
    pids+=("$host_pid")
    for _ in $(seq 100); do grep -q '^Port ' "$work/host.out" && break; sleep 0.1; done
    port=$(sed -n 's/^Port //p' "$work/host.out")
    curl -sf --noproxy '*' --interface 127.0.0.1 -H "Host: 127.0.0.1:$port" -H 'Content-Type: application/json' \
        --data-binary '{"Name":"Attacked"}' "http://$address:$port/VirtualDevice/Create"
}

# A network namespace with one end of a veth pair, holding the attacker's
# $1 addresses 198.18.R.1 and on, the other end 198.18.R.254 here, R the
# run's number: a namespace the kernel is still tearing down never shares a route
# with the next. The attacker's packets go through the pair, and stop when
# its end goes down.
make_namespace() {
    local count=$1 n
    namespace=BenchSlowBodies$$-$run
    ip netns add "$namespace"
    ip link add b$$r${run}h type veth peer name b$$r${run}n
    ip link set b$$r${run}n netns "$namespace"
    ip addr add 198.18.$run.254/24 dev b$$r${run}h
    ip link set b$$r${run}h up
    for n in $(seq "$count"); do
        ip -n "$namespace" addr add 198.18.$run.$n/24 dev b$$r${run}n
    done
    ip -n "$namespace" link set b$$r${run}n up
}

# The host's connections from the attacker's addresses ($1: their start).
held_from() {
    ss -Htn state established "( src $server:$port )" | awk -v start="$1" 'index($4, start) == 1' | wc -l
}

status=0
run=0
summary=()
for attack in "${attacks[@]}"; do
    kind=${attack%%:*}
    pool=${attack#*:}
    [ "$pool" != "$attack" ] || pool=260
    for addresses in "${address_counts[@]}"; do
        run=$((run + 1))
        server=127.0.0.1
        prefix=
        options=(--password bench --pool "$pool")
        launch=(python3)
        case $kind in
        vanished) options+=(--pong); prefix=127.0.7. ;;
        netns)
            if ! make_namespace "$addresses" 2>/dev/null; then
                echo "== $attack: no network namespace here (needs root); skipped"
                summary+=("$attack from $addresses addresses: skipped, no network namespace")
                [ -z "$namespace" ] || { ip netns del "$namespace" 2>/dev/null; namespace=; }
                continue
            fi
            server=198.18.$run.254
            prefix=198.18.$run.
            options+=(--pong --server "$server" --prefix "$prefix")
            launch=(ip netns exec "$namespace" python3) ;;
        esac
        start_host "$server"
        attack_kind=$kind
        [ "$kind" != vanished ] && [ "$kind" != netns ] || attack_kind=websockets
        "${launch[@]}" "$attacker" "$port" "$attack_kind" "$((seconds + 2))" "$addresses" "${options[@]}" \
            > "$work/attack.out" &
        attacker_pid=$!
        pids+=("$attacker_pid")
        started=
        for _ in $(seq 300); do grep -q attacking "$work/attack.out" && { started=1; break; }; sleep 0.1; done
        if [ -n "$prefix" ]; then
            # Alive a moment, answering pings; then gone without a word.
            sleep 2
            held_at_vanish=$(held_from "$prefix")
            vanished_at=$(date +%s)
            if [ "$kind" = netns ]; then
                ip -n "$namespace" link set b$$r${run}n down
            else
                kill -STOP "$attacker_pid" 2>/dev/null || true
            fi
        fi
        echo "== $attack from $addresses addresses for $seconds s; a new client every second"
        result=0
        python3 - "$port" "$seconds" "$run" "$server" <<'PYTHON' > "$work/clients.out" || result=$?
import hashlib, http.client, json, sys, time
port, seconds, run, server = int(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
login = json.dumps({"UserName": "admin", "Password": hashlib.md5(b"bench").hexdigest().upper()})
start_all = time.monotonic()
times, failures = [], 0
for n in range(int(seconds)):
    time.sleep(max(0, start_all + n - time.monotonic()))
    source = "127.%d.%d.%d" % (1 + run, n // 250, 1 + n % 250)
    start = time.monotonic()
    statuses = []
    try:
        connection = http.client.HTTPConnection(server, port, timeout=10, source_address=(source, 0))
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
    print("client %s: %s after %.1f ms%s" % (source, statuses, elapsed * 1000, "" if ok else "  FAILED"),
          flush=True)
print("%d new clients, %d served within 1 s, slowest %.1f ms" % (len(times), len(times) - failures,
                                                                 max(times) * 1000))
sys.exit(1 if failures else 0)
PYTHON
        grep FAILED "$work/clients.out" || true
        vanish=
        if [ -n "$prefix" ]; then
            left=$(held_from "$prefix")
            while [ "$left" -gt 0 ] && [ $(($(date +%s) - vanished_at)) -le $((idle_seconds + 10)) ]; do
                sleep 1
                left=$(held_from "$prefix")
            done
            vanish="; of $held_at_vanish connections of the vanished peers $left left after $(($(date +%s) - vanished_at)) s"
            # Peers that never held a connection vanish from nothing.
            [ "$left" -eq 0 ] && [ "$held_at_vanish" -gt 0 ] || result=1
            kill -KILL "$attacker_pid" 2>/dev/null || true
            [ -z "$namespace" ] || { ip netns del "$namespace"; namespace=; }
        fi
        wait "$attacker_pid" || true
        kill "$host_pid"
        wait "$host_pid" 2>/dev/null || true
        echo "attackers: $(tail -1 "$work/attack.out")"
        line="$attack from $addresses addresses: $(tail -1 "$work/clients.out")$vanish"
        [ -n "$started" ] || { line+="; the attack never started"; result=1; }
        echo "$line"
        summary+=("$line")
        [ "$result" -eq 0 ] || status=1
    done
done
echo "== Summary"
printf '%s\n' "${summary[@]}"
exit "$status"
