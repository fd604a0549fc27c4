#!/usr/bin/env bash
# How many tarnwick-update clients at once one nginx serving the export-web tree copes
# with, beside "tarnwick-priced serve", on the loopback address of this machine.
#
#   bench/web_clients.sh [BUILD_DIR] [N ...]     (default: build 50 100 200)
#
# For each N it starts N tarnwick-update processes together, each on its own copy of the
# demo market's prices file with settings of its own: once against nginx with no price
# server running (blank.htm names a closed port, so each client falls back to the day
# files, one request a weekday), once against tarnwick-priced serve (all missing days in
# one reply). It prints the wall time and how many saved the new days.
set -euo pipefail

build=${1:-build}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(50 100 200)
bin=$(cd "$build" && pwd)/tools
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is not installed (Debian package nginx-light)" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

"$bin/demo/tarnwick-demo" --shares 1000 "$work/demo" >/dev/null
dead=$(free_port)
"$bin/priced/tarnwick-priced" export-web --days "$work/demo/service" --to "$work/web" --location "127.0.0.1:$dead"

web_port=$(free_port)
mkdir -p "$work/nginx"
user=""
[ "$(id -u)" -eq 0 ] && user="user root;"
cat >"$work/nginx/nginx.conf" <<CONF
$user
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx/body;
  proxy_temp_path $work/nginx/proxy;
  fastcgi_temp_path $work/nginx/fastcgi;
  uwsgi_temp_path $work/nginx/uwsgi;
  scgi_temp_path $work/nginx/scgi;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$web_port backlog=4096;
    root $work/web;
    location /Prices/ { }
  }
}
CONF
"$nginx" -p "$work/nginx" -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" -g 'daemon off;' &
pids+=($!)

"$bin/priced/tarnwick-priced" serve --days "$work/demo/service" --bind 127.0.0.1 --port 0 --http-port 0 \
  >"$work/serve.out" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/serve.out" ] && break; sleep 0.1; done
read -r _ _ server _ service_web <"$work/serve.out"
server_port=${server##*:}
service_web_port=${service_web##*:}
sleep 0.3  # nginx is listening

# run_clients NAME N SERVER_PORT WEB_PORT: N updates at once; prints the figures.
run_clients() {
  local name=$1 n=$2 server=$3 web=$4 dir i ok=0
  rm -rf "$work/clients"
  for i in $(seq "$n"); do
    dir=$work/clients/$i
    mkdir -p "$dir/data" "$dir/config/Orrinbury"
    cp "$work/demo/tarnwick.dat" "$dir/data/"
    printf '[General]\nPriceServerAddress=127.0.0.1\nPriceServerPort=%s\nWebHost=127.0.0.1\nWebPort=%s\nDownloadTimeout=30\n' \
      "$server" "$web" >"$dir/config/Orrinbury/Tarnwick.conf"
  done
  local start clients=() status
  start=$(date +%s%N)
  for i in $(seq "$n"); do
    dir=$work/clients/$i
    XDG_CONFIG_HOME=$dir/config "$bin/update/tarnwick-update" --dir "$dir/data" >"$dir/out" 2>"$dir/err" &
    clients+=($!)
  done
  for pid in "${clients[@]}"; do
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] && ok=$((ok + 1))
  done
  local ms=$((($(date +%s%N) - start) / 1000000))
  printf '%-22s N=%-4s %3d.%03d s  %4s of %s saved\n' "$name" "$n" $((ms / 1000)) $((ms % 1000)) "$ok" "$n"
}

days=$(ls "$work/demo/service" | grep -c '\.dat$')
echo "demo market: 1000 shares, $days day files to fetch; $(nproc) cores"
for n in "${counts[@]}"; do
  run_clients "nginx (day files)" "$n" "$dead" "$web_port"
  run_clients "tarnwick-priced serve" "$n" "$server_port" "$service_web_port"
done
