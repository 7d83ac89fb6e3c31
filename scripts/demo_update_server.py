#!/usr/bin/env python3
"""A local update server for trying the update manager on one machine.

It answers the update requests of Corvantis the way the real update servers do
(an HTML page with APP_LINK=, APP_NAME=, APP_VER=, APP_DESCRIPTION_n= and
APP_SHA256= values, each ending at "</span>") and serves the files:

- the program: a newer build "9.9.0" (CorvantisSetup.EXE);
- firmware: "1.05" for the ready-made virtual drive "dvdr" (CORVANT
  "DVR-V16 WRITER" at revision 1.04); every other drive gets APP_LINK=NULL.

The "installers" are small shell scripts that only print a line, so the flow
can run to its end on Linux. Nothing here leaves the loopback interface.

    scripts/demo_update_server.py [--port 8765] [--bad-digest] [--error-page]

--bad-digest announces a wrong SHA-256 (the download must fail and leave no
file); --error-page answers with the server's error page.
"""
import argparse
import hashlib
import http.server
import urllib.parse

APP_FILE = (b"#!/bin/sh\n"
            b"echo 'Corvantis demo setup 9.9.0: this demo installs nothing.'\n")
FIRMWARE_FILE = (b"#!/bin/sh\n"
                 b"echo 'Corvantis demo firmware flasher 1.05: this demo flashes nothing.'\n")
FILES = {"/files/CorvantisSetup.EXE": APP_FILE, "/files/Flash-DVR-V16-1.05.bin": FIRMWARE_FILE}


def page(values):
    spans = "".join(f"<span>{key}={value}</span>\n" for key, value in values)
    return f"<html><body>\n{spans}</body></html>\n".encode()


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "CorvantisDemoUpdateServer/1"

    def answer(self, status, body, content_type="text/html"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def digest(self, data):
        if self.server.bad_digest:
            return "0" * 64
        return hashlib.sha256(data).hexdigest()

    def update_page(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        base = f"http://{self.headers.get('Host', 'localhost')}"
        if self.server.error_page:
            return page([("Runtime Error", "see web.config, customErrors")])
        if url.path == "/FwUpdateManager/AppDownload.aspx":
            return page([("APP_LINK", base + "/files/CorvantisSetup.EXE"),
                         ("APP_NAME", "CorvantisSetup.EXE"),
                         ("APP_VER", "9.9.0"),
                         ("APP_DESCRIPTION_1", "Demo build 9.9.0. "),
                         ("APP_DESCRIPTION_2", "Served by the local demo update server."),
                         ("APP_DESCRIPTION_3", "NULL"),
                         ("APP_SHA256", self.digest(APP_FILE))])
        if url.path == "/FwUpdateManager/FlashDownload.aspx":
            drive = (query.get("vid", [""])[0], query.get("pid", [""])[0], query.get("fw", [""])[0])
            if drive == ("CORVANT", "DVR-V16 WRITER", "1.04"):
                return page([("APP_LINK", base + "/files/Flash-DVR-V16-1.05.bin"),
                             ("APP_NAME", "Flash-DVR-V16-"),
                             ("APP_VER", "1.05"),
                             ("APP_DESCRIPTION_1", "Demo firmware 1.05 for the virtual drive."),
                             ("APP_SHA256", self.digest(FIRMWARE_FILE))])
            return page([("APP_LINK", "NULL"), ("APP_NAME", "NULL"), ("APP_VER", "NULL")])
        return None

    def do_GET(self):
        path = urllib.parse.urlsplit(self.path).path
        if path in FILES:
            self.answer(200, FILES[path], "application/octet-stream")
            return
        body = self.update_page()
        if body is None:
            self.answer(404, b"not found\n", "text/plain")
        else:
            self.answer(200, body)

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        self.rfile.read(length)
        body = self.update_page()
        self.answer(404 if body is None else 200, body or b"not found\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=8765)
    parser.add_argument("--bad-digest", action="store_true")
    parser.add_argument("--error-page", action="store_true")
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.bad_digest = args.bad_digest
    server.error_page = args.error_page
    print(f"demo update server on 127.0.0.1:{server.server_port} (Ctrl-C ends it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
