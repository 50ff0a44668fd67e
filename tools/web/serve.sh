#!/usr/bin/env bash
# Serves build/web on 127.0.0.1 (default port 8080) and prints the address.
# Usage: tools/web/serve.sh [PORT]
set -euo pipefail
exec python3 "$(dirname "$0")/serve.py" "$@"
