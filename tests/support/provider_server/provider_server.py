#!/usr/bin/python3
"""A scripted loopback server that plays the AI providers in tests.

It listens on 127.0.0.1 only (plain HTTP, and HTTPS as well when given a certificate), contacts
nothing else and writes no files: the requests it records (which hold keys) stay in memory. It
prints one JSON line with its ports, then serves until its parent closes its standard input or
its lifetime runs out.

Control API (on either port):
  POST /__mock/script    {"method", "path", "responses": [answer, ...]} queues answers for that
                         method and path, used in order (the last one repeats).
  GET  /__mock/requests  the recorded requests: method, path, raw query (null when absent),
                         headers in order (value bytes in Base64) and body bytes (Base64).
  GET  /__mock/inflight  the largest number of requests seen at once, per path.
  POST /__mock/release   {"barrier": name} lets requests held at that barrier go on.
  POST /__mock/reset     forgets scripts, recordings, counters and barriers.
  GET  /__mock/closed    the paths whose client closed the connection while an answer was
                         still being played (seen during a piece's delay, plain HTTP only).

An answer: status, headers ([[name, value], ...]), body (text) or bodyBase64, or chunks
([{"data" | "dataBase64", "delayMs"}], byte-exact pieces, flushed one by one), "chunked" (send
with chunked transfer coding instead of a Content-Length), "contentLength" (declared length,
true or not), "delayMs" before the head, "stallMs" after the head, "barrier" (hold before the
head until released), "closeBeforeHeaders", "resetAfterBody" (reset the connection after the
body pieces instead of ending the answer).
"""

import base64
import http.server
import json
import os
import select
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse

LOCK = threading.Lock()
STATE = {"scripts": {}, "requests": [], "inflight": {}, "max_inflight": {}, "barriers": {}, "closed": []}


def reset_state():
    with LOCK:
        for event in STATE["barriers"].values():
            event.set()
        STATE.update({"scripts": {}, "requests": [], "inflight": {}, "max_inflight": {}, "barriers": {},
                      "closed": []})


def barrier(name):
    with LOCK:
        return STATE["barriers"].setdefault(name, threading.Event())


def piece_bytes(piece):
    if "dataBase64" in piece:
        return base64.b64decode(piece["dataBase64"])
    return piece.get("data", "").encode("utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "provider-server"
    sys_version = ""

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def setup(self):
        super().setup()
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def read_body(self):
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            body = b""
            while True:
                size = int(self.rfile.readline().strip().split(b";")[0], 16)
                if size == 0:
                    self.rfile.readline()
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", "0") or "0")
        return self.rfile.read(length) if length > 0 else b""

    def send_json(self, status, value):
        data = json.dumps(value).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()

    def control(self, path, body):
        if path == "/__mock/script" and self.command == "POST":
            entry = json.loads(body)
            with LOCK:
                STATE["scripts"].setdefault((entry["method"], entry["path"]), []).extend(entry["responses"])
            return self.send_json(200, {"ok": True})
        if path == "/__mock/requests":
            with LOCK:
                return self.send_json(200, list(STATE["requests"]))
        if path == "/__mock/inflight":
            with LOCK:
                return self.send_json(200, dict(STATE["max_inflight"]))
        if path == "/__mock/closed":
            with LOCK:
                return self.send_json(200, list(STATE["closed"]))
        if path == "/__mock/release":
            barrier(json.loads(body)["barrier"]).set()
            return self.send_json(200, {"ok": True})
        if path == "/__mock/reset":
            reset_state()
            return self.send_json(200, {"ok": True})
        return self.send_json(404, {"error": "unknown control path"})

    def handle_any(self):
        split = urllib.parse.urlsplit(self.path)
        path = split.path
        body = self.read_body()
        if path.startswith("/__mock/"):
            return self.control(path, body)
        raw_query = split.query if "?" in self.path else None
        headers = [[name, base64.b64encode(value.encode("latin-1")).decode("ascii")]
                   for name, value in self.headers.items()]
        with LOCK:
            STATE["requests"].append({"method": self.command, "path": path, "query": raw_query,
                                      "headers": headers, "body": base64.b64encode(body).decode("ascii")})
            now = STATE["inflight"].get(path, 0) + 1
            STATE["inflight"][path] = now
            STATE["max_inflight"][path] = max(STATE["max_inflight"].get(path, 0), now)
            queue = STATE["scripts"].get((self.command, path), [])
            answer = (queue.pop(0) if len(queue) > 1 else queue[0]) if queue else None
        try:
            if answer is None:
                return self.send_json(404, {"error": {"message": "no scripted answer"}})
            self.play(answer)
        finally:
            with LOCK:
                STATE["inflight"][path] -= 1

    def play(self, answer):
        if "barrier" in answer:
            barrier(answer["barrier"]).wait(timeout=60)
        time.sleep(answer.get("delayMs", 0) / 1000)
        if answer.get("closeBeforeHeaders"):
            self.close_connection = True
            return
        pieces = answer.get("chunks")
        if pieces is None:
            if "bodyBase64" in answer:
                pieces = [{"dataBase64": answer["bodyBase64"]}]
            else:
                pieces = [{"data": answer.get("body", "")}]
        chunked = answer.get("chunked", False)
        total = sum(len(piece_bytes(p)) for p in pieces)
        self.send_response(answer.get("status", 200))
        for name, value in answer.get("headers", []):
            self.send_header(name, value)
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        else:
            self.send_header("Content-Length", str(answer.get("contentLength", total)))
        if answer.get("resetAfterBody") or answer.get("contentLength", total) != total:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.flush()
        time.sleep(answer.get("stallMs", 0) / 1000)
        for piece in pieces:
            if self.client_closed_during(piece.get("delayMs", 0) / 1000):
                with LOCK:
                    STATE["closed"].append(urllib.parse.urlsplit(self.path).path)
                self.close_connection = True
                return
            data = piece_bytes(piece)
            if chunked:
                data = b"%x\r\n" % len(data) + data + b"\r\n" if data else b""
            try:
                self.wfile.write(data)
                self.wfile.flush()
            except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
                self.close_connection = True
                return
        if answer.get("resetAfterBody"):
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.close_connection = True
            return
        if chunked:
            self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()

    def client_closed_during(self, seconds):
        """Waits `seconds`; true as soon as the client has closed the connection."""
        deadline = time.monotonic() + seconds
        plain = not isinstance(self.connection, ssl.SSLSocket)
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            if not plain:
                time.sleep(left)
                return False
            readable, _, _ = select.select([self.connection], [], [], min(left, 0.05))
            if readable:
                try:
                    if self.connection.recv(1, socket.MSG_PEEK) == b"":
                        return True
                except OSError:
                    return True
                time.sleep(min(left, 0.05))

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    lifetime = 600.0
    cert = key = None
    args = sys.argv[1:]
    while args:
        flag = args.pop(0)
        if flag == "--lifetime":
            lifetime = float(args.pop(0))
        elif flag == "--tls-cert":
            cert = args.pop(0)
        elif flag == "--tls-key":
            key = args.pop(0)
    plain = Server(("127.0.0.1", 0), Handler)
    ports = {"port": plain.server_address[1]}
    servers = [plain]
    if cert and key:
        secure = Server(("127.0.0.1", 0), Handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        secure.socket = context.wrap_socket(secure.socket, server_side=True)
        ports["tlsPort"] = secure.server_address[1]
        servers.append(secure)
    for server in servers:
        threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdout.write(json.dumps(ports) + "\n")
    sys.stdout.flush()

    def parent_gone():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=parent_gone, daemon=True).start()
    time.sleep(lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
