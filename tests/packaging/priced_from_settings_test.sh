#!/bin/sh
# priced_from_settings_test.sh SCRIPT: the script the systemd user units and a crontab
# start (packaging/systemd/priced-from-settings.in, as configured) reads the settings
# file it is given, or the one in the configuration folder, into tarnwick-priced's
# arguments, each value one argument whatever it holds, names that file when it refuses
# something, and ends with tarnwick-priced's exit status; its check shows the file and
# the evening's command, then runs tarnwick-priced fetch --check. It runs here from a
# scratch installation whose bin/tarnwick-priced records its arguments and the TARNWICK_
# variables of its environment, and answers --check as the real one does.
set -eu
script=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/libexec/tarnwick" "$scratch/other config/tarnwick"
wrapper=$scratch/libexec/tarnwick/priced-from-settings
priced=$scratch/bin/tarnwick-priced
cp "$script" "$wrapper"
cat >"$priced" <<'STUB'
#!/bin/sh
printf '%s\n' "$@" >"$RECORD"
env | grep '^TARNWICK_' >"$ENVIRONMENT" || true
status=${STUB_STATUS:-0}
case " $* " in
*" --check "*)
  if [ "$status" -eq 0 ]; then
    echo "the provider answered: 3,412 instruments of LSE"
  else
    echo "tarnwick-priced: check the provider's token: the provider refused it (401)" >&2
  fi
  ;;
esac
exit "$status"
STUB
chmod +x "$priced" "$wrapper"
record=$scratch/arguments
environment=$scratch/environment
out=$scratch/out
# The settings in a folder other than ~/.config, with a space in its name.
conf="$scratch/other config/tarnwick/fetch.conf"
failures=0

failed() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# attempt EXPECTED_STATUS [NAME=VALUE...] COMMAND ARG...: COMMAND run in $scratch with only
# these variables (and PATH) in its environment; what it said is in $out.
attempt() {
  expected=$1
  shift
  rm -f "$record" "$environment"
  status=0
  (cd "$scratch" && exec env -i PATH="$PATH" RECORD="$record" ENVIRONMENT="$environment" "$@") \
    >"$out" 2>&1 || status=$?
  [ "$status" -eq "$expected" ] || failed "$*: exit status $status, not $expected; it said: $(cat "$out")"
  if [ -s "$environment" ]; then failed "$*: tarnwick-priced's environment held: $(cat "$environment")"; fi
}
# run EXPECTED_STATUS COMMAND [NAME=VALUE...]: the script's COMMAND with a settings file of
# these lines, given as its argument; STUB_STATUS=N is tarnwick-priced's exit status instead.
run() {
  expected=$1 command=$2
  shift 2
  stub_status=0
  : >"$conf"
  for line; do
    case $line in
    STUB_STATUS=*) stub_status=${line#*=} ;;
    *) printf '%s\n' "$line" >>"$conf" ;;
    esac
  done
  attempt "$expected" STUB_STATUS="$stub_status" "$wrapper" "$command" "$conf"
}
# expect ARG...: the arguments tarnwick-priced received in the last run, one per line.
expect() {
  printf '%s\n' "$@" >"$scratch/expected"
  if [ ! -f "$record" ]; then
    failed "tarnwick-priced was not run; expected: $*"
  elif ! cmp -s "$scratch/expected" "$record"; then
    failed "tarnwick-priced received: $(cat "$record") instead of: $(cat "$scratch/expected")"
  fi
}
# says TEXT / lacks TEXT: the last run's output holds TEXT / does not.
says() {
  grep -qF -- "$1" "$out" || failed "the script did not say \"$1\" but: $(cat "$out")"
}
lacks() {
  if grep -qF -- "$1" "$out"; then failed "the script said \"$1\": $(cat "$out")"; fi
}
# not_run TEXT: tarnwick-priced was not run, and the script said TEXT.
not_run() {
  if [ -f "$record" ]; then failed "tarnwick-priced was run with: $(cat "$record")"; fi
  says "$1"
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

# A token in the settings is refused; so is a missing setting the command needs, naming
# the file it is missing from.
run 2 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE TARNWICK_FETCH_TOKEN=secret
not_run TARNWICK_TOKEN_FILE
says "$conf"
lacks secret
run 2 fetch TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE
not_run "TARNWICK_DAYS (the service folder) is not set in the settings file $conf"
run 2 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd
not_run TARNWICK_EXCHANGE
says "$conf"
run 2 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=csv-url
not_run TARNWICK_URL
# A misspelt name is said to be no setting, and the one it meant is missing.
run 2 fetch TARNWICK_DAYS="$days" TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANG=LSE
not_run "$conf line 3 sets TARNWICK_EXCHANG, which is not one of the settings"
says "TARNWICK_EXCHANGE (the exchange's code, such as LSE) is not set in the settings file $conf"

# export-web runs only with a web root, and then needs the location.
run 0 export-web TARNWICK_DAYS="$days"
not_run "no TARNWICK_WEB_ROOT in $conf, so nothing to export"
run 0 export-web TARNWICK_DAYS="$days" TARNWICK_WEB_ROOT='/srv/web root' TARNWICK_LOCATION=203.0.113.7:8080
expect export-web --days "$days" --to '/srv/web root' --location 203.0.113.7:8080
run 2 export-web TARNWICK_DAYS="$days" TARNWICK_WEB_ROOT=/srv/web
not_run TARNWICK_LOCATION

run 2 add-day TARNWICK_DAYS="$days"
not_run usage
attempt 2 "$wrapper" serve "$conf" extra
not_run usage

# The file is read as systemd reads an environment file: comments, blank lines and the
# blanks around a line left out, quotes taken off, a backslash keeping what follows it.
# reads LINE VALUE: a settings file whose TARNWICK_DAYS line is LINE gives VALUE (the
# lines below write $ and \ as they stand in the file).
reads() {
  printf '# the service folder\n; and a comment of the other kind\n\n%s\nTARNWICK_BIND=::1' "$1" >"$conf"
  attempt 0 "$wrapper" serve "$conf"
  expect serve --days "$2" --bind ::1
}
# shellcheck disable=SC2016
{
  reads 'TARNWICK_DAYS="/srv/a b"' '/srv/a b'
  reads "TARNWICK_DAYS='/srv/\"a\" \$b \\n'" '/srv/"a" $b \n'
  reads '	TARNWICK_DAYS = /srv/a b  	' '/srv/a b'
  reads 'TARNWICK_DAYS="/srv/\"q\" \\ \$HOME \n"' '/srv/"q" \ $HOME \n'
  reads 'TARNWICK_DAYS=/srv/a\ b\\c\$' '/srv/a b\c$'
  reads "TARNWICK_DAYS=/srv/dos$(printf '\r')" '/srv/dos'
}

# A line it cannot read is refused by its number, without showing it: a token pasted into
# the settings by mistake stays out of the journal.
# refuses LINE TEXT: a settings file whose third line is LINE is refused, saying TEXT.
refuses() {
  printf 'TARNWICK_DAYS=/srv/days\n# the provider\n%s\nTARNWICK_PROVIDER=eodhd\n' "$1" >"$conf"
  attempt 2 "$wrapper" fetch "$conf"
  not_run "$conf line 3 $2"
  lacks SECRET
}
refuses 'eodhd-SECRET-TOKEN' 'is neither NAME=value nor a comment'
refuses 'TARNWICK_URL="https://prices.example.com/?key=SECRET' 'opens a quote that the line does not close'
refuses '9TARNWICK=SECRET' "does not start with a setting's name"
refuses 'TARNWICK-URL=SECRET' "does not start with a setting's name"
# shellcheck disable=SC1003
refuses 'TARNWICK_URL=https://prices.example.com/SECRET\' 'ends in a backslash'

# Only the file counts: the same names in the caller's environment neither replace its
# values nor reach tarnwick-priced (attempt fails any run whose program saw one).
printf '%s\n' TARNWICK_DAYS=/srv/days TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE >"$conf"
attempt 0 TARNWICK_DAYS=/from/env TARNWICK_FETCH_TOKEN=env-secret TARNWICK_CA_FILE=/env/ca.pem \
  "$wrapper" fetch "$conf"
expect fetch --days /srv/days --provider eodhd --exchange LSE --catch-up

# Without a file named: $XDG_CONFIG_HOME/tarnwick/fetch.conf, else ~/.config's; a missing
# file is refused by its path.
mkdir -p "$scratch/xdg/tarnwick" "$scratch/home/.config/tarnwick"
echo TARNWICK_DAYS=/srv/from-xdg >"$scratch/xdg/tarnwick/fetch.conf"
echo TARNWICK_DAYS=/srv/from-home >"$scratch/home/.config/tarnwick/fetch.conf"
attempt 0 XDG_CONFIG_HOME="$scratch/xdg" HOME="$scratch/home" "$wrapper" serve
expect serve --days /srv/from-xdg
attempt 0 HOME="$scratch/home" "$wrapper" serve
expect serve --days /srv/from-home
attempt 2 XDG_CONFIG_HOME="$scratch/none" HOME="$scratch/home" "$wrapper" fetch
not_run "there is no settings file $scratch/none/tarnwick/fetch.conf; copy /usr/share/doc/tarnwick/examples/fetch.conf.example"

# check names the file it read (a relative path made whole), shows the evening's command
# as a shell would read it back, the token's file named and the token nowhere, asks the
# provider with the same arguments and --check in place of --catch-up, and ends with
# tarnwick-priced's exit status.
echo 'eodhd-SECRET-TOKEN' >"$scratch/eodhd.token"
# shellcheck disable=SC2016
check_days="/home/o'neil/a b/\$(false) \"q\""
for stub_status in 0 1 2; do
  printf '%s\n' "TARNWICK_DAYS=$check_days" TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE \
    "TARNWICK_TOKEN_FILE=$scratch/eodhd.token" >"$conf"
  attempt "$stub_status" STUB_STATUS="$stub_status" "$wrapper" check 'other config/tarnwick/fetch.conf'
  expect fetch --days "$check_days" --provider eodhd --exchange LSE --token-file "$scratch/eodhd.token" --check
  says "priced-from-settings: settings read from $conf"
  lacks SECRET
  shown=$(sed -n 's/^priced-from-settings: each evening runs: //p' "$out")
  rm -f "$record"
  (eval "set -- $shown" && printf '%s\n' "$@" >"$record") 2>/dev/null || failed "the command shown is not shell words: $shown"
  expect "$priced" fetch --days "$check_days" --provider eodhd --exchange LSE \
    --token-file "$scratch/eodhd.token" --catch-up
  lacks 'and then:'
  if [ "$stub_status" -eq 0 ]; then
    says 'the provider answered: 3,412 instruments of LSE'
    says 'the check passed'
  else
    says 'the provider refused it (401)'
    says "the check failed (exit status $stub_status)"
  fi
done
# With a web root the export that follows is shown too, and needs its location.
run 0 check TARNWICK_DAYS=/srv/days TARNWICK_PROVIDER=csv-url TARNWICK_URL="$url" \
  TARNWICK_WEB_ROOT=/srv/web TARNWICK_LOCATION=203.0.113.7:8080
expect fetch --days /srv/days --provider csv-url --url "$url" --check
says "and then: $priced export-web --days /srv/days --to /srv/web --location 203.0.113.7:8080"
run 2 check TARNWICK_DAYS=/srv/days TARNWICK_PROVIDER=csv-url TARNWICK_URL="$url" TARNWICK_WEB_ROOT=/srv/web
not_run TARNWICK_LOCATION
# It refuses what the evening's fetch refuses, before asking the provider.
run 2 check TARNWICK_DAYS=/srv/days TARNWICK_PROVIDER=eodhd TARNWICK_EXCHANGE=LSE TARNWICK_FETCH_TOKEN=SECRET
not_run TARNWICK_TOKEN_FILE
lacks SECRET
run 2 check TARNWICK_DAYS=/srv/days TARNWICK_PROVIDER=eodhd
not_run "TARNWICK_EXCHANGE (the exchange's code, such as LSE) is not set in the settings file $conf"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "priced-from-settings: every case passed"
