#!/bin/bash
# Checks that two builds of tarnwick-scan print the same lists: every list, with simple
# and exponential averages and with filters, on each market folder given.
# usage: bench/lists_agree.sh REFERENCE_SCAN NEW_SCAN MARKET_DIR...
# (Markets: tarnwick-demo --today 2026-12-16 DIR, and with --shares 5000.)
set -u
reference=$1 new=$2
shift 2
variants=(
  shares above below risers fallers highs lows recent delisted
  "above --exponential" "below --exponential"
  "above --scope no-pennies --crossing 99 --within 10 --rising"
  "below --scope no-pennies --crossing 99 --within 10 --falling"
  "above --scope only-pennies --crossing 99 --within 10 --rising --exponential"
  "below --scope no-pennies --crossing 99 --within 10 --falling --exponential"
  "above --no-crossing --avg1 1 --avg2 200 --exponential"
  "below --no-crossing --avg1 5 --avg2 499 --exponential"
  "above --no-crossing --avg1 5 --avg2 499"
  "risers --period month --scope no-pennies"
  "fallers --period year --scope only-pennies"
  "highs --highlow 10 --months 6 --scope no-pennies"
  "lows --highlow 10 --months 6 --scope only-pennies"
  "recent --recent 300 --scope no-pennies"
  "shares --scope only-pennies"
)
status=0
for market in "$@"; do
  for variant in "${variants[@]}"; do
    # shellcheck disable=SC2086  # each variant is a list of arguments
    if ! cmp -s <("$reference" --dir "$market" $variant) <("$new" --dir "$market" $variant); then
      echo "differs: $market: $variant"
      status=1
    fi
  done
done
[ $status = 0 ] && echo "every list agrees (${#variants[@]} lists on $# markets)"
exit $status
