#!/usr/bin/env bash
# The browser tier: the web build (build/web, from tools/web/build.sh) played
# in Debian's Chromium as a phone, driven by puppeteer-core (installed from
# npm into build/web-test, its browser download off). Screenshots land in
# build/web-test/shots. UPDRAFT_TEST_PATTERN=<regex> plays only the tests
# whose names match it.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
need=()
command -v chromium >/dev/null || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "Installing: ${need[*]}"
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${need[@]}"
fi
if [ ! -f build/web/index.html ]; then
  echo "browser tests: build/web holds no web build; run tools/web/build.sh first" >&2
  exit 1
fi

work=$root/build/web-test
source tools/web/harness.sh
web_puppeteer "$work"
# The site, with the tests' folder beside it (so ?script=browser/x.script
# and ?script=scenarios/... name the files under tests/).
web_serve "$work/serve.log" tests

UPDRAFT_WEB_URL=$url UPDRAFT_WEB_TEST=$work node --test ${UPDRAFT_TEST_PATTERN:+--test-name-pattern="$UPDRAFT_TEST_PATTERN"} tests/browser/phone.test.mjs
