#!/usr/bin/env python3
"""ASR benchmark: synthesises varied dictation sentences with flite (voices rms and slt, 16 kHz), runs the
self-test in folder mode on them and prints word error rate, latency after stop, real-time factor and the
worker's peak memory. Then drives the worker directly with a 10-second dictation paced in real time and
prints the time from start to `ready` and the latency after `dictation.stop`.

usage: asr_bench.py BUILD_DIR
"""
import json, os, re, shutil, socket, struct, subprocess, sys, tempfile, threading, time

# (what flite says, what the transcript should read; pieces joined by a pause of PAUSE seconds)
SENTENCES = [
    (["the quick brown fox jumps over the lazy dog"], "the quick brown fox jumps over the lazy dog"),
    (["please send the report to the team by friday"], "please send the report to the team by friday"),
    (["i will call you back in five minutes"], "I will call you back in 5 minutes"),
    (["we need twenty one chairs for the meeting"], "we need 21 chairs for the meeting"),
    (["the weather is nice today"], "the weather is nice today"),
    (["can you pick up some milk and bread on the way home"], "can you pick up some milk and bread on the way home"),
    (["my phone number has changed"], "my phone number has changed"),
    (["let us meet at the station at three"], "let us meet at the station at 3"),
    (["thank you for your help yesterday"], "thank you for your help yesterday"),
    (["the train leaves at seven in the morning"], "the train leaves at 7 in the morning"),
    (["i think we should go", "tomorrow is better"], "I think we should go. tomorrow is better"),
    (["remember to water the plants"], "remember to water the plants"),
    (["the project is almost finished", "we only need to test it"], "the project is almost finished. we only need to test it"),
    (["she bought two new books"], "she bought 2 new books"),
    (["turn left at the next corner"], "turn left at the next corner"),
    (["the children are playing in the garden"], "the children are playing in the garden"),
    (["please close the window before you leave"], "please close the window before you leave"),
    (["dinner is ready"], "dinner is ready"),
    (["the price went up by ten percent last year"], "the price went up by 10 percent last year"),
    (["i am working from home this week"], "I am working from home this week"),
    (["send me the file", "then we can talk about it"], "send me the file. then we can talk about it"),
    (["good morning everyone"], "good morning everyone"),
]
VOICES = ["rms", "slt"]
PAUSE = 0.8


def words(text):
    return re.sub(r"[^a-z0-9' ]", " ", text.lower()).split()


def edit_distance(a, b):
    row = list(range(len(b) + 1))
    for i, x in enumerate(a, 1):
        prev, row[0] = row[0], i
        for j, y in enumerate(b, 1):
            prev, row[j] = row[j], min(row[j] + 1, row[j - 1] + 1, prev + (x != y))
    return row[len(b)]


def synthesise(pieces, voice, path, tmp):
    parts = []
    for k, text in enumerate(pieces):
        wav = os.path.join(tmp, f"piece{k}.wav")
        subprocess.run(["flite", "-voice", voice, "-t", text, "-o", wav], check=True)
        parts.append(wav)
        if k + 1 < len(pieces):
            gap = os.path.join(tmp, f"gap{k}.wav")
            subprocess.run(["sox", "-n", "-r", "16000", "-c", "1", "-b", "16", gap, "trim", "0", str(PAUSE)], check=True)
            parts.append(gap)
    subprocess.run(["sox", *parts, "-r", "16000", "-c", "1", "-b", "16", path], check=True)


def peak_rss_kb(parent_pid, stop, out):
    """Largest VmHWM of app.bundle children of parent_pid while the run lasts."""
    while not stop.is_set():
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                stat = open(f"/proc/{pid}/stat").read()
                if "(app.bundle)" not in stat or int(stat.rsplit(")", 1)[1].split()[1]) != parent_pid:
                    continue
                for line in open(f"/proc/{pid}/status"):
                    if line.startswith("VmHWM:"):
                        out[0] = max(out[0], int(line.split()[1]))
            except (OSError, IndexError, ValueError):
                pass
        time.sleep(0.05)


def frame(kind, payload):
    return struct.pack("<IB", len(payload), kind) + payload


def message(kind):
    return frame(0, json.dumps({"type": kind}, separators=(",", ":")).encode())


def paced_dictation(bundle, home, pcm):
    """Starts the worker, waits for ready, sends pcm in 100 ms frames in real time; returns
    (seconds to ready, ms from dictation.stop to the transcript, transcript)."""
    ours, theirs = socket.socketpair()
    env = json.dumps({"HOME_DIR": home})
    start = time.monotonic()
    proc = subprocess.Popen([bundle, home, "app", env], close_fds=False,
                            preexec_fn=lambda: os.dup2(theirs.fileno(), 3))
    theirs.close()
    buffer = b""

    def messages():
        nonlocal buffer
        while True:
            while len(buffer) >= 5:
                n, _ = struct.unpack("<IB", buffer[:5])
                if len(buffer) < 5 + n:
                    break
                payload, buffer = buffer[5:5 + n], buffer[5 + n:]
                yield json.loads(payload)
            chunk = ours.recv(65536)
            if not chunk:
                return
            buffer += chunk

    stream = messages()
    ready_s = None
    for m in stream:
        if m.get("type") == "models.status" and m.get("state") == "ready":
            ready_s = time.monotonic() - start
            break
        if m.get("state") == "error":
            raise SystemExit("model error: " + str(m.get("message")))
    ours.sendall(message("dictation.start"))
    t0 = time.monotonic()
    for k, at in enumerate(range(0, len(pcm), 3200)):
        delay = t0 + k * 0.1 - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        ours.sendall(frame(1, pcm[at:at + 3200]))
    stopped = time.monotonic()
    ours.sendall(message("dictation.stop"))
    text = None
    for m in stream:
        if m.get("type") == "transcript.final":
            text = m["text"]
            break
    latency_ms = (time.monotonic() - stopped) * 1000
    ours.sendall(message("worker.shutdown"))
    proc.wait(timeout=10)
    return ready_s, latency_ms, text


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    selftest = os.path.join(build, "src", "tools", "selftest", "sorvane-selftest")
    bundle = os.path.join(build, "resources", "app.bundle")
    tmp = tempfile.mkdtemp(prefix="sorvane-asr-bench-")
    try:
        folder = os.path.join(tmp, "audio")
        os.makedirs(folder)
        expected = {}
        for i, (pieces, reference) in enumerate(SENTENCES):
            for voice in VOICES:
                name = f"{i:02d}-{voice}.wav"
                synthesise(pieces, voice, os.path.join(folder, name), tmp)
                expected[name] = reference
        home = os.path.join(tmp, "home")
        env = dict(os.environ, SORVANE_SELFTEST=folder, SORVANE_HOME=home)
        env.pop("SORVANE_MODEL_URL", None)
        # First run brings the system model into the models folder; the measured run finds it in place.
        warm = os.path.join(tmp, "warm")
        os.makedirs(warm)
        shutil.copy(os.path.join(folder, "17-rms.wav"), warm)
        subprocess.run([selftest], env=dict(env, SORVANE_SELFTEST=warm), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        started = time.monotonic()
        proc = subprocess.Popen([selftest], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        peak, stop = [0], threading.Event()
        watcher = threading.Thread(target=peak_rss_kb, args=(proc.pid, stop, peak))
        watcher.start()
        out, err = proc.communicate()
        stop.set()
        watcher.join()
        wall = time.monotonic() - started
        if proc.returncode != 0:
            print(err, file=sys.stderr)
            raise SystemExit(f"self-test failed with status {proc.returncode}")

        errors = total = 0
        latencies, audio_ms, sentence_breaks, breaks_expected = [], 0, 0, 0
        for line in out.splitlines():
            r = json.loads(line)
            ref, hyp = words(expected[r["file"]]), words(r["text"])
            errors += edit_distance(ref, hyp)
            total += len(ref)
            latencies.append(r["latencyMs"])
            audio_ms += r["audioMs"]
            breaks_expected += expected[r["file"]].count(". ")
            sentence_breaks += r["text"].count(". ")
            print(f"  {r['file']}: {r['text']!r} ({r['latencyMs']} ms)")
        print(f"files: {len(latencies)} ({len(SENTENCES)} sentences x voices {', '.join(VOICES)}), audio {audio_ms / 1000:.1f} s")
        print(f"word error rate: {100.0 * errors / total:.1f} % ({errors} errors / {total} words)")
        print(f"sentence breaks from {PAUSE} s pauses: {sentence_breaks} found, {breaks_expected} expected")
        print(f"latency after stop (whole file queued at once): mean {sum(latencies) / len(latencies):.0f} ms, "
              f"worst {max(latencies)} ms")
        print(f"real-time factor (decoding time / audio time): {sum(latencies) / audio_ms:.2f}")
        print(f"self-test wall time: {wall:.1f} s")
        print(f"worker peak memory (VmHWM): {peak[0] / 1024:.0f} MB")

        # A 10-second dictation paced in real time, as a microphone delivers it.
        ten = os.path.join(tmp, "ten.raw")
        pieces = [os.path.join(folder, f"{i:02d}-slt.wav") for i in (0, 1, 5, 12)]
        subprocess.run(["sox", *pieces, "-t", "raw", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer",
                        ten, "trim", "0", "10"], check=True)
        pcm = open(ten, "rb").read()
        ready_s, latency_ms, text = paced_dictation(bundle, home, pcm)
        print(f"paced {len(pcm) / 32000:.1f} s dictation: ready {ready_s * 1000:.0f} ms after start (model in place), "
              f"transcript {latency_ms:.0f} ms after dictation.stop")
        print(f"  {text!r}")
        print(f"load average: {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
