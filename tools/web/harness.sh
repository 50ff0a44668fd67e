# Shared by the browser tests and the web benchmark (sourced, from the
# repository's root): puppeteer-core installed into a work folder, and the
# site served on a free port of 127.0.0.1.

# web_puppeteer WORK: puppeteer-core from npm into WORK (its browser download
# off; Debian's Chromium drives the pages), reinstalled when its package
# list changes.
web_puppeteer() {
  local work=$1
  mkdir -p "$work"
  if ! cmp -s tests/browser/package.json "$work/package.json" ||
    [ ! -d "$work/node_modules/puppeteer-core" ]; then
    cp tests/browser/package.json "$work/package.json"
    (cd "$work" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --loglevel=error)
  fi
}

# web_serve LOG ALSO: serves build/web with the folder ALSO beside it, stops
# the server when the calling script exits, and sets `url` to its address.
web_serve() {
  local log=$1 also=$2
  python3 tools/web/serve.py 0 --root build/web --also "$also" >"$log" 2>&1 &
  web_server=$!
  trap 'kill "$web_server" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    grep -q 'http://' "$log" && break
    sleep 0.1
  done
  url=$(grep -o 'http://[^ ]*' "$log" | head -1)
  [ -n "$url" ] || { cat "$log" >&2; exit 1; }
}
