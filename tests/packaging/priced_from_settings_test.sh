#!/bin/sh
# priced_from_settings_test.sh SCRIPT: the script the systemd user units start
# (packaging/systemd/priced-from-settings.in, as configured) turns the settings into
# tarnwick-priced's arguments, each value one argument whatever it holds, refuses what
# it must, and ends with tarnwick-priced's exit status. It runs here from a scratch
# installation whose bin/tarnwick-priced records its arguments.
set -eu
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/libexec/tarnwick"
cp "$script" "$scratch/libexec/tarnwick/priced-from-settings"
cat >"$scratch/bin/tarnwick-priced" <<'STUB'
#!/bin/sh
printf '%s\n' "$@" >"$RECORD"
exit "${STUB_STATUS:-0}"
STUB
chmod +x "$scratch/bin/tarnwick-priced" "$scratch/libexec/tarnwick/priced-from-settings"
record=$scratch/arguments
failures=0

# run EXPECTED_STATUS COMMAND [NAME=VALUE...]: the script with only these settings.
run() {
  expected=$1 command=$2
  shift 2
  rm -f "$record"
  status=0
  env -i PATH="$PATH" RECORD="$record" "$@" "$scratch/libexec/tarnwick/priced-from-settings" "$command" \
    >"$scratch/out" 2>&1 || status=$?
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $command $*: exit status $status, not $expected; it said: $(cat "$scratch/out")"
    failures=$((failures + 1))
  fi
}
# expect ARG...: the arguments tarnwick-priced received in the last run, one per line.
expect() {
  printf '%s\n' "$@" >"$scratch/expected"
  if [ ! -f "$record" ]; then
    echo "FAIL: tarnwick-priced was not run; expected: $*"
    failures=$((failures + 1))
  elif ! cmp -s "$scratch/expected" "$record"; then
    echo "FAIL: tarnwick-priced received:"; cat "$record"; echo "instead of:"; cat "$scratch/expected"
    failures=$((failures + 1))
  fi
}
# not_run TEXT: tarnwick-priced was not run, and the script said TEXT.
not_run() {
  if [ -f "$record" ]; then
    echo "FAIL: tarnwick-priced was run with: $(cat "$record")"
    failures=$((failures + 1))
  fi
  if ! grep -qF -- "$1" "$scratch/out"; then
    echo "FAIL: the script did not say \"$1\" but: $(cat "$scratch/out")"
    failures=$((failures + 1))
  fi
}

# Values with spaces, quotes and shell syntax reach the program unchanged.
# shellcheck disable=SC2016
days='/home/a b/market $(echo x) "q" *'
run 0 serve TARNWICK_DAYS="$days" TARNWICK_BIND=127.0.0.1 TARNWICK_PORT=8080 TARNWICK_HTTP_PORT=8081 \
  TARNWICK_LOCATION=127.0.0.1:8080
expect serve --days "$days" --bind 127.0.0.1 --port 8080 --http-port 8081 --location 127.0.0.1:8080
run 0 serve TARNWICK_DAYS="$days"
expect serve --days "$days"

run 0 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE \
  TARNWICK_BASE_URL=https://127.0.0.1:8443 TARNWICK_TOKEN_FILE='/home/a b/token' TARNWICK_CA_FILE=/etc/ca.pem
expect fetch --days "$days" --provider eodhd --exchange LSE --base-url https://127.0.0.1:8443 \
  --token-file '/home/a b/token' --ca-file /etc/ca.pem --catch-up
# csv-url takes the address template as it is, and no exchange.
url='https://prices.example.com/{yyyymmdd}.csv?key={token}&d={date}'
run 0 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=csv-url TARNWICK_URL="$url" TARNWICK_EXCHANGE=LSE
expect fetch --days "$days" --provider csv-url --url "$url" --catch-up
# The program's exit status is the unit's: 3, nothing new yet, and 1, a failure.
run 3 fetch STUB_STATUS=3 TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE
expect fetch --days "$days" --provider eodhd --exchange LSE --catch-up
run 1 fetch STUB_STATUS=1 TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE

# A token in the settings is refused; so is a missing setting the command needs.
run 2 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE TARNWICK_FETCH_TOKEN=secret
not_run TARNWICK_TOKEN_FILE
run 2 fetch TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE
not_run TARNWICK_DAYS
run 2 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd
not_run TARNWICK_EXCHANGE
run 2 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=csv-url
not_run TARNWICK_URL

# export-web runs only with a web root, and then needs the location.
run 0 export-web TARNWICK_DAYS="$days"
not_run "nothing to export"
run 0 export-web TARNWICK_DAYS="$days" TARNWICK_WEB_ROOT='/srv/web root' TARNWICK_LOCATION=203.0.113.7:8080
expect export-web --days "$days" --to '/srv/web root' --location 203.0.113.7:8080
run 2 export-web TARNWICK_DAYS="$days" TARNWICK_WEB_ROOT=/srv/web
not_run TARNWICK_LOCATION

run 2 add-day TARNWICK_DAYS="$days"
not_run usage

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "priced-from-settings: every case passed"
