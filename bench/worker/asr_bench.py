#!/usr/bin/env python3
"""ASR benchmark of the reference speech worker, driven directly over its IPC channel.

A set of dictations of one to three sentences is synthesised with several voices and speaking rates
(flite voices rms, slt, awb and kal16; espeak-ng at 140, 175 and 210 words per minute). The set is decoded
twice by one worker, with the whole audio of each dictation queued at once:

  - voice by voice: word error rate, sentence-break precision and recall (a ". " in the transcript counts
    when it falls where the text has a sentence end), and the decoding time per dictation; then the word
    error rate of short dictations (two to four words, under 1.5 s of speech);
  - with the voice changing at every dictation: word error rate, and how many transcripts differ from the
    first run (a transcript should not depend on who dictated before).

Then the latency after the key is released: dictations paced in real time (100 ms audio frames, as a
microphone delivers them), timed from dictation.stop to transcript.final, with the worker's own breakdown
of that time (SORVANE_WORKER_TIMING). Finally the time to `ready` and the worker's peak memory. Every
latency figure comes with the load average.

Then the Whisper engine on models with the real tiny and base architectures and random weights (written by
make-whisper-model; the decoder capped at three tokens per second of audio, what a real transcript of that
length has): the tail after the key is released and the real-time factor for 2, 5, 10 and 30 s
dictations paced in real time, and the worker's peak memory.

Last, the worker beside the raw engine (BUILD_DIR/bench/worker/raw-engine: pocketsphinx with the worker's
model and settings, nothing else): time to ready and the tail after the stop of dictations of 1, 2, 5, 10,
20 and 30 s paced in real time, for both in the same run, on the machine as it is and, with --busy, with two
CPU-bound processes running beside them on two cores; as ratios to the raw engine and to the quiet figure.

usage: asr_bench.py BUILD_DIR [--worker PATH] [--latency-only] [--model PATH] [--busy] [--beside-raw-only]
                    [--lengths 1,2,...] [--accuracy-only] [--whisper-only]
  --worker: another worker executable to measure; --latency-only: only the paced latency runs;
  --model: a model file or archive of your own (a Whisper .bin, say) measured like the reference model;
  --busy: the comparison with the raw engine on a busy machine as well; --beside-raw-only: only that
  comparison; --lengths: only these dictation lengths in it; --accuracy-only: only the word error rates
  and sentence breaks; --whisper-only: only the Whisper engine
"""
import json, os, random, re, shutil, socket, struct, subprocess, sys, tempfile, threading, time

# Dictations as spoken (the synthesisers read the punctuation) and as the transcript should read.
DICTATIONS = [
    ("The quick brown fox jumps over the lazy dog.", "the quick brown fox jumps over the lazy dog."),
    ("Please send the report to the team by Friday.", "please send the report to the team by friday."),
    ("I will call you back in five minutes.", "I will call you back in 5 minutes."),
    ("We need twenty one chairs for the meeting.", "we need 21 chairs for the meeting."),
    ("I think we should go. Tomorrow is better.", "I think we should go. tomorrow is better."),
    ("The project is almost finished. We only need to test it.",
     "the project is almost finished. we only need to test it."),
    ("Send me the file. Then we can talk about it.", "send me the file. then we can talk about it."),
    ("Thank you for your help yesterday. The children loved the garden.",
     "thank you for your help yesterday. the children loved the garden."),
    ("The train leaves at seven in the morning. Please do not be late.",
     "the train leaves at 7 in the morning. please do not be late."),
    ("When you get home, please call your mother.", "when you get home please call your mother."),
    ("If it rains tomorrow, we will stay inside and watch a movie.",
     "if it rains tomorrow we will stay inside and watch a movie."),
    ("My phone number has changed. I will send you the new one. Please write it down.",
     "my phone number has changed. I will send you the new one. please write it down."),
    ("The weather is nice today, so we can walk to the station.",
     "the weather is nice today so we can walk to the station."),
    ("Dinner is ready. Come to the table before it gets cold.",
     "dinner is ready. come to the table before it gets cold."),
    ("Remember to water the plants. They look very dry.", "remember to water the plants. they look very dry."),
    ("She bought two new books, and he bought a new lamp.", "she bought 2 new books and he bought a new lamp."),
    ("Turn left at the next corner. The office is on the right.",
     "turn left at the next corner. the office is on the right."),
    ("The price went up by ten percent last year.", "the price went up by 10 percent last year."),
    ("I am working from home this week. Call me if you need anything.",
     "I am working from home this week. call me if you need anything."),
    ("Good morning everyone. Let us start the meeting.", "good morning everyone. let us start the meeting."),
    ("Can you pick up some milk and bread on the way home?",
     "can you pick up some milk and bread on the way home."),
    ("After the meeting, we should write a short summary for the team.",
     "after the meeting we should write a short summary for the team."),
    ("The car is in the garage. The keys are on the kitchen table.",
     "the car is in the garage. the keys are on the kitchen table."),
    ("We can meet at the station at three. Bring your umbrella.",
     "we can meet at the station at 3. bring your umbrella."),
]
# Short dictations, under the 1.5 s of speech after which the worker trusts a dictation's own cepstral mean.
SHORT_DICTATIONS = [
    ("Thank you.", "thank you."), ("Good morning.", "good morning."), ("See you tomorrow.", "see you tomorrow."),
    ("Call me later.", "call me later."), ("Sounds good to me.", "sounds good to me."),
    ("Yes, please.", "yes please."), ("Not today.", "not today."), ("Send it now.", "send it now."),
    ("Happy birthday.", "happy birthday."), ("I am on my way.", "I am on my way."),
    ("Open the door.", "open the door."), ("What time is it?", "what time is it."),
]
# (name, command making a wav file from text); the espeak-ng voices differ in speaking rate.
VOICES = [(f"flite-{v}", ["flite", "-voice", v, "-o", "{wav}", "-t", "{text}"]) for v in ("rms", "slt", "awb", "kal16")]
VOICES += [(f"espeak-{rate}", ["espeak-ng", "-v", "en-us", "-s", str(rate), "-w", "{wav}", "{text}"])
           for rate in (140, 175, 210)]
PACED_VOICES = ("flite-rms", "flite-slt")  # the latency runs: every dictation in these voices
FRAME_BYTES = 3200  # 100 ms of 16 kHz 16-bit mono


def words(text):
    return re.sub(r"[^a-z0-9' ]", " ", text.lower()).split()


def sentence_ends(text):
    """Word counts after which a sentence ends inside the text (the final end is not a break)."""
    ends, count = set(), 0
    for token in text.split():
        count += len(words(token))
        if token[-1] in ".?!":
            ends.add(count)
    ends.discard(count)
    return ends


def alignment(ref, hyp):
    """Edit-distance alignment: the number of errors and, for each hypothesis position, the reference
    position it lines up with (a word boundary before hyp[j] maps to one before ref[i])."""
    n, m = len(ref), len(hyp)
    d = [[0] * (m + 1) for _ in range(n + 1)]
    for i in range(n + 1):
        d[i][0] = i
    for j in range(m + 1):
        d[0][j] = j
    for i in range(1, n + 1):
        for j in range(1, m + 1):
            d[i][j] = min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (ref[i - 1] != hyp[j - 1]))
    boundary = {m: n, 0: 0}
    i, j = n, m
    while i > 0 or j > 0:
        if i > 0 and j > 0 and d[i][j] == d[i - 1][j - 1] + (ref[i - 1] != hyp[j - 1]):
            i, j = i - 1, j - 1
        elif j > 0 and d[i][j] == d[i][j - 1] + 1:
            j -= 1
        else:
            i -= 1
        boundary.setdefault(j, i)
    return d[n][m], boundary


def score(reference, transcript):
    """(word errors, reference words, breaks found, breaks right, breaks expected)."""
    ref, hyp = words(reference), words(transcript)
    errors, boundary = alignment(ref, hyp)
    expected = sentence_ends(reference)
    found = right = 0
    count = 0
    for piece in transcript.split(". ")[:-1]:
        count += len(words(piece))
        found += 1
        right += boundary.get(count) in expected
    return errors, len(ref), found, right, len(expected)


class Worker:
    """One worker process on a socket pair, as the application runs it."""

    def __init__(self, bundle, home, timing_log=None, model=None, extra_env=None, cpus=None):
        self.sock, theirs = socket.socketpair()
        env = dict(os.environ)
        env.pop("SORVANE_MODEL_URL", None)
        env.update(extra_env or {})
        if timing_log:
            env["SORVANE_WORKER_TIMING"] = "1"
        self.stderr = open(timing_log, "a") if timing_log else subprocess.DEVNULL
        # The start arguments go on descriptor 4, each ended by NUL; also on the command line, where
        # workers built before that change read them (they hold only the scratch home here).
        environment = {"HOME_DIR": home}
        if model:
            environment["MODEL_URL"] = "file://" + os.path.abspath(model)
        arguments = [home, "app", json.dumps(environment)]
        start_file = os.memfd_create("sorvane-start-arguments")
        os.write(start_file, b"".join(a.encode() + b"\0" for a in arguments))
        os.lseek(start_file, 0, os.SEEK_SET)

        def hand_over():
            os.dup2(theirs.fileno(), 3)
            os.dup2(start_file, 4)
            if cpus:
                os.sched_setaffinity(0, cpus)

        started = time.monotonic()
        self.proc = subprocess.Popen([bundle, *arguments], env=env, close_fds=False, stderr=self.stderr,
                                     preexec_fn=hand_over)
        theirs.close()
        os.close(start_file)
        self.buffer = b""
        for m in self.messages():
            if m.get("type") == "models.status" and m.get("state") == "ready":
                break
            if m.get("state") == "error":
                raise SystemExit("model error: " + str(m.get("message")))
        self.ready_ms = (time.monotonic() - started) * 1000
        self.model = m.get("modelName", "?")

    def messages(self):
        while True:
            while len(self.buffer) >= 5:
                n, kind = struct.unpack("<IB", self.buffer[:5])
                if len(self.buffer) < 5 + n:
                    break
                payload, self.buffer = self.buffer[5:5 + n], self.buffer[5 + n:]
                if kind == 0:
                    yield json.loads(payload)
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit("the worker closed its channel")
            self.buffer += chunk

    def send(self, kind, payload):
        self.sock.sendall(struct.pack("<IB", len(payload), kind) + payload)

    def command(self, kind):
        self.send(0, json.dumps({"type": kind}, separators=(",", ":")).encode())

    def dictate(self, pcm, paced):
        """Returns (transcript, ms from dictation.stop to transcript.final)."""
        self.command("dictation.start")
        t0 = time.monotonic()
        for k, at in enumerate(range(0, len(pcm), FRAME_BYTES)):
            if paced:
                delay = t0 + (k + 1) * 0.1 - time.monotonic()  # a frame leaves once it is recorded
                if delay > 0:
                    time.sleep(delay)
            self.send(1, pcm[at:at + FRAME_BYTES])
        stopped = time.monotonic()
        self.command("dictation.stop")
        for m in self.messages():
            if m.get("type") == "transcript.final":
                return m["text"], (time.monotonic() - stopped) * 1000
            if m.get("type") == "error" and m.get("code") != "AUDIO_TOO_LONG":
                raise SystemExit(f"worker error {m.get('code')}: {m.get('message')}")

    def close(self):
        self.command("worker.shutdown")
        self.proc.wait(timeout=10)
        if self.stderr is not subprocess.DEVNULL:
            self.stderr.close()


def synthesise(text, command, tmp):
    wav, raw = os.path.join(tmp, "say.wav"), os.path.join(tmp, "say.raw")
    subprocess.run([a.replace("{wav}", wav).replace("{text}", text) for a in command], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["sox", wav, "-t", "raw", "-r", "16000", "-c", "1", "-b", "16", "-e", "signed-integer", raw],
                   check=True)
    return ROOM + open(raw, "rb").read() + ROOM


def room_noise(seconds, seed=7):
    """Quiet-room noise (about 20 dB, where the synthesisers' own pauses lie), as a microphone records
    before the first word and after the last."""
    rng = random.Random(seed)
    n = int(seconds * 16000)
    return struct.pack(f"<{n}h", *(int(rng.gauss(0, 10)) for _ in range(n)))


# The lead-in and tail of every dictation: the key is pressed before and released after speaking.
ROOM = room_noise(0.25)


def peak_rss_kb(pid, stop, out):
    while not stop.is_set():
        try:
            for line in open(f"/proc/{pid}/status"):
                if line.startswith("VmHWM:"):
                    out[0] = max(out[0], int(line.split()[1]))
        except OSError:
            pass
        time.sleep(0.2)


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p * (len(values) - 1) + 0.5))]


def load():
    return f"load {os.getloadavg()[0]:.2f}"


def accuracy(worker, audio, seconds):
    """Word error rate and sentence breaks voice by voice, then with the voice changing at every
    dictation."""
    # Voice by voice.
    blocked = {}
    for voice, _ in VOICES:
        for index in range(len(DICTATIONS)):
            blocked[voice, index] = worker.dictate(audio[voice, index], paced=False)
    print(f"\nvoice by voice, audio queued at once ({load()}):")
    print(f"  {'voice':<14}{'WER':>7}{'breaks P':>10}{'R':>7}")
    totals = [0] * 5
    per_voice = {}
    for (voice, index), (text, _) in blocked.items():
        got = score(DICTATIONS[index][1], text)
        per_voice.setdefault(voice, [0] * 5)
        for k in range(5):
            per_voice[voice][k] += got[k]
            totals[k] += got[k]

    def line(name, e, n, f, r, x):
        precision = f"{100.0 * r / f:.0f} %" if f else "-"
        print(f"  {name:<14}{100.0 * e / n:>5.1f} %{precision:>10}{100.0 * r / x:>5.0f} %")

    for voice, _ in VOICES:
        line(voice, *per_voice[voice])
    line("all", *totals)
    print(f"  sentence breaks: {totals[3]} right of {totals[2]} found, {totals[4]} expected")
    short = {}
    for voice, _ in VOICES:
        for index, (_, reference) in enumerate(SHORT_DICTATIONS):
            text = worker.dictate(audio[voice, "short", index], paced=False)[0]
            got = score(reference, text)
            short[voice] = [a + b for a, b in zip(short.get(voice, [0, 0]), got[:2])]
    print("  short dictations (" + ", ".join(
        f"{voice} {100.0 * e / n:.0f}" for voice, (e, n) in short.items()) +
          f"): word error rate {100.0 * sum(e for e, _ in short.values()) / sum(n for _, n in short.values()):.1f} %")
    decode = [ms for _, ms in blocked.values()]
    print(f"  decoding time per dictation: median {percentile(decode, 0.5):.0f} ms, "
          f"worst {max(decode):.0f} ms (real-time factor {sum(decode) / 1000 / seconds:.3f})")

    # The voice changes at every dictation.
    alternating = {}
    for index in range(len(DICTATIONS)):
        for k in range(len(VOICES)):
            voice = VOICES[(index + k) % len(VOICES)][0]
            alternating[voice, index] = worker.dictate(audio[voice, index], paced=False)
    errors = sum(score(DICTATIONS[i][1], t)[0] for (_, i), (t, _) in alternating.items())
    differ = sorted(key for key in blocked if blocked[key][0] != alternating[key][0])
    print(f"\nvoice changing at every dictation: word error rate "
          f"{100.0 * errors / totals[1]:.1f} %; transcripts that differ from the voice-by-voice run: "
          f"{len(differ)} of {len(blocked)}")
    for voice, index in differ[:5]:
        print(f"  {voice} {index:02d}: {blocked[voice, index][0]!r} / {alternating[voice, index][0]!r}")



def whisper_latency(build, bundle, tmp, speech):
    """The Whisper engine's tail and real-time factor on random-weight tiny and base models."""
    maker = os.path.join(build, "tests", "make-whisper-model")
    lengths = [2, 5, 10, 30]
    print(f"\nWhisper engine, random weights with the real architectures, decoder capped at 3 tokens per "
          f"second; dictations paced in real time, 3 of each length ({os.cpu_count()} cores):")
    print(f"  {'model':<8}{'ready':>8}" + "".join(f"{f'{n} s tail':>12}" for n in lengths) + f"{'RTF':>7}{'peak':>9}")
    for size in ["tiny", "base"]:
        model = os.path.join(build, "test-models", f"whisper-{size}.en-random.bin")
        if not os.path.exists(model):
            subprocess.run([maker, size, model], check=True)
        home = os.path.join(tmp, f"whisper-{size}")
        timing_log = os.path.join(tmp, f"whisper-{size}.log")
        worker = Worker(bundle, home, timing_log, model, {"SORVANE_WHISPER_TOKENS_PER_SECOND": "3"})
        peak, stop = [0], threading.Event()
        watcher = threading.Thread(target=peak_rss_kb, args=(worker.proc.pid, stop, peak))
        watcher.start()
        tails, decoded, audio_seconds = [], 0.0, 0.0
        try:
            for n in lengths:
                pcm = (speech * (1 + n * 32000 // max(1, len(speech))))[:n * 32000]
                runs = []
                for _ in range(3):
                    _, ms = worker.dictate(pcm, paced=True)
                    runs.append(ms)
                tails.append(percentile(runs, 0.5))
        finally:
            worker.close()
            stop.set()
            watcher.join()
        with open(timing_log) as log:
            for row in log:
                if row.startswith("Sorvane: worker timing "):
                    values = dict(part.split("=") for part in row.split()[3:])
                    decoded += float(values.get("windows-while-speaking", 0)) + float(values.get("last-window", 0))
        audio_seconds = 3 * sum(lengths)
        print(f"  {size:<8}{worker.ready_ms:>6.0f} ms" + "".join(f"{t:>9.0f} ms" for t in tails) +
              f"{decoded / 1000 / audio_seconds:>7.3f}{peak[0] / 1024:>6.0f} MB")
    print(f"  ({load()} at the end)")


def tail_dictations(audio, voice, lengths):
    """Dictations of each length in seconds, TAIL_RUNS[length] of them: the voice's dictations one after
    another, from a different one for each run, cut to the length with the room's quiet after the cut (the
    key is released a moment after the last sound)."""
    stream = b"".join(audio[voice, index] for index in range(len(DICTATIONS)))
    starts, at = [], 0
    for index in range(len(DICTATIONS)):
        starts.append(at)
        at += len(audio[voice, index])
    out = []
    for seconds in lengths:
        speech_bytes = seconds * 32000 - len(ROOM)
        for run in range(TAIL_RUNS[seconds]):
            begin = starts[(run * 5) % len(starts)]
            piece = (stream[begin:] + stream)[:speech_bytes]
            out.append((seconds, piece + ROOM))
    return out


# Dictations of each length in the comparison with the raw engine: more of the short ones, which vary more.
TAIL_RUNS = {1: 7, 2: 7, 5: 5, 10: 3, 20: 3, 30: 3}


def paced_run(bundle, home, dictations, cpus=None):
    """Time to ready and (length in seconds, ms from dictation.stop to transcript.final) per dictation."""
    worker = Worker(bundle, home, cpus=cpus)
    try:
        return worker.ready_ms, [(seconds, worker.dictate(pcm, paced=True)[1]) for seconds, pcm in dictations]
    finally:
        worker.close()


# The cores of a busy run: worker, raw engine and the CPU-bound processes share two, as on a two-core
# laptop, whatever the cores of the machine running the benchmark.
BUSY_CPUS = set(sorted(os.sched_getaffinity(0))[:2])


def cpu_hogs(count):
    """count CPU-bound processes on BUSY_CPUS, as a build or an indexer keeps a machine busy."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"],
                             preexec_fn=lambda: os.sched_setaffinity(0, BUSY_CPUS)) for _ in range(count)]


def beside_raw_engine(bundle, raw, home, audio, busy, lengths):
    voice = PACED_VOICES[0]
    dictations = tail_dictations(audio, voice, lengths)
    conditions = [("quiet", 0)] + ([("busy, 2 CPU-bound processes beside, on 2 cores", 2)] if busy else [])
    print(f"\nbeside the raw engine ({voice}, dictations of {', '.join(f'{n}' for n in lengths)} s paced in real "
          f"time, {', '.join(f'{TAIL_RUNS[n]}' for n in lengths)} of them; median ms after stop):")
    quiet = {}
    for name, hogs in conditions:
        running = cpu_hogs(hogs)
        try:
            time.sleep(1 if hogs else 0)
            cpus = BUSY_CPUS if hogs else None
            results = {label: paced_run(exe, home, dictations, cpus)
                       for label, exe in (("worker", bundle), ("raw", raw))}
        finally:
            for p in running:
                p.kill()
                p.wait()
        print(f"  {name} ({load()}):")
        (worker_ready, worker_ms), (raw_ready, raw_ms) = results["worker"], results["raw"]
        print(f"    ready: worker {worker_ready:.0f} ms, raw engine {raw_ready:.0f} ms "
              f"({worker_ready - raw_ready:+.0f} ms)")
        for seconds in lengths:
            w = percentile([ms for n, ms in worker_ms if n == seconds], 0.5)
            r = percentile([ms for n, ms in raw_ms if n == seconds], 0.5)
            line = f"    {seconds:>2} s: worker {w:>4.0f}, raw engine {r:>4.0f} ({w / max(r, 1e-3):.2f} x)"
            if hogs == 0:
                quiet[seconds] = w
            elif quiet.get(seconds):
                line += f"; {w / quiet[seconds]:.2f} x the quiet figure"
            print(line)


def main():
    args = sys.argv[1:]
    build = args[0] if args and not args[0].startswith("--") else "build"
    bundle = os.path.join(build, "resources", "app.bundle")
    if "--worker" in args:
        bundle = args[args.index("--worker") + 1]
    latency_only = "--latency-only" in args
    own_model = args[args.index("--model") + 1] if "--model" in args else None
    lengths = [int(n) for n in args[args.index("--lengths") + 1].split(",")] if "--lengths" in args \
        else sorted(TAIL_RUNS)
    if any(n not in TAIL_RUNS for n in lengths):
        raise SystemExit(f"--lengths: choose among {', '.join(str(n) for n in sorted(TAIL_RUNS))}")
    beside_raw_only = "--beside-raw-only" in args
    whisper_only = "--whisper-only" in args
    voices = [v for v in VOICES if (not latency_only or v[0] in PACED_VOICES) and
              (not beside_raw_only or v[0] == PACED_VOICES[0]) and (not whisper_only or v[0] == "flite-slt")]
    tmp = tempfile.mkdtemp(prefix="sorvane-asr-bench-")
    try:
        audio = {}
        for voice, command in voices:
            for index, (spoken, _) in enumerate(DICTATIONS):
                audio[voice, index] = synthesise(spoken, command, tmp)
        seconds = sum(len(p) for p in audio.values()) / 32000
        if not latency_only and not beside_raw_only and not whisper_only:
            for voice, command in voices:
                for index, (spoken, _) in enumerate(SHORT_DICTATIONS):
                    audio[voice, "short", index] = synthesise(spoken, command, tmp)
        print(f"set: {len(DICTATIONS)} dictations x {len(voices)} voices ({', '.join(v for v, _ in voices)}), "
              f"{seconds:.0f} s of audio, {sum(len(sentence_ends(r)) for _, r in DICTATIONS) * len(voices)} "
              f"sentence breaks")

        home = os.path.join(tmp, "home")
        worker = Worker(bundle, home, model=own_model)  # the first start brings the model into the models folder
        worker.close()
        raw = os.path.join(build, "bench", "worker", "raw-engine")
        if whisper_only:
            whisper_latency(build, bundle, tmp, b"".join(audio["flite-slt", i] for i in range(len(DICTATIONS))))
            return
        if beside_raw_only:
            beside_raw_engine(bundle, raw, home, audio, "--busy" in args, lengths)
            return
        timing_log = os.path.join(tmp, "timing.log")
        worker = Worker(bundle, home, timing_log, own_model)
        print(f"model: {worker.model}")
        peak, stop = [0], threading.Event()
        watcher = threading.Thread(target=peak_rss_kb, args=(worker.proc.pid, stop, peak))
        watcher.start()
        paced, timing_offset = [], 0
        try:
            print(f"ready {worker.ready_ms:.0f} ms after start (model in place), {load()}")

            if not latency_only:
                accuracy(worker, audio, seconds)
            if "--accuracy-only" in args:
                return

            # Real-time pacing: the time the user waits after releasing the key.
            paced_start_load = load()
            timing_offset = os.path.getsize(timing_log)
            paced = []
            for voice in PACED_VOICES:
                for index in range(len(DICTATIONS)):
                    text, ms = worker.dictate(audio[voice, index], paced=True)
                    paced.append((ms, voice, index, text))
            ms = [p[0] for p in paced]
            print(f"\nlatency after dictation.stop, audio paced in real time ({len(paced)} dictations in "
                  f"{', '.join(PACED_VOICES)}; {paced_start_load} at start, {load()} at end):")
            print(f"  median {percentile(ms, 0.5):.0f} ms, 90th percentile {percentile(ms, 0.9):.0f} ms, "
                  f"worst {max(ms):.0f} ms")
        finally:
            worker.close()
            stop.set()
            watcher.join()
        # The worker's own account of each paced dictation; the rest is the message path both ways.
        parts = {}
        with open(timing_log) as log:
            log.seek(timing_offset)
            rows = [row.split()[3:] for row in log if row.startswith("Sorvane: worker timing ")]
        for row, (total, *_) in zip(rows, paced):
            values = {name: float(value) for name, value in (part.split("=") for part in row)}
            values["message-path"] = total - sum(values.values())
            for name, value in values.items():
                parts.setdefault(name, []).append(value)
        if parts:
            print("  where it goes (median / worst, ms): " + ", ".join(
                f"{name} {percentile(v, 0.5):.1f} / {max(v):.1f}" for name, v in parts.items()))
        for m, voice, index, text in sorted(paced, reverse=True)[:3]:
            print(f"  {m:.0f} ms: {voice} {index:02d} {text!r}")
        print(f"\nworker peak memory (VmHWM): {peak[0] / 1024:.0f} MB; {os.cpu_count()} cores")
        if own_model:
            pass  # the raw engine runs the installed model only
        elif os.path.exists(raw):
            beside_raw_engine(bundle, raw, home, audio, "--busy" in args, lengths)
        else:
            print(f"\nno raw engine at {raw}: build the target raw-engine for the comparison")
        if not own_model:
            whisper_latency(build, bundle, tmp, b"".join(audio["flite-slt", i] for i in range(len(DICTATIONS)) if ("flite-slt", i) in audio))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
