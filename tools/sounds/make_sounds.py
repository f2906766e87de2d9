#!/usr/bin/env python3
"""Builds the app's voice lines, effects and music into the assets folder.

  voice.tsv     resource path <TAB> Romanian text; spoken by espeak-ng's Romanian voice,
                trimmed and levelled by sox, stored as Ogg Vorbis
  effects.toml  sox recipes: parts played one after another (a list inside a part sounds at
                once), then post effects; stored as 16-bit WAV
  music.toml    scores of notes for tracks of sox-made instruments, mixed, reverberated and
                stored as FLAC (loops) or Ogg Vorbis (songs)

Every output is levelled to the same loudness (RMS, with a peak ceiling). Runs are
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
from pathlib import Path

RATE = 48000
TARGET_RMS_DB = -20.0   # one loudness for everything
PEAK_CEILING_DB = -1.0
VOICE_ARGS = ["-v", "ro+f3", "-s", "140", "-p", "58"]
VOICE_RATE = 22050      # espeak-ng speaks at 22.05 kHz; the mixer converts on load
CACHE_FILE = ".sounds-cache.json"
SCRIPT_VERSION = "1"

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
    gain = level_gain(src)
    dst.parent.mkdir(parents=True, exist_ok=True)
    tmp = dst.with_name(dst.stem + ".part" + dst.suffix)
    if kind == "ogg":
        sox(src, "-C", "4", tmp, "gain", gain)
    elif kind == "flac":
        sox(src, "-b", "16", tmp, "gain", gain)
    else:
        sox(src, "-b", "16", "-e", "signed-integer", tmp, "gain", gain)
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
    return items


# ---------- voice ----------

def make_voice(line, work, out):
    w = work / line["path"]
    w.mkdir(parents=True, exist_ok=True)
    spoken = w / "spoken.wav"
    # Text on stdin: nothing in it can be taken for an option.
    run(["espeak-ng", *VOICE_ARGS, "-b", "1", "-w", str(spoken), "--stdin"], stdin=line["text"].encode("utf-8"))
    trimmed = w / "trimmed.wav"
    sox(spoken, "-e", "floating-point", "-b", "32", trimmed,
        "silence", "1", "0.02", "0.5%", "reverse", "silence", "1", "0.02", "0.5%", "reverse",
        "highpass", "70", "pad", "0.05", "0.15", "rate", "-v", VOICE_RATE)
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


def instrument_chain(instrument, hz, n):
    """(channels, sox arguments) that make one note of n samples; two-partial instruments
    are made on two channels and mixed down."""
    sec = n / RATE
    s = f"{n}s"
    if instrument == "pluck":
        return 1, ["synth", s, "pluck", hz, "fade", "q", "0.003", s, f"{max(1, int(n * 0.3))}s"]
    if instrument == "bell":
        # Two partials with a long decay: a music box.
        return 2, ["synth", s, "sine", hz, "sine", hz * 2.0, "remix", "1v0.8,2v0.2",
                   "fade", "l", "0.002", s, f"{max(1, n - 96)}s"]
    if instrument == "flute":
        return 2, ["synth", s, "sine", hz, "sine", hz * 2.0, "remix", "1v0.9,2v0.1",
                   "tremolo", "5.5", "8", "fade", "h", f"{min(0.04, sec / 4):.4f}", s, f"{max(1, int(n * 0.25))}s"]
    if instrument == "pad":
        return 1, ["synth", s, "sine", hz, "fade", "h", f"{min(0.15, sec / 3):.4f}", s, f"{max(1, int(n * 0.3))}s"]
    if instrument == "bass":
        return 1, ["synth", s, "triangle", hz, "lowpass", "900",
                   "fade", "h", "0.01", s, f"{max(1, int(n * 0.2))}s"]
    raise RecipeError(f"unknown instrument {instrument!r}")


def drum_chain(kind, n):
    hit = {"k": ("0.16", ["synth", "0.16", "sine", "120:45", "fade", "0", "0.16", "0.13"]),
           "h": ("0.05", ["synth", "0.05", "whitenoise", "highpass", "7000", "fade", "0", "0.05", "0.045", "gain", "-9"]),
           "s": ("0.12", ["synth", "0.12", "pinknoise", "bandpass", "1800", "1.2q", "fade", "0", "0.12", "0.1", "gain", "-4"])}
    if kind not in hit:
        raise RecipeError(f"unknown drum {kind!r}")
    length, chain = hit[kind]
    hit_n = samples(float(length))
    if n <= hit_n:
        return chain + ["trim", "0", f"{n}s"]
    return chain + ["pad", "0", f"{n - hit_n}s"]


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


def render_track(track, tempo, phrases, w, index):
    events = parse_track(track["notes"], phrases)
    beat = 60.0 / tempo
    instrument = track["instrument"]
    files = []
    at = 0.0
    out_fmt = ["-e", "floating-point", "-b", "32", "-c", "1"]
    for i, (name, beats) in enumerate(events):
        # Note ends fall on exact sample positions of the beat grid, so tracks never drift.
        n = sample_at((at + beats) * beat) - sample_at(at * beat)
        at += beats
        if n <= 0:
            raise RecipeError(f"note {name}:{beats} is too short")
        f = w / f"t{index}_{i:04d}.wav"
        if name == "r":
            sox("-r", RATE, "-n", *out_fmt, f, "trim", "0", f"{n}s")
        elif instrument == "drums":
            sox("-r", RATE, "-n", *out_fmt, f, *drum_chain(name, n))
        else:
            parts = []
            for k, note in enumerate(name.split("+")):
                channels, chain = instrument_chain(instrument, note_hz(note), n)
                pf = w / f"t{index}_{i:04d}_{k}.wav"
                # The silent input has as many channels as the instrument has partials.
                sox("-r", RATE, "-c", channels, "-n", *out_fmt, pf, *chain)
                parts.append(pf)
            if len(parts) == 1:
                parts[0].replace(f)
            else:
                sox("-m", *parts, f)  # a chord
        files.append(f)
    return files, at


def make_music(song, work, out):
    w = work / song["path"]
    if w.exists():
        shutil.rmtree(w)
    w.mkdir(parents=True)
    tempo = float(song["tempo"])
    phrases = song.get("phrases", {})
    tracks = []
    lengths = set()
    for i, track in enumerate(song["track"]):
        files, beats = render_track(track, tempo, phrases, w, i)
        lengths.add(beats)
        t = w / f"track{i}.wav"
        vol = float(track.get("volume", 0.5))
        pan = float(track.get("pan", 0.0))  # -1 left … 1 right
        sox(*files, t, "remix", f"1v{vol * min(1.0, 1 - pan):.3f}", f"1v{vol * min(1.0, 1 + pan):.3f}")
        tracks.append(t)
    if len(lengths) != 1:
        raise RecipeError(f"{song['path']}: tracks differ in length (beats: {sorted(lengths)})")
    mix = w / "mix.wav"
    sox("-m", *tracks, mix) if len(tracks) > 1 else shutil.copy(tracks[0], mix)
    reverb = song.get("reverb", "40 50 70").split()
    done = w / "done.wav"
    if song.get("loop", False):
        # Reverberate two passes and keep the second, so the tail of the end sounds over the
        # start and the loop has no seam.
        n = samples(next(iter(lengths)) * 60.0 / tempo)
        sox(mix, mix, done, "reverb", *reverb, "trim", f"{n}s", f"{n}s")
    else:
        fade = song.get("fade", 2.0)
        sox(mix, done, "pad", "0", "1.5", "reverb", *reverb, "fade", "q", "0.01", "-0", str(fade))
    kind = song.get("format", "flac" if song.get("loop", False) else "ogg")
    rate = int(song.get("rate", RATE))
    final = w / "final.wav"
    sox(done, "-r", rate, final)
    encode(final, out / (song["path"] + "." + kind), kind)


# ---------- building ----------

def tool_versions():
    v = run(["sox", "--version"]).stdout.decode().strip()
    v += run(["espeak-ng", "--version"]).stdout.decode().strip()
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
           "`tools/sounds/make_sounds.py` (espeak-ng, Romanian voice; trimmed and levelled by sox). Each",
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
            "Made from the sox recipes in `content/sounds/effects.toml` and `music.toml`, levelled to the",
            "same loudness as the voice lines.", "", "| Resource | What it is |", "|---|---|"]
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
