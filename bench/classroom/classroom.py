#!/usr/bin/env python3
"""A classroom prepared at once: N `tetradio sync --all` against one content server, each slowed to a
school's share of a line.

    bench/classroom/classroom.py [BUILD_DIR] [--clients N] [--rate RATE] [--no-peer] [--cap SECONDS]
                                 [--keep DIR] [--summary FILE] [--stop-server-after SECONDS]

Builds nothing: BUILD_DIR (default "build") holds the executable and the packed book. Starts
scripts/serve-book on a free port with --rate (nginx's limit_rate, per request; each sync fetches one
package at a time, so it is the client's rate) and a timed access log, then:
  1. the peer: one client alone through the same limit (left out with --no-peer);
  2. the classroom: N clients at once, each on a data folder and a home (preferences, log) of its own.
Each is waited for by its own exit, within a real-time cap (default: ten times the transfer time the
rate allows, plus two minutes); one still running then is stopped and counted as a failure.

Prints the rate, the total wall time, per-client min/median/max, the classroom's time over the peer's,
the bytes the server sent against the bytes needed (N x the served packages), the failures (non-zero
exits, or a data folder without every package, with the first lines of the client's output) and the
server's peak concurrent connections (from the access log: a connection counts from the start of its
first request to the end of its last). Exits 1 when any client failed, 2 when it cannot run.

--keep DIR keeps the run in DIR (DIR/client-NN/data and DIR/client-NN/home, the server's book file in
DIR/served/book-out/book-server.json, its access log in DIR/access.log); --summary FILE writes the
figures as JSON. --stop-server-after SECONDS stops the server that long after the classroom starts: a
drill of a server going away, which must end every client with a clear failure, not a hang.
"""
import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# A 20 Mbit/s school line shared by 30 machines is about 83 kB/s; nginx counts k as 1024.
DEFAULT_RATE = "80k"
# serve-book's nginx takes 256 connections; a sync holds one at a time, the server a few of its own.
MAX_CLIENTS = 200
# Every client started, so none outlives the run whichever way it ends.
STARTED = []


def die(message, status=2):
    print("classroom: " + message, file=sys.stderr)
    sys.exit(status)


def rate_bytes(rate):
    """nginx's size syntax: "80k" -> 81920."""
    unit = {"k": 1024, "m": 1024 * 1024}.get(rate[-1:].lower(), 1)
    digits = rate[:-1] if unit != 1 else rate
    if not digits.isdigit() or int(digits) < 1:
        die("not a rate: %s (bytes a second, e.g. 80k or 2m)" % rate)
    return int(digits) * unit


def megabytes(n):
    return "%.2f MB" % (n / 1e6)


def book_packages(book_out):
    """The packages a `sync --all` fetches: every zip the server holds for the book, name -> size."""
    with open(os.path.join(book_out, "book.json"), encoding="utf-8") as f:
        folder = json.load(f).get("DLC_FOLDER", "")
    served = os.path.join(book_out, "server", "Android", folder)
    packages = {e.name: e.stat().st_size for e in os.scandir(served) if e.is_file() and e.name.endswith(".zip")}
    if not packages:
        die("no packages in " + served + ": build the book first (make build)")
    return packages


class Server:
    """scripts/serve-book on a free port over a shadow of the build's book-out: its configuration and
    the reports are written there, never into the build folder, which another serve-book may be using."""

    def __init__(self, book_out, work, rate):
        shadow = os.path.join(work, "served", "book-out")
        os.makedirs(shadow)
        os.symlink(os.path.join(book_out, "server"), os.path.join(shadow, "server"))
        shutil.copy(os.path.join(book_out, "book.json"), shadow)
        self.access_log = os.path.join(work, "access.log")
        self.output = os.path.join(work, "serve-book.out")
        self.book_file = os.path.join(shadow, "book-server.json")
        with open(self.output, "w") as out:
            self.process = subprocess.Popen(
                ["bash", os.path.join(ROOT, "scripts", "serve-book"), "--rate", rate, "--access-log",
                 self.access_log, os.path.join(work, "served")],
                stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while "stop with Ctrl-C" not in self.text():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.stop()
                die("the content server did not start:\n" + self.text())
            time.sleep(0.05)
        serving = [l for l in self.text().splitlines() if l.startswith("serve-book: serving ")]
        self.base = serving[0].split(" at ", 1)[1]

    def text(self):
        with open(self.output, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        """Ctrl-C, as a terminal would send it: serve-book stops nginx and the report keeper with it."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGINT)
            try:
                self.process.wait(20)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class Client:
    def __init__(self, name, folder, exe, book_file):
        self.name = name
        self.folder = folder
        self.data = os.path.join(folder, "data")
        home = os.path.join(folder, "home")
        for sub in ("config", "data", "state"):
            os.makedirs(os.path.join(home, sub))
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_STATE_HOME=os.path.join(home, "state"))
        self.out_path = os.path.join(folder, "out.txt")
        self.err_path = os.path.join(folder, "err.txt")
        self.started = time.monotonic()
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.process = subprocess.Popen([exe, "sync", "--book", book_file, "--data-dir", self.data, "--all"],
                                            stdout=out, stderr=err, stdin=subprocess.DEVNULL, env=env)
        STARTED.append(self.process)
        self.seconds = None
        self.status = None
        self.problem = None

    def poll(self):
        if self.status is None and self.process.poll() is not None:
            self.status = self.process.returncode
            self.seconds = time.monotonic() - self.started
        return self.status is not None

    def stop(self, cap):
        """Past the cap: SIGTERM (sync stops cleanly and keeps its bytes), then a kill."""
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.poll()
        self.problem = "did not finish within %d s" % cap

    def check(self, packages):
        """A failure, named with the first lines of what the client said; None when it installed everything."""
        if self.problem is None and self.status != 0:
            self.problem = "exit %d" % self.status
        if self.problem is None:
            missing = [p for p in sorted(packages) if not os.path.isdir(os.path.join(self.data, p[:-len(".zip")]))]
            if missing:
                self.problem = "exit 0, but its data folder lacks " + ", ".join(missing)
        if self.problem is None:
            return None
        lines = []
        for path in (self.err_path, self.out_path):
            with open(path, encoding="utf-8", errors="replace") as f:
                lines += [l.rstrip() for l in f if l.strip()]
        return "%s: %s: %s" % (self.name, self.problem, " | ".join(lines[:3]) or "(no output)")


def run_clients(names, work, exe, book_file, cap, stop_server=None):
    """Starts one client per name and waits for each by its own exit, at most `cap` real seconds."""
    started = time.monotonic()
    clients = [Client(n, os.path.join(work, n), exe, book_file) for n in names]
    stop_at = started + stop_server[0] if stop_server else None
    while not all(c.poll() for c in clients):
        now = time.monotonic()
        if stop_at is not None and now >= stop_at:
            print("classroom: stopping the server %.0f s into the run, as asked" % stop_server[0], flush=True)
            stop_server[1].stop()
            stop_at = None
        if now - started > cap:
            for c in clients:
                if not c.poll():
                    c.stop(cap)
            break
        time.sleep(0.05)
    return clients, time.monotonic() - started


def read_log(path, since):
    """The access log's requests that ended at or after `since` (epoch seconds)."""
    entries = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            head, _, rest = line.partition(' "')
            fields = head.split()
            if len(fields) != 7:
                continue
            end, connection, _, took, status, sent, body = fields
            if float(end) < since:
                continue
            entries.append({"end": float(end), "start": float(end) - float(took), "connection": connection,
                            "status": int(status), "sent": int(sent), "body": int(body),
                            "request": rest.split('"', 1)[0]})
    return entries


def peak_connections(entries):
    spans = {}
    for e in entries:
        start, end = spans.get(e["connection"], (e["start"], e["end"]))
        spans[e["connection"]] = (min(start, e["start"]), max(end, e["end"]))
    # Ends sort before starts at the same instant: a connection closed as another opens is not two.
    events = sorted([(s, 1) for s, _ in spans.values()] + [(e, -1) for _, e in spans.values()])
    peak = now = 0
    for _, step in events:
        now += step
        peak = max(peak, now)
    return peak


def main():
    parser = argparse.ArgumentParser(description="A classroom of tetradio sync processes against one server.")
    parser.add_argument("build", nargs="?", default="build")
    parser.add_argument("--clients", type=int, default=30)
    parser.add_argument("--rate", default=DEFAULT_RATE, help="bytes a second a client gets (nginx syntax)")
    parser.add_argument("--no-peer", action="store_true", help="leave out the one-client run")
    parser.add_argument("--cap", type=float, default=0, help="real seconds a run may take (0: from the rate)")
    parser.add_argument("--keep", help="keep the run in this folder (new or empty)")
    parser.add_argument("--summary", help="write the figures as JSON to this file")
    parser.add_argument("--stop-server-after", type=float, default=None)
    args = parser.parse_args()

    if not 1 <= args.clients <= MAX_CLIENTS:
        die("--clients takes 1 to %d" % MAX_CLIENTS)
    per_second = rate_bytes(args.rate)
    build = os.path.abspath(args.build)
    exe = os.path.join(build, "app", "tetradio")
    book_out = os.path.join(build, "book-out")
    if not os.access(exe, os.X_OK):
        die("no executable %s: build first (make build)" % exe)
    packages = book_packages(book_out)
    per_client = sum(packages.values())
    cap = args.cap or 10 * per_client / per_second + 120

    if args.keep:
        if os.path.exists(args.keep) and os.listdir(args.keep):
            die("--keep %s: the folder is not empty" % args.keep)
        os.makedirs(args.keep, exist_ok=True)
        work = os.path.abspath(args.keep)
    else:
        work = tempfile.mkdtemp(prefix="tetradio-classroom.")

    # SIGTERM ends the run as Ctrl-C does: clients and server stopped, the work folder removed.
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    server = None
    try:
        print("classroom: %d clients, each limited to %s bytes a second (%d B/s; a 20 Mbit/s line shared by "
              "30 gives %d B/s)" % (args.clients, args.rate, per_second, 20_000_000 // 8 // 30))
        print("classroom: the book is %d packages, %s a client; the run is capped at %.0f s"
              % (len(packages), megabytes(per_client), cap), flush=True)
        server = Server(book_out, work, args.rate)
        print("classroom: server at " + server.base, flush=True)

        peer = None
        if not args.no_peer:
            [peer], _ = run_clients(["peer"], work, exe, server.book_file, cap)
            failure = peer.check(packages)
            if failure:
                die("the client alone failed, so no classroom: " + failure, 1)
            print("classroom: one client alone: %.1f s" % peer.seconds, flush=True)

        since = time.time()
        names = ["client-%02d" % (i + 1) for i in range(args.clients)]
        stop = (args.stop_server_after, server) if args.stop_server_after is not None else None
        clients, wall = run_clients(names, work, exe, server.book_file, cap, stop)
        server.stop()
        failures = [f for f in (c.check(packages) for c in clients) if f]

        entries = read_log(server.access_log, since)
        sent = sum(e["sent"] for e in entries)
        packages_sent = [e for e in entries if e["request"].startswith("GET ") and e["request"].endswith(".zip")]
        bodies = sum(e["body"] for e in packages_sent)
        needed = args.clients * per_client
        seconds = sorted(c.seconds for c in clients)
        figures = {
            "clients": args.clients, "rate": args.rate, "rateBytesPerSecond": per_second,
            "wallSeconds": wall, "clientSeconds": {"min": seconds[0], "median": statistics.median(seconds),
                                                    "max": seconds[-1]},
            "peerSeconds": peer.seconds if peer else None,
            "bytesSent": sent, "packageBytesSent": bodies, "bytesNeeded": needed, "requests": len(entries),
            "errorAnswers": sum(1 for e in entries if e["status"] >= 400),
            "peakConnections": peak_connections(entries), "failures": failures, "work": work,
        }

        print("classroom: total %.1f s; a client took min %.1f s, median %.1f s, max %.1f s"
              % (wall, seconds[0], statistics.median(seconds), seconds[-1]))
        if peer:
            print("classroom: %d clients over one alone: %.2fx (%.1f s / %.1f s)"
                  % (args.clients, wall / peer.seconds, wall, peer.seconds))
        print("classroom: the server sent %s for %s needed (%d x %s): %.4fx; package bodies %s (%.4fx); "
              "%d requests, %d answered with an error"
              % (megabytes(sent), megabytes(needed), args.clients, megabytes(per_client), sent / needed,
                 megabytes(bodies), bodies / needed, len(entries), figures["errorAnswers"]))
        if stop:
            print("classroom: (nginx logs a request when it ends: those the stop cut short are not counted)")
        print("classroom: peak concurrent connections at the server: %d" % figures["peakConnections"])
        print("classroom: failures: %d" % len(failures))
        for f in failures:
            print("classroom: failed " + f)
        if failures and not args.keep:
            print("classroom: the run's folder goes with it; --keep DIR keeps the clients' logs")
        if args.summary:
            with open(args.summary, "w", encoding="utf-8") as f:
                json.dump(figures, f, indent=2)
        return 1 if failures else 0
    except KeyboardInterrupt:
        print("\nclassroom: interrupted", file=sys.stderr)
        return 130
    finally:
        for p in STARTED:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if server:
            server.stop()
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
