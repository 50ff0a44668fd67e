#!/usr/bin/env python3
"""Serves the web build on 127.0.0.1 with the headers the page needs: cross-
origin isolation (COOP/COEP, which a threaded build needs and the single-
threaded one does not mind), the right types for wasm and the manifest, and
no-cache so that a new build reaches the service worker at once."""
import argparse
import functools
import http.server
import os
import sys
from pathlib import Path


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".js": "text/javascript",
                      ".script": "text/plain; charset=utf-8"}
    also = None  # a second folder for files the site lacks (the tests' scripts)

    def translate_path(self, path):
        local = super().translate_path(path)
        if self.also and not os.path.exists(local):
            rel = os.path.relpath(local, self.directory)
            candidate = os.path.realpath(os.path.join(self.also, rel))
            if candidate.startswith(self.also + os.sep) and os.path.isfile(candidate):
                return candidate
        return local

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("UPDRAFT_SERVE_LOG"):
            super().log_message(fmt, *args)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("port", nargs="?", type=int, default=8080, help="0 picks a free port")
    ap.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2] / "build/web")
    ap.add_argument("--also", type=Path, help="serve this folder's files beside the site's")
    a = ap.parse_args()
    root = a.root.resolve()
    if not (root / "index.html").is_file():
        sys.exit(f"serve: {root} holds no web build; run tools/web/build.sh first")
    Handler.also = str(a.also.resolve()) if a.also else None
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", a.port), functools.partial(Handler, directory=str(root)))
    print(f"Updraft: http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
