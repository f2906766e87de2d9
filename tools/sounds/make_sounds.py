#!/usr/bin/env python3
"""Builds the app's voice lines, effects and music into the assets folder.

  voice.tsv     resource path <TAB> Romanian text; spoken by espeak-ng's Romanian voice
                (SSML for the pauses), trimmed, equalised and levelled by sox, stored as Ogg Vorbis
  effects.toml  sox recipes: parts played one after another (a list inside a part sounds at
                once), then post effects; stored as 16-bit WAV
  music.toml    scores of notes for tracks of General MIDI instruments, played by fluidsynth
                through a soundfont, reverberated by sox and stored as FLAC (loops) or Ogg
                Vorbis (songs); a song's words become timed lines beside it

Every output is levelled to the same loudness (RMS, with a peak ceiling) and written at the
mixer's rate (48 kHz), so the app converts nothing when it loads a sound. Runs are
deterministic (sox -R) and cached: an output is made again only when its recipe, this script
or the tools change. Tools are run with argument vectors, never through a shell.

  make_sounds.py --content content/sounds --out build/assets --work build/sound-work [--cache DIR]

With --cache, every finished output is also kept in that folder under its key, and an output
found there is copied instead of made: build trees sharing the folder make each sound once.
  make_sounds.py --content content/sounds --write-docs docs/VOICE_LINES.md
  make_sounds.py --content content/sounds --check-docs docs/VOICE_LINES.md
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tomllib
from xml.sax.saxutils import escape as xml_escape
from pathlib import Path

RATE = 48000
TARGET_RMS_DB = -20.0   # one loudness for everything
PEAK_CEILING_DB = -1.0
# The voice (docs/AUDIO.md says how these were chosen): espeak-ng's Romanian with the smoothest
# of its female variants, a little slower than an adult's pace and with a touch more melody.
VOICE_ARGS = ["-v", "ro+belinda", "-s", "130", "-p", "50", "-m"]
VOICE_RANGE = "high"
COMMA_PAUSE_MS = 320      # a breath at every comma, so a child can follow the parts
SENTENCE_PAUSE_MS = 520   # between the sentences of one line
# Warmth below, less of the synthesiser's buzz and hiss above, and a small room around it.
VOICE_FILTERS = ["highpass", "90", "equalizer", "250", "1.0q", "+2",
                 "equalizer", "3500", "1.5q", "-1.5", "treble", "-2", "8000",
                 "reverb", "18", "60", "25", "0", "0", "-10"]
CACHE_FILE = ".sounds-cache.json"
SCRIPT_VERSION = "2"

NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
SEMITONES = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
SAFE_PATH = re.compile(r"^[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*$")


class RecipeError(Exception):
    pass


def note_hz(name):
    m = NOTE_RE.match(name)
    if not m:
        raise RecipeError(f"not a note: {name!r}")
    letter, accidental, octave = m.groups()
    semis = SEMITONES[letter.upper()] + {"#": 1, "b": -1, "": 0}[accidental] + (int(octave) - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def expand_notes(args):
    """'@C5' in a recipe stands for the note's frequency in Hz."""
    return [f"{note_hz(a[1:]):.3f}" if a.startswith("@") else a for a in args]


def run(args, stdin=None):
    r = subprocess.run(args, input=stdin, capture_output=True)
    if r.returncode != 0:
        shown = " ".join(map(str, args[:12])) + (" …" if len(args) > 12 else "")
        raise RuntimeError(f"{shown}: {r.stderr.decode(errors='replace').strip()}")
    return r


def sox(*args):
    return run(["sox", "-R", *map(str, args)])


def stats(file):
    out = sox(file, "-n", "stats").stderr.decode()
    rms = peak = None
    for line in out.splitlines():
        if line.startswith("RMS lev dB"):
            rms = float(line.split()[3])
        elif line.startswith("Pk lev dB"):
            peak = float(line.split()[3])
    if rms is None or peak is None:
        raise RuntimeError(f"no level for {file}")
    return rms, peak


def level_gain(file):
    """Gain in dB that brings the file to the target loudness without passing the ceiling."""
    rms, peak = stats(file)
    if rms == float("-inf") or rms < -90:
        return 0.0
    return round(min(TARGET_RMS_DB - rms, PEAK_CEILING_DB - peak), 2)


def encode(src, dst, kind):
    """Every output is written at the mixer's rate, so the app never converts a sound on load."""
    gain = level_gain(src)
    dst.parent.mkdir(parents=True, exist_ok=True)
    tmp = dst.with_name(dst.stem + ".part" + dst.suffix)
    if kind == "ogg":
        sox(src, "-r", RATE, "-C", "4", tmp, "gain", gain)
    elif kind == "flac":
        sox(src, "-r", RATE, "-b", "16", tmp, "gain", gain)
    else:
        sox(src, "-r", RATE, "-b", "16", "-e", "signed-integer", tmp, "gain", gain)
    tmp.replace(dst)


# ---------- recipes ----------

def read_voice(content):
    lines = []
    seen = set()
    for n, raw in enumerate((content / "voice.tsv").read_text(encoding="utf-8").splitlines(), 1):
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        parts = raw.split("\t")
        if len(parts) != 2 or not parts[1].strip():
            raise RecipeError(f"voice.tsv:{n}: expected <resource path><TAB><text>")
        path, text = parts[0].strip(), parts[1].strip()
        check_path(path, f"voice.tsv:{n}")
        if path in seen:
            raise RecipeError(f"voice.tsv:{n}: {path} is listed twice")
        seen.add(path)
        lines.append({"path": path, "text": text})
    return lines


def check_path(path, where):
    if not SAFE_PATH.match(path):
        raise RecipeError(f"{where}: {path!r} is not a plain resource path (letters, digits, _ and /)")


def read_toml(content, name, key):
    file = content / name
    items = tomllib.loads(file.read_text(encoding="utf-8")).get(key, [])
    for item in items:
        check_path(item.get("path", ""), name)
        if "rate" in item:
            raise RecipeError(f"{name}: {item['path']}: no rate of its own; every sound is made at {RATE} Hz")
    return items


# ---------- voice ----------

def voice_markup(text):
    """The line as SSML: its text escaped, longer pauses at commas and between sentences."""
    spoken = xml_escape(text)
    spoken = re.sub(r",\s+", f',<break time="{COMMA_PAUSE_MS}ms"/> ', spoken)
    spoken = re.sub(r"([.!?])\s+(?=\S)", rf'\1<break time="{SENTENCE_PAUSE_MS}ms"/> ', spoken)
    return f'<speak><prosody range="{VOICE_RANGE}">{spoken}</prosody></speak>'


def make_voice(line, work, out):
    w = work / line["path"]
    w.mkdir(parents=True, exist_ok=True)
    spoken = w / "spoken.wav"
    # Text on stdin: nothing in it can be taken for an option.
    run(["espeak-ng", *VOICE_ARGS, "-b", "1", "-w", str(spoken), "--stdin"], stdin=voice_markup(line["text"]).encode("utf-8"))
    trimmed = w / "trimmed.wav"
    # Trimmed first, then padded, so the room's tail has space before the end.
    sox(spoken, "-e", "floating-point", "-b", "32", trimmed,
        "silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "reverse",
        "pad", "0.05", "0.2", *VOICE_FILTERS, "rate", "-v", RATE)
    encode(trimmed, out / (line["path"] + ".ogg"), "ogg")


# ---------- effects ----------

def render_part(part, file):
    """A part is one sox chain after a null input, or a list of them sounding together."""
    if isinstance(part, list):
        files = []
        for i, p in enumerate(part):
            f = file.with_name(f"{file.stem}_{i}.wav")
            render_part(p, f)
            files.append(f)
        if len(files) == 1:
            shutil.copy(files[0], file)
        else:
            sox("-m", *files, file)
        return
    sox("-n", "-r", RATE, "-c", "1", "-e", "floating-point", "-b", "32", file, *expand_notes(part.split()))


def make_effect(effect, work, out):
    w = work / effect["path"]
    w.mkdir(parents=True, exist_ok=True)
    parts = []
    for i, part in enumerate(effect["parts"]):
        f = w / f"part{i}.wav"
        render_part(part, f)
        parts.append(f)
    joined = w / "joined.wav"
    if len(parts) == 1:
        shutil.copy(parts[0], joined)
    else:
        sox(*parts, joined)
    done = w / "done.wav"
    post = expand_notes(effect.get("post", "").split())
    sox(joined, done, *post) if post else shutil.copy(joined, done)
    encode(done, out / (effect["path"] + ".wav"), "wav")


# ---------- music ----------

def samples(seconds):
    return max(1, int(round(seconds * RATE)))


def sample_at(seconds):
    return int(round(seconds * RATE))


def transpose(name, semis):
    if semis == 0 or name == "r" or not NOTE_RE.match(name):
        return name
    m = NOTE_RE.match(name)
    letter, accidental, octave = m.groups()
    midi = 60 + SEMITONES[letter.upper()] + 9 + {"#": 1, "b": -1, "": 0}[accidental] + (int(octave) - 4) * 12 + semis
    names = ["C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"]
    return f"{names[midi % 12]}{midi // 12 - 1}"


def parse_track(text, phrases, depth=0):
    """'C5:1 E5:0.5 C4+E4+G4:2 r:1 $A $A^12' → [(notes, beats)]; $NAME inserts a phrase of the
    song, $NAME^N the same phrase N semitones higher (^-N lower)."""
    if depth > 4:
        raise RecipeError("phrases nest too deep")
    events = []
    for token in text.split():
        if token.startswith("$"):
            name, _, shift = token[1:].partition("^")
            if name not in phrases:
                raise RecipeError(f"no phrase {name!r}")
            for notes, beats in parse_track(phrases[name], phrases, depth + 1):
                events.append(("+".join(transpose(n, int(shift or 0)) for n in notes.split("+")), beats))
            continue
        if ":" not in token:
            raise RecipeError(f"expected note:beats, got {token!r}")
        name, beats = token.rsplit(":", 1)
        events.append((name, float(beats)))
    return events


# General MIDI programs for the instrument names of the scores; a track may also name a
# program of its own ("program = 73").
PROGRAMS = {"piano": 0, "bell": 10, "musicbox": 10, "celesta": 8, "glockenspiel": 9, "xylophone": 13,
            "marimba": 12, "vibraphone": 11, "pluck": 46, "harp": 46, "guitar": 24, "flute": 73,
            "recorder": 74, "clarinet": 71, "oboe": 68, "pad": 48, "strings": 48, "choir": 52,
            "accordion": 21, "bass": 32, "ukulele": 24, "trumpet": 56, "horn": 60}
DRUM_KEYS = {"k": 36, "h": 42, "s": 38, "o": 46, "c": 49, "t": 45}
TICKS = 480  # per beat
SOUNDFONTS = ["/usr/share/sounds/sf2/TimGM6mb.sf2"]


def soundfont():
    for f in SOUNDFONTS:
        if Path(f).is_file():
            return f
    raise RuntimeError("no General MIDI soundfont (install timgm6mb-soundfont)")


def midi_number(name):
    m = NOTE_RE.match(name)
    if not m:
        raise RecipeError(f"not a note: {name!r}")
    letter, accidental, octave = m.groups()
    return 60 + SEMITONES[letter.upper()] + 9 + {"#": 1, "b": -1, "": 0}[accidental] + (int(octave) - 4) * 12


def track_events(track, channel, phrases, passes):
    """(tick, order, bytes) of one track: program, volume and pan, then its notes."""
    events = parse_track(track["notes"], phrases)
    drums = track["instrument"] == "drums"
    if not drums:
        program = track.get("program", PROGRAMS.get(track["instrument"]))
        if program is None:
            raise RecipeError(f"unknown instrument {track['instrument']!r}")
    vol = max(0, min(127, int(round(float(track.get("volume", 0.5)) * 160))))
    pan = max(0, min(127, int(round(64 + float(track.get("pan", 0.0)) * 63))))
    out = [(0, 0, bytes([0xB0 | channel, 7, vol])), (0, 0, bytes([0xB0 | channel, 10, pan]))]
    if not drums:
        out.append((0, 0, bytes([0xC0 | channel, int(program)])))
    velocity = int(track.get("velocity", 90))
    legato = float(track.get("legato", 0.92))
    beats_total = sum(b for _, b in events)
    for p in range(passes):
        at = p * beats_total
        for name, beats in events:
            if beats <= 0:
                raise RecipeError(f"note {name}:{beats} is too short")
            on = int(round(at * TICKS))
            off = int(round((at + beats * (1.0 if drums else legato)) * TICKS))
            at += beats
            if name == "r":
                continue
            for note in name.split("+"):
                if drums:
                    if note not in DRUM_KEYS:
                        raise RecipeError(f"unknown drum {note!r}")
                    key = DRUM_KEYS[note]
                else:
                    key = midi_number(note)
                out.append((on, 1, bytes([0x90 | channel, key, velocity])))
                out.append((max(on + 1, off), 0, bytes([0x80 | channel, key, 0])))
    return out, beats_total


def varlen(n):
    b = [n & 0x7F]
    n >>= 7
    while n:
        b.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(b)


def write_midi(file, events, tempo, end_tick):
    """A one-track standard MIDI file: note-offs before note-ons at the same tick."""
    body = bytearray()
    body += varlen(0) + bytes([0xFF, 0x51, 3]) + int(round(60_000_000 / tempo)).to_bytes(3, "big")
    last = 0
    for tick, _, data in sorted(events, key=lambda e: (e[0], e[1])):
        body += varlen(tick - last) + data
        last = tick
    body += varlen(max(0, end_tick - last)) + bytes([0xFF, 0x2F, 0])
    head = b"MThd" + (6).to_bytes(4, "big") + (0).to_bytes(2, "big") + (1).to_bytes(2, "big") + TICKS.to_bytes(2, "big")
    file.write_bytes(head + b"MTrk" + len(body).to_bytes(4, "big") + bytes(body))


def make_music(song, work, out):
    """The score becomes a MIDI file, played by fluidsynth through a General MIDI soundfont
    (its own reverb and chorus off), then reverberated, faded and levelled by sox."""
    w = work / song["path"]
    if w.exists():
        shutil.rmtree(w)
    w.mkdir(parents=True)
    tempo = float(song["tempo"])
    phrases = song.get("phrases", {})
    loop = song.get("loop", False)
    passes = 2 if loop else 1
    events, lengths, channel = [], set(), 0
    for track in song["track"]:
        ch = 9 if track["instrument"] == "drums" else channel
        if track["instrument"] != "drums":
            channel += 1 + (channel == 8)
            if channel > 15:
                raise RecipeError(f"{song['path']}: too many tracks")
        e, beats = track_events(track, ch, phrases, passes)
        events += e
        lengths.add(beats)
    if len(lengths) != 1:
        raise RecipeError(f"{song['path']}: tracks differ in length (beats: {sorted(lengths)})")
    beats = next(iter(lengths))
    mid = w / "score.mid"
    write_midi(mid, events, tempo, int(round(beats * passes * TICKS)) + TICKS * 4)
    rendered = w / "rendered.wav"
    run(["fluidsynth", "-n", "-i", "-q", "-R", "0", "-C", "0", "-r", str(RATE), "-g", "0.5",
         "-O", "float", "-T", "wav", "-F", str(rendered), soundfont(), str(mid)])
    reverb = song.get("reverb", "40 50 70").split()
    done = w / "done.wav"
    n = samples(beats * 60.0 / tempo)
    if loop:
        # Two passes were played; the second carries the tails of the first over its start,
        # so the loop has no seam.
        sox(rendered, done, "reverb", *reverb, "trim", f"{n}s", f"{n}s")
    else:
        fade = song.get("fade", 2.0)
        sox(rendered, done, "trim", "0", f"{n + samples(1.5)}s", "reverb", *reverb,
            "fade", "q", "0.01", "-0", str(fade))
    kind = song.get("format", "flac" if loop else "ogg")
    encode(done, out / (song["path"] + "." + kind), kind)
    if "words" in song:
        write_words(song, tempo, out)


def write_words(song, tempo, out):
    """The song's words as timed lines: [beat, text] pairs become {start, end, text} in
    seconds; a line lasts until the next one starts (an empty text ends the last)."""
    beat = 60.0 / tempo
    words = song["words"]
    lines = []
    for i, (at, text) in enumerate(words):
        if not text:
            continue
        end = words[i + 1][0] if i + 1 < len(words) else at + 4
        if end <= at:
            raise RecipeError(f"{song['path']}: the words must be in time order")
        lines.append({"start": round(at * beat, 3), "end": round(end * beat, 3), "text": text})
    f = out / (song["path"] + "_words.json")
    f.write_text(json.dumps({"lines": lines}, ensure_ascii=False, indent=1), encoding="utf-8")


# ---------- building ----------

def tool_versions():
    v = run(["sox", "--version"]).stdout.decode().strip()
    v += run(["espeak-ng", "--version"]).stdout.decode().strip()
    v += run(["fluidsynth", "--version"]).stdout.decode().strip()
    return v


def script_hash():
    return hashlib.sha256(Path(__file__).read_bytes()).hexdigest()


def job_list(content):
    jobs = []
    for line in read_voice(content):
        jobs.append(("voice", line["path"] + ".ogg", line, make_voice))
    for e in read_toml(content, "effects.toml", "effect"):
        jobs.append(("effect", e["path"] + ".wav", e, make_effect))
    for m in read_toml(content, "music.toml", "music"):
        kind = m.get("format", "flac" if m.get("loop", False) else "ogg")
        jobs.append(("music", m["path"] + "." + kind, m, make_music))
    return jobs


def drop_work_files(w):
    """The cache is of outputs: a finished job's work files are only disk. Folders inside are
    left alone, as they may belong to another recipe's path."""
    if not w.is_dir():
        return
    for f in w.iterdir():
        if f.is_file():
            f.unlink()
    try:
        w.rmdir()
    except OSError:
        pass


def cores():
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 2


def cached_path(cache, rel, key):
    return cache / key[:2] / (key + Path(rel).suffix)


def store(src, dest):
    """Copies under a name of this process, then renames: another tree may share the folder."""
    dest.parent.mkdir(parents=True, exist_ok=True)
    part = dest.with_name(f"{dest.name}.{os.getpid()}.part")
    shutil.copyfile(src, part)
    os.replace(part, dest)


def build(content, out, work, jobs_n, cache_dir=None):
    out.mkdir(parents=True, exist_ok=True)
    work.mkdir(parents=True, exist_ok=True)
    cache_path = out / CACHE_FILE
    try:
        cache = json.loads(cache_path.read_text())
    except (OSError, ValueError):
        cache = {}
    salt = SCRIPT_VERSION + script_hash() + tool_versions()
    todo = []
    wanted = {}
    shared = 0
    for kind, rel, recipe, fn in job_list(content):
        key = hashlib.sha256((salt + kind + json.dumps(recipe, sort_keys=True)).encode()).hexdigest()
        wanted[rel] = key
        if cache.get(rel) == key and (out / rel).exists():
            continue
        if cache_dir and cached_path(cache_dir, rel, key).exists():
            store(cached_path(cache_dir, rel, key), out / rel)
            cache[rel] = key
            shared += 1
            continue
        todo.append((rel, key, recipe, fn))
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs_n) as pool:
        futures = {pool.submit(fn, recipe, work, out): (rel, key) for rel, key, recipe, fn in todo}
        for f in concurrent.futures.as_completed(futures):
            rel, key = futures[f]
            try:
                f.result()
                cache[rel] = key
                if cache_dir:
                    store(out / rel, cached_path(cache_dir, rel, key))
                drop_work_files(work / Path(rel).with_suffix(""))
            except Exception as e:  # report every failure, then fail the build
                failures.append(f"{rel}: {e}")
    # Outputs whose recipe is gone are removed, so the assets match the recipes.
    for rel in list(cache):
        if rel not in wanted:
            (out / rel).unlink(missing_ok=True)
            del cache[rel]
    cache_path.write_text(json.dumps(cache, indent=1, sort_keys=True))
    # A song's words come with every build, so a song taken from the content cache has them too.
    for m in read_toml(content, "music.toml", "music"):
        if "words" in m:
            write_words(m, float(m["tempo"]), out)
    captions = {line["path"]: line["text"] for line in read_voice(content)}
    (out / "Sounds").mkdir(parents=True, exist_ok=True)
    (out / "Sounds" / "captions.json").write_text(json.dumps(captions, ensure_ascii=False, indent=1, sort_keys=True),
                                                  encoding="utf-8")
    print(f"sounds: {len(todo)} made, {len(wanted) - len(todo) - shared} up to date, "
          f"{shared} from the content cache, {len(failures)} failed")
    for f in failures:
        print("  " + f, file=sys.stderr)
    return 1 if failures else 0


def docs_text(content):
    lines = read_voice(content)
    out = ["# Voice lines", "",
           "Every spoken line of the app, generated at build time from `content/sounds/voice.tsv` by",
           "`tools/sounds/make_sounds.py` (espeak-ng, Romanian voice; shaped and levelled by sox, see",
           "[AUDIO.md](AUDIO.md)). Keep lines short: a sentence or two a child can follow. Each",
           "line is a resource path (an `AudioClip`; the clip's name is the last part) and its text, which",
           "the build also writes to `Sounds/captions.json` for captions. To add a line, add one line",
           "to `voice.tsv` and regenerate this page (`make_sounds.py --content content/sounds",
           "--write-docs docs/VOICE_LINES.md`); a test checks that the two agree.", "",
           "Games are numbered as their scenes: `cap1gameN` has the introduction `Sounds/Intros/c1iN`",
           "and the closing line `Sounds/Outros/c1oN`.", ""]
    groups = {}
    for line in lines:
        groups.setdefault(line["path"].rsplit("/", 1)[0], []).append(line)
    for folder, items in groups.items():
        out += [f"## {folder}", "", "| Resource | Text |", "|---|---|"]
        out += [f"| `{l['path']}` | {l['text'].replace('|', '/')} |" for l in items]
        out.append("")
    out += ["## Effects and music", "",
            "Effects are sox recipes in `content/sounds/effects.toml`; music and songs are scores in",
            "`music.toml`, played through a General MIDI soundfont by fluidsynth. Each song's words are",
            "written beside it as timed lines (`Songs/capN_words`) for its captions. All are levelled to",
            "the same loudness as the voice lines.", "", "| Resource | What it is |", "|---|---|"]
    for e in read_toml(content, "effects.toml", "effect") + read_toml(content, "music.toml", "music"):
        out.append(f"| `{e['path']}` | {e.get('about', '')} |")
    out.append("")
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--content", type=Path, required=True)
    ap.add_argument("--out", type=Path)
    ap.add_argument("--work", type=Path)
    ap.add_argument("--cache", type=Path)
    ap.add_argument("--jobs", type=int, default=cores())
    ap.add_argument("--write-docs", type=Path)
    ap.add_argument("--check-docs", type=Path)
    a = ap.parse_args()
    try:
        if a.write_docs:
            a.write_docs.write_text(docs_text(a.content), encoding="utf-8")
            return 0
        if a.check_docs:
            if a.check_docs.read_text(encoding="utf-8") != docs_text(a.content):
                print(f"{a.check_docs} is out of date: run make_sounds.py --write-docs {a.check_docs}", file=sys.stderr)
                return 1
            return 0
        if not a.out or not a.work:
            ap.error("--out and --work are needed to build")
        return build(a.content, a.out, a.work, a.jobs, a.cache)
    except RecipeError as e:
        print(f"sound recipes: {e}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
