#!/usr/bin/env bash
# Checks that the folders keep their layers. Project headers are included from the
# source root ("core/store/prices_file.h", "tools/scan/scan_options.h"), and each folder
# includes only the layers below it:
#   src/core     core                       (and no Qt)
#   src/feed     core, feed                 (and no Qt)
#   src/cli      core, cli                  (and no Qt)
#   src/net      core, cli, net             (what tarnwick_net links)
#   src/notify   core, notify               (what tarnwick_notify links)
#   src/places   core, places
#   src/version  version
#   src/ui, src/app                     anything under src/
#   tools/       anything under src/ but ui/, and its own tools/<program>/
# Prints every include that breaks a rule and exits 1 if there is one.
set -euo pipefail
cd "$(dirname "$0")/../.."

status=0
# check FOLDER ALLOWED_PREFIXES_REGEX [no-qt]
check() {
  local folder=$1 allowed=$2 qt=${3:-}
  local line
  while IFS= read -r line; do
    local file=${line%%:*} rest=${line#*:}
    rest=${rest#*:}
    local included
    included=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' <<<"$rest")
    [ -n "$included" ] || continue
    [[ $included == *.moc ]] && continue
    if [[ ! $included =~ ^($allowed)/ ]]; then
      echo "$line: $folder may include only ${allowed//|/, } headers, written from the source root"
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" --include='*.h' --include='*.cpp' || true)
  if [ "$qt" = no-qt ] && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q[A-Za-z]|qt)' "$folder"; then
    echo "$folder must not include Qt (the lines above)"
    status=1
  fi
}

check src/core 'core' no-qt
check src/feed 'core|feed' no-qt
check src/net 'core|cli|net'
check src/notify 'core|notify'
check src/places 'core|places'
check src/version 'version'
check src/cli 'core|cli' no-qt
check src/ui 'core|feed|cli|net|notify|places|version|ui'
check src/app 'core|feed|cli|net|notify|places|version|ui'
for program in tools/*/; do
  program=${program%/}
  check "$program" "core|feed|net|notify|places|version|cli|$program"
done
exit $status
