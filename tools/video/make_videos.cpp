// Content build step for videos: draws every frame of each film from the recipes in
// content/video/videos.json (our SVG pictures and Twemoji characters rasterised by rsvg-convert,
// text through SDL_ttf), synthesises its tunes and has espeak-ng speak its lines, then hands
// frames and sound to the ffmpeg CLI (H.264 + AAC in MP4). Programs run with argument vectors,
// never through a shell. A film whose recipe and sources did not change is not made again.
//   kiv_make_videos --recipes FILE --svg DIR [--svg DIR...] --twemoji DIR --fonts DIR [--fonts DIR...]
//                   --work DIR --out DIR [--cache DIR] [--jobs N] [--only FILE]
// With --cache, finished films are also kept there under their recipe's key, and a film found
// there is copied instead of made: build trees sharing the folder make each film once.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Passed to each spawned program, which so inherits this process's environment.
extern char** environ;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Part of every film's key. Code changes do not alter the key by themselves, so a change in how
// films are drawn or mixed needs a new value here, or films already made stay as they are.
constexpr const char* kToolVersion = "videos-4";
// Samples per second of the mixed track. The ffmpeg filter graph in makeVideo spells out 48000 as
// well, so the two must change together.
constexpr int kRate = 48000;

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "kiv_make_videos: " << what << "\n";
  std::exit(1);
}

struct Options {
  fs::path recipes, twemoji, work, out, cache;
  std::vector<fs::path> svgDirs, fontDirs;
  // Name of the one film to make; when empty, all films are made and main may share them out among
  // workers.
  std::string only;
  int jobs = 0;  // films made at once; 0: one per core this process may use, as memory allows
};

// ---- processes --------------------------------------------------------------------------------
std::vector<char*> argvOf(const std::vector<std::string>& args) {
  // The pointers borrow the strings' own memory, so args must outlive the result and stay
  // unchanged. The closing null marks the end of the list for the spawn call.
  std::vector<char*> v;
  for (const auto& a : args) v.push_back(const_cast<char*>(a.c_str()));
  v.push_back(nullptr);
  return v;
}

// Files in the work and cache folders are written under a name of this process and renamed
// when complete: films made at once, and other build trees, share those folders.
fs::path partialOf(const fs::path& final) {
  fs::path p = final;
  // Added after the full name, in the same folder, so the later rename replaces the target in one
  // step: a.png becomes a.png.4242.part for process 4242.
  p += "." + std::to_string(getpid()) + ".part";
  return p;
}

// Waits for the program to end. Death by a signal counts as failure just like a non-zero exit. The
// last argument goes into the message, so callers put the telling one there: the SVG source or the
// spoken line.
void run(const std::vector<std::string>& args) {
  auto argv = argvOf(args);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) fail("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(args[0] + " failed (" + args.back() + ")");
}

// A child whose standard input is a pipe we write into.
struct PipedChild {
  pid_t pid = 0;
  int fd = -1;
  // Starts the program with the pipe's read end as its standard input and keeps the write end in
  // fd. Finish must be called, as there is no destructor that closes the pipe or collects the
  // child.
  explicit PipedChild(const std::vector<std::string>& args) {
    int p[2];
    if (pipe(p) != 0) fail("no pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, p[0], 0);
    // If the child kept a copy of the write end, it would never see the end of its input.
    posix_spawn_file_actions_addclose(&fa, p[1]);
    auto argv = argvOf(args);
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) fail("cannot start " + args[0]);
    posix_spawn_file_actions_destroy(&fa);
    // With the parent's copy of the read end closed, writing after the child has died gives an
    // error instead of blocking on a full pipe.
    close(p[0]);
    fd = p[1];
  }
  // A pipe may take fewer bytes than offered, hence the loop. The call blocks while the encoder is
  // behind, so frames do not pile up in memory.
  void Write(const void* data, std::size_t n) {
    auto* b = static_cast<const char*>(data);
    while (n > 0) {
      ssize_t w = ::write(fd, b, n);
      if (w <= 0) fail("the encoder stopped taking frames");
      b += w;
      n -= static_cast<std::size_t>(w);
    }
  }
  // The pipe is closed before waiting: ffmpeg finishes the film only once its input ends, and
  // waiting first would hang both sides.
  void Finish(const std::string& what) {
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("ffmpeg failed on " + what);
  }
};

// ---- small helpers ----------------------------------------------------------------------------
std::string readFile(const fs::path& p) {
  // A file that cannot be opened yields an empty string, not an error, so callers that care test
  // for existence themselves.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The product wraps at 64 bits, as intended for a hash. The results name rasterised pictures,
// spoken lines and cached films and are compared with stamp files, so any change here makes all of
// those be produced again.
std::uint64_t fnv1a(const std::string& s, std::uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// The length, counting the '#', picks the form: #rrggbb is opaque, #rrggbbaa carries its own
// alpha. "#ff8000" gives 255, 128, 0, 255.
SDL_Color parseColor(const std::string& hex) {
  unsigned r = 255, g = 255, b = 255, a = 255;
  if (hex.size() == 7) std::sscanf(hex.c_str(), "#%02x%02x%02x", &r, &g, &b);
  else if (hex.size() == 9) std::sscanf(hex.c_str(), "#%02x%02x%02x%02x", &r, &g, &b, &a);
  else fail("bad colour \"" + hex + "\"");
  return {static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b), static_cast<Uint8>(a)};
}

// "C5", "F#4", "Bb3" → Hz.
double noteHz(const std::string& n) {
  // Semitones from the A of the same octave. Octave numbers change at C, so C to G lie below that
  // A.
  static const std::map<char, int> base{{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4}, {'G', -2}, {'A', 0}, {'B', 2}};
  if (n.size() < 2 || !base.count(n[0])) fail("bad note \"" + n + "\"");
  int semi = base.at(n[0]);
  std::size_t i = 1;
  if (n[i] == '#') ++semi, ++i;
  else if (n[i] == 'b') --semi, ++i;
  int octave = std::atoi(n.c_str() + i);
  // "C5" is -9 + 12 = 3 semitones above A4, about 523.25 Hz; "Bb3" is 2 - 1 - 12 = -11, about
  // 233.08 Hz.
  return 440.0 * std::pow(2.0, (semi + (octave - 4) * 12) / 12.0);
}

// ---- easing -----------------------------------------------------------------------------------
double ease(const std::string& name, double t) {
  using std::numbers::pi;
  // t runs from 0 to 1, and the curves start at 0 and end at 1, so keyed lands on its key values.
  // "back" and "elastic" pass 1 on the way, which callers must bear for values such as alpha.
  if (name == "linear" || name.empty()) return t;
  if (name == "in") return t * t;
  if (name == "out") return 1 - (1 - t) * (1 - t);
  if (name == "inOut") return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
  if (name == "sine") return -(std::cos(pi * t) - 1) / 2;
  if (name == "back") {
    const double c1 = 1.70158, c3 = c1 + 1;
    // Overshoots by about a tenth before settling: t = 0.6 gives roughly 1.099.
    return 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
  }
  if (name == "bounce") {
    const double n1 = 7.5625, d1 = 2.75;
    if (t < 1 / d1) return n1 * t * t;
    // Each rebound is a parabola whose lowest point, top, lies at centre / 2.75. The first one
    // dips to 0.75 at t = 0.545 and is back at 1 when the next begins.
    auto arc = [&](double centre, double top) { const double u = t - centre / d1; return n1 * u * u + top; };
    if (t < 2 / d1) return arc(1.5, 0.75);
    if (t < 2.5 / d1) return arc(2.25, 0.9375);
    return arc(2.625, 0.984375);
  }
  if (name == "elastic") {
    // The ends are returned as they are, because the formula misses the target slightly: at t = 1
    // it gives about 1.0005.
    if (t <= 0 || t >= 1) return t;
    return std::pow(2, -10 * t) * std::sin((t * 10 - 0.75) * (2 * pi / 3)) + 1;
  }
  fail("unknown easing \"" + name + "\"");
}

// ---- pictures and text ------------------------------------------------------------------------
struct Picture {
  // Owned by the Library whose cache holds this entry; copies of a Picture share the texture and
  // must not destroy it.
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
};

class Library {
 public:
  // Keeps references to the options and picture definitions and a bare renderer pointer, so all
  // three must outlive the Library.
  Library(const Options& o, const json& pictures, SDL_Renderer* r) : opt_(o), defs_(pictures), renderer_(r) {}
  ~Library() {
    for (auto& [k, p] : cache_) SDL_DestroyTexture(p.texture);
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
  }

  // "twemoji" wins over "svg" when both are given. The SVG folders are searched in command line
  // order and the first match is taken. A twemoji path is returned without looking whether the
  // file exists; Get does that.
  fs::path SourceOf(const std::string& name) const {
    if (!defs_.contains(name)) fail("unknown picture \"" + name + "\"");
    const json& d = defs_.at(name);
    if (d.contains("twemoji")) return opt_.twemoji / (d.at("twemoji").get<std::string>() + ".svg");
    std::string svg = d.at("svg").get<std::string>();
    for (const auto& dir : opt_.svgDirs)
      if (fs::exists(dir / (svg + ".svg"))) return dir / (svg + ".svg");
    fail("picture \"" + name + "\": no recipe " + svg + ".svg");
  }

  const Picture& Get(const std::string& name) {
    // Entries stay at a fixed address in a std::map, so a returned reference remains valid while
    // further pictures are loaded.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    const json& d = defs_.at(name);
    int w = 0, h = 0;
    // "size" is either [width, height] or one number for a square.
    if (d.at("size").is_array()) {
      w = d.at("size")[0];
      h = d.at("size")[1];
    } else {
      w = h = d.at("size").get<int>();
    }
    fs::path src = SourceOf(name);
    if (!fs::exists(src)) fail("picture \"" + name + "\": " + src.string() + " does not exist");
    // The size and a hash of the SVG's content are part of the file name, so an edited source or a
    // new size leads to a new PNG instead of a stale one.
    fs::path png = opt_.work / "pictures" / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                                             std::to_string(fnv1a(readFile(src))) + ".png");
    if (!fs::exists(png)) {
      fs::create_directories(png.parent_path());
      const fs::path part = partialOf(png);
      run({"rsvg-convert", "-w", std::to_string(w), "-h", std::to_string(h), "-f", "png", "-o", part.string(), src.string()});
      // The final name appears only after rsvg-convert succeeded, so the exists test above never
      // meets a half-written PNG of a process still at work.
      fs::rename(part, png);
    }
    SDL_Surface* s = IMG_Load(png.string().c_str());
    if (!s) fail("cannot read " + png.string());
    Picture p{SDL_CreateTextureFromSurface(renderer_, s), s->w, s->h};
    SDL_FreeSurface(s);
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    // Layers are drawn at changing sizes and angles, so the texture is smoothed when scaled.
    SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
    return cache_[name] = p;
  }

  // A text line (or lines split by '\n'), filled with one colour and ringed by another.
  const Picture& Text(const json& layer) {
    // The whole layer is the key, not just its text: font, size and colours change the image.
    // Identical layers share one texture, and these keys sit in the same map as the picture names.
    std::string key = layer.dump();
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    std::string font = layer.value("font", "DejaVuSans-Bold.ttf");
    int size = layer.value("size", 96);
    int outline = layer.value("outline", 0);
    SDL_Color fill = parseColor(layer.value("color", "#ffffff"));
    SDL_Color ring = parseColor(layer.value("outlineColor", "#000000"));
    TTF_Font* f = Font(font, size);
    std::string text = layer.at("text");
    // A wrap width of 0 breaks lines only at '\n'.
    SDL_Surface* fillS = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), fill, 0);
    if (!fillS) fail("cannot draw text \"" + text + "\"");
    // Room for the ring on all four sides: an outline of 6 makes the image 12 pixels wider and
    // higher.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, fillS->w + 2 * outline, fillS->h + 2 * outline, 32, SDL_PIXELFORMAT_RGBA32);
    // Fully transparent, yet in the ring's colour, so half-transparent edge pixels blend with that
    // colour instead of some unrelated one.
    SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, ring.r, ring.g, ring.b, 0));
    if (outline > 0) {
      TTF_SetFontOutline(f, outline);
      SDL_Surface* ringS = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), ring, 0);
      // The font is shared through fonts_, so the outline must go back to 0, or the next text in
      // this font and size would have its fill drawn as an outline.
      TTF_SetFontOutline(f, 0);
      SDL_Rect at{(out->w - ringS->w) / 2, (out->h - ringS->h) / 2, 0, 0};
      SDL_BlitSurface(ringS, nullptr, out, &at);
      SDL_FreeSurface(ringS);
    }
    // Drawn second, on top of the ring, and shifted by the outline width so that the ring shows
    // evenly around it.
    SDL_Rect at{outline, outline, 0, 0};
    SDL_BlitSurface(fillS, nullptr, out, &at);
    SDL_FreeSurface(fillS);
    Picture p{SDL_CreateTextureFromSurface(renderer_, out), out->w, out->h};
    SDL_FreeSurface(out);
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeLinear);
    return cache_[key] = p;
  }

 private:
  TTF_Font* Font(const std::string& file, int size) {
    // An opened font has a fixed size here, so each size is an entry of its own, such as
    // DejaVuSans-Bold.ttf@96.
    std::string key = file + "@" + std::to_string(size);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    for (const auto& dir : opt_.fontDirs) {
      if (!fs::exists(dir / file)) continue;
      TTF_Font* f = TTF_OpenFont((dir / file).string().c_str(), size);
      if (!f) fail("cannot open font " + (dir / file).string());
      TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
      return fonts_[key] = f;
    }
    fail("no font " + file);
  }

  const Options& opt_;
  const json& defs_;
  SDL_Renderer* renderer_;
  std::map<std::string, Picture> cache_;
  std::map<std::string, TTF_Font*> fonts_;
};

// ---- animation --------------------------------------------------------------------------------
// A layer's state: centre (fractions of the frame, y from the top), size factors, turn, opacity.
struct State {
  // scale applies to both directions, with sx and sy on top of it for squash and stretch. rot is
  // in degrees, clockwise, as SDL takes it.
  double x = 0.5, y = 0.5, scale = 1, sx = 1, sy = 1, rot = 0, alpha = 1;
};

double keyed(const json& keys, const char* prop, double t, double fallback) {
  // Keys are [time, {props..., "ease": name}]; each property runs between the keys that name it.
  double prevT = 0, prevV = fallback;
  // Tells "no key has named this property yet" apart from a real earlier value. The fallback is
  // returned only when no key names the property at all.
  bool havePrev = false;
  for (const auto& k : keys) {
    const double kt = k[0].get<double>();
    const json& v = k[1];
    if (!v.contains(prop)) continue;
    const double kv = v.at(prop).get<double>();
    // Expects the keys in rising time order, since the first later key ends the search. With x = 0
    // at 1 s and x = 1 at 3 s, t = 2 gives u = 0.5 and, linear, x = 0.5; after 3 s the last value
    // holds.
    if (t < kt) {
      // Before its first key a property already has that key's value, so it does not drift in from
      // the fallback.
      if (!havePrev) return kv;
      const double u = std::clamp((t - prevT) / std::max(1e-9, kt - prevT), 0.0, 1.0);
      // The easing is read from the key being approached, not from the one left behind.
      return prevV + (kv - prevV) * ease(v.value("ease", "linear"), u);
    }
    prevT = kt;
    prevV = kv;
    havePrev = true;
  }
  return prevV;
}

// Keys set the base values, replacing the layer's own ones; bob, sway, pulse and spin are then
// added on top, so they can be combined with keys.
State stateAt(const json& layer, double t) {
  State s;
  const json empty = json::array();
  const json& keys = layer.contains("keys") ? layer.at("keys") : empty;
  s.x = keyed(keys, "x", t, layer.value("x", 0.5));
  s.y = keyed(keys, "y", t, layer.value("y", 0.5));
  s.scale = keyed(keys, "scale", t, layer.value("scale", 1.0));
  s.sx = keyed(keys, "sx", t, 1.0);
  s.sy = keyed(keys, "sy", t, 1.0);
  s.rot = keyed(keys, "rot", t, layer.value("rot", 0.0));
  s.alpha = keyed(keys, "alpha", t, layer.value("alpha", 1.0));
  // Waves and spin count from the moment the layer appears, whereas key times count from the start
  // of the film.
  const double from = layer.value("from", 0.0);
  auto wave = [&](const char* name) -> std::pair<double, double> {
    if (!layer.contains(name)) return {0, 0};
    const json& w = layer.at(name);  // [amount, period, phase?, from?, until?]
    const double phase = w.size() > 2 ? w[2].get<double>() : 0.0;
    // Both limits are film times; the wave runs from the first up to, but not including, the
    // second.
    if (w.size() > 4 && (t < w[3].get<double>() || t >= w[4].get<double>())) return {0, 0};
    // The phase is a share of a whole period: 0.25 starts the wave at its peak.
    return {w[0].get<double>(), std::sin(2 * std::numbers::pi * ((t - from) / w[1].get<double>() + phase))};
  };
  auto [bobA, bobS] = wave("bob");  // hops: only the upper half of the wave
  // The absolute value turns both halves of the sine upward, so there are two hops per period. y
  // grows downward, hence the minus: an amount of 0.05 lifts the layer by up to 5% of the frame
  // height.
  s.y -= bobA * std::abs(bobS);
  auto [swayA, swayS] = wave("sway");
  s.rot += swayA * swayS;
  auto [pulseA, pulseS] = wave("pulse");
  // An amount of 0.1 swings the size between 0.9 and 1.1 times its keyed value.
  s.scale *= 1 + pulseA * pulseS;
  // Degrees per second.
  if (layer.contains("spin")) s.rot += layer.at("spin").get<double>() * (t - from);
  return s;
}

void drawLayer(SDL_Renderer* r, Library& lib, const json& layer, double t, int W, int H) {
  // "from" is included and "to" is not, so a layer ending at 2 s and one starting at 2 s never
  // share a frame.
  if (t < layer.value("from", 0.0) || t >= layer.value("to", 1e9)) return;
  State s = stateAt(layer, t);
  if (s.alpha <= 0.002 || s.scale <= 0) return;
  if (layer.contains("fill")) {
    SDL_Color c = parseColor(layer.at("fill"));
    // The alpha takes effect only because main sets the renderer's blend mode; a fill covers the
    // whole frame and ignores position and size.
    SDL_SetRenderDrawColor(r, c.r, c.g, c.b, static_cast<Uint8>(c.a * std::clamp(s.alpha, 0.0, 1.0)));
    SDL_RenderFillRect(r, nullptr);
    return;
  }
  const Picture& p = layer.contains("text") ? lib.Text(layer) : lib.Get(layer.at("picture"));
  // Without "w" the texture's own pixel width is used, and without "h" the proportions are kept: a
  // 400x200 picture with w = 200 is drawn 100 high.
  double w = layer.value("w", static_cast<double>(p.width));
  double h = layer.value("h", w * p.height / std::max(1, p.width));
  w *= s.scale * s.sx;
  h *= s.scale * s.sy;
  // x and y are fractions of the frame and name the centre, so half the size is taken off to get
  // the top left corner.
  SDL_FRect dst{static_cast<float>(s.x * W - w / 2), static_cast<float>(s.y * H - h / 2), static_cast<float>(w),
                static_cast<float>(h)};
  if (layer.value("anchor", "center") == "bottom") dst.y -= static_cast<float>(h / 2) * static_cast<float>(1 - s.sy);
  // Set for each draw, because layers using the same picture share one texture and the last value
  // would stick.
  SDL_SetTextureAlphaMod(p.texture, static_cast<Uint8>(std::lround(255 * std::clamp(s.alpha, 0.0, 1.0))));
  SDL_RenderCopyExF(r, p.texture, nullptr, &dst, s.rot, nullptr, layer.value("flip", false) ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

// ---- sound ------------------------------------------------------------------------------------
// One note of a tune, added into a stereo track.
void addTone(std::vector<float>& track, double at, double hz, double dur, const std::string& inst, double vol, double pan) {
  const auto start = static_cast<std::size_t>(at * kRate);
  // The extra 0.6 s leaves room for the release, which has fallen below a thousandth by then, so
  // the cut makes no click.
  const auto n = static_cast<std::size_t>((dur + 0.6) * kRate);
  std::uint32_t seed = static_cast<std::uint32_t>(hz * 1000) ^ 0x9e3779b9u;  // fixed: the same tune every build
  std::vector<double> ks;
  if (inst == "pluck") {  // Karplus-Strong string
    // The buffer holds one period, and its length sets the pitch: 440 Hz gives 109 samples. It
    // starts as noise, made below from the fixed seed.
    ks.resize(static_cast<std::size_t>(kRate / hz));
    for (auto& v : ks) {
      seed = seed * 1664525u + 1013904223u;
      // The upper 24 bits of the seed, mapped to the range from -1 up to just below 1.
      v = (static_cast<double>(seed >> 8) / 16777216.0) * 2 - 1;
    }
  }
  // pan goes from 0 (left) to 1 (right). The square roots keep the total power equal at every
  // position; 0.5 gives about 0.707 on each side.
  const double lg = vol * std::sqrt(1 - pan), rg = vol * std::sqrt(pan);
  double prev = 0;
  // The track holds two floats per moment, left then right, hence the halved size. A note running
  // past the end of the track is cut there.
  for (std::size_t i = 0; i < n && start + i < track.size() / 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double v = 0;
    // Full level while the note is held, then a quick fall: 0.1 s after the end about 30% is left.
    // "bell" and "pop" fade by themselves and do not use it.
    const double release = t > dur ? std::exp(-(t - dur) * 12) : 1.0;
    if (inst == "bell") {
      const double w = 2 * std::numbers::pi * hz * t;
      // The overtones at 2.76 and 5.4 times the pitch are not whole multiples, which gives the
      // metallic sound, and they die away faster than the base tone. The rise over 2.5 ms avoids a
      // click at the start.
      v = (std::sin(w) * std::exp(-t * 3) + 0.5 * std::sin(2.76 * w) * std::exp(-t * 6) + 0.25 * std::sin(5.4 * w) * std::exp(-t * 10)) *
          std::min(1.0, t * 400) * 0.6;
    } else if (inst == "pluck") {
      const std::size_t k = i % ks.size();
      const double cur = ks[k];
      // Averaging neighbouring samples dulls the tone a little on each pass through the buffer and
      // 0.996 takes some level away, as in a plucked string.
      ks[k] = 0.996 * 0.5 * (cur + prev);
      prev = cur;
      v = cur * 0.7 * release;
    } else if (inst == "soft") {
      const double w = 2 * std::numbers::pi * hz * t;
      v = (std::sin(w) + 0.2 * std::sin(2 * w)) * std::min(1.0, t * 25) * release * 0.5;
    } else if (inst == "pop") {
      // f starts at three times hz and drops quickly towards it.
      const double f = hz * (1 + 2 * std::exp(-t * 40));
      v = std::sin(2 * std::numbers::pi * f * t) * std::exp(-t * 25);
    } else {
      fail("unknown instrument \"" + inst + "\"");
    }
    // Added, not assigned, so notes may overlap. Sums may leave the range -1 to 1 here; writeWav
    // clamps them.
    track[2 * (start + i)] += static_cast<float>(v * lg);
    track[2 * (start + i) + 1] += static_cast<float>(v * rg);
  }
}

// The numbers are written in the machine's own byte order, and WAV asks for little-endian, so this
// needs a little-endian machine.
void writeWav(const fs::path& path, const std::vector<float>& stereo) {
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<std::uint32_t>(stereo.size() * 2);
  f.write("RIFF", 4);
  // The size field counts what follows it: 36 bytes of header and then the samples.
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  // Format block of 16 bytes: PCM, two channels, rate, bytes per second (48000 * 4 = 192000),
  // bytes per stereo sample, bits per sample. The values depend on each other and on the 16-bit
  // samples written below.
  u32(16);
  u16(1);
  u16(2);
  u32(kRate);
  u32(kRate * 4);
  u16(4);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  for (float s : stereo) {
    // Clamped first, since a louder sum would not fit into 16 bits and would wrap into noise.
    auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
    f.write(reinterpret_cast<const char*>(&v), 2);
  }
}

// Tunes named in "sounds": a list of notes [time, note, length, instrument?, volume?, pan?] or a
// melody string of notes and "-" rests at a fixed beat.
void addSound(std::vector<float>& track, const json& def, double at, double vol) {
  const std::string inst = def.value("instrument", "bell");
  // The volume of the sound's definition times that of its use in the film; single notes can scale
  // it once more.
  const double dv = def.value("volume", 0.6) * vol;
  if (def.contains("melody")) {
    std::istringstream ns(def.at("melody").get<std::string>());
    const double beat = def.value("beat", 0.25);
    std::string note;
    double t = at;
    int i = 0;
    while (ns >> note) {
      // Sounded notes move through the pan positions 0.35, 0.5 and 0.65 in turn; rests do not
      // advance the turn. A legato of 0.9 lets a 0.25 s beat sound for 0.225 s before its release.
      if (note != "-") addTone(track, t, noteHz(note), beat * def.value("legato", 0.9), inst, dv, 0.5 + 0.15 * ((i++ % 3) - 1));
      t += beat;
    }
  }
  // Not an alternative to "melody": a definition with both has them mixed. Note times count from
  // the start of the sound.
  if (def.contains("notes"))
    for (const auto& n : def.at("notes"))
      addTone(track, at + n[0].get<double>(), noteHz(n[1]), n[2].get<double>(), n.size() > 3 ? n[3].get<std::string>() : inst,
              dv * (n.size() > 4 ? n[4].get<double>() : 1.0), n.size() > 5 ? n[5].get<double>() : 0.5);
}

// ---- one film ---------------------------------------------------------------------------------
struct Speech {
  fs::path wav;
  // Start in seconds and final volume, both applied by the ffmpeg filter graph and not to the WAV,
  // so films can share one spoken file.
  double at, volume;
};

// Takes the first way that works: the film is up to date, it lies in the cache, or it is made. r
// must draw into surface, because finished frames are read straight from the surface's memory.
void makeVideo(const Options& o, const json& all, const json& v, SDL_Renderer* r, SDL_Surface* surface, Library& lib) {
  const std::string file = v.at("file");
  const double duration = v.at("duration");
  const int fps = v.value("fps", all.at("defaults").value("fps", 25));
  const int W = surface->w, H = surface->h;
  const json& sounds = all.at("sounds");

  // Cache key: the recipe, every picture and sound it uses, their sources, the tool.
  std::string keyText = std::string(kToolVersion) + v.dump() + all.at("defaults").dump();
  // Walks the whole recipe, however deep, and appends the content of every picture source it
  // finds, so editing an SVG changes the key even though the recipe stays the same.
  std::function<void(const json&)> collect = [&](const json& j) {
    if (j.is_object()) {
      if (j.contains("picture")) {
        const std::string name = j.at("picture");
        keyText += all.at("pictures").at(name).dump() + readFile(lib.SourceOf(name));
      }
      // An unknown sound is passed over here; the audio loop below reports it by name.
      if (j.contains("sound") && sounds.contains(j.at("sound").get<std::string>())) keyText += sounds.at(j.at("sound").get<std::string>()).dump();
      for (const auto& [k, c] : j.items()) collect(c);
    } else if (j.is_array()) {
      for (const auto& c : j) collect(c);
    }
  };
  collect(v);
  const std::string key = std::to_string(fnv1a(keyText));
  // The stamp holds the key that the film in the output folder was made from.
  const fs::path out = o.out / file, stamp = o.work / (file + ".key");
  // The key is part of the name, as in intro.123.mp4, so a hit needs no further comparison. An
  // empty path means there is no cache folder.
  const fs::path cached = o.cache.empty() ? fs::path() : o.cache / (fs::path(file).stem().string() + "." + key + fs::path(file).extension().string());
  auto keep = [&](const fs::path& made) {
    // Older films of this name go: the cache holds what the recipes make now.
    fs::create_directories(o.cache);
    const std::string prefix = fs::path(file).stem().string() + ".";
    for (const auto& e : fs::directory_iterator(o.cache)) {
      const std::string n = e.path().filename().string();
      // Only names of the form stem, dot, digit are removed, so another film called intro.long.mp4
      // survives the clean-up for intro.mp4. Partial files are left alone, as another process may
      // still be writing them.
      if (n.rfind(prefix, 0) == 0 && n.find(".part") == std::string::npos && e.path().extension() == cached.extension() &&
          n.size() > prefix.size() && std::isdigit(static_cast<unsigned char>(n[prefix.size()])))
        fs::remove(e.path());
    }
    const fs::path part = partialOf(cached);
    fs::copy_file(made, part, fs::copy_options::overwrite_existing);
    fs::rename(part, cached);
  };
  // Both the film and a matching stamp are needed, so deleting either one brings the film back.
  if (fs::exists(out) && fs::exists(stamp) && readFile(stamp) == key) {
    // Fills a cache folder that was added, or emptied, after the film was made.
    if (!cached.empty() && !fs::exists(cached)) keep(out);
    std::cout << "  " << file << " is up to date\n";
    return;
  }
  // A film another build tree made from the same recipe.
  if (!cached.empty() && fs::exists(cached)) {
    fs::create_directories(o.out);
    const fs::path part = partialOf(out);
    fs::copy_file(cached, part, fs::copy_options::overwrite_existing);
    fs::rename(part, out);
    // Written after the film is in place: if the run stops in between, the old stamp does not
    // match and the film is handled again.
    std::ofstream(stamp) << key;
    std::cout << "  " << file << " taken from the content cache\n";
    return;
  }
  std::cout << "  making " << file << " (" << duration << " s)\n" << std::flush;

  // Sound: tunes mixed here into one track; spoken lines mixed in by ffmpeg.
  std::vector<float> track(static_cast<std::size_t>(std::ceil(duration * kRate)) * 2, 0.0f);
  std::vector<Speech> speech;
  for (const auto& e : v.value("audio", json::array())) {
    const std::string name = e.at("sound");
    if (!sounds.contains(name)) fail(file + ": unknown sound \"" + name + "\"");
    const json& def = sounds.at(name);
    const double at = e.value("at", 0.0), vol = e.value("volume", 1.0);
    if (def.contains("speech")) {
      // Named by a hash of the definition, so the same line is spoken once and shared by all films
      // that use this work folder.
      fs::path wav = o.work / "speech" / (std::to_string(fnv1a(def.dump())) + ".wav");
      if (!fs::exists(wav)) {
        fs::create_directories(wav.parent_path());
        const fs::path part = partialOf(wav);
        run({"espeak-ng", "-v", def.value("voice", "ro"), "-s", std::to_string(def.value("speed", 140)), "-p",
             std::to_string(def.value("pitch", 55)), "-a", "160", "-w", part.string(), def.at("speech").get<std::string>()});
        fs::rename(part, wav);
      }
      speech.push_back({wav, at, def.value("volume", 1.0) * vol});
    } else {
      addSound(track, def, at, vol);
    }
  }
  // Fades the tunes over the last 0.4 s, or over a quarter of a very short film: 0.25 s for one of
  // 1 s. Spoken lines are not in this track and are not faded.
  const double fadeSound = std::min(0.4, duration / 4);
  for (std::size_t i = 0; i < track.size() / 2; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double g = std::clamp((duration - t) / fadeSound, 0.0, 1.0);
    track[2 * i] *= static_cast<float>(g);
    track[2 * i + 1] *= static_cast<float>(g);
  }
  fs::create_directories(o.work / "tracks");
  const fs::path trackWav = o.work / "tracks" / (file + ".wav");
  writeWav(trackWav, track);

  // ffmpeg: frames on standard input, the track, then each spoken line.
  const fs::path partial = o.work / (file + "." + std::to_string(getpid()) + ".partial.mp4");
  // Raw frames carry no header, so size, pixel format and rate given here must match exactly what
  // the drawing loop writes.
  std::vector<std::string> args{"ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s",
                                std::to_string(W) + "x" + std::to_string(H), "-r", std::to_string(fps), "-i", "pipe:0",
                                "-i", trackWav.string()};
  // Input 0 is the frames and input 1 the track, so spoken line i becomes input i + 2 in the
  // filter graph.
  for (const auto& s : speech) args.insert(args.end(), {"-i", s.wav.string()});
  std::ostringstream fg;
  // Frames are drawn at the recipe size; a film may be stored smaller ("encodeSize").
  const json encodeSize = v.value("encodeSize", json::array({W, H}));
  // The conversion to BT.709 in limited range must agree with the colour tags passed further down,
  // or players show shifted colours. With yuv420p, width and height have to be even.
  fg << "[0:v]scale=" << encodeSize[0].get<int>() << ":" << encodeSize[1].get<int>()
     << ":flags=lanczos:out_color_matrix=bt709:out_range=tv,format=yuv420p[vout];"
     << "[1:a]aformat=sample_rates=48000:channel_layouts=stereo[a0];";
  for (std::size_t i = 0; i < speech.size(); ++i) {
    // adelay takes milliseconds for each channel: a line at 1.25 s becomes 1250|1250.
    const long ms = std::lround(speech[i].at * 1000);
    fg << "[" << i + 2 << ":a]aresample=48000,aformat=channel_layouts=stereo,adelay=" << ms << "|" << ms
       << ",volume=" << speech[i].volume << "[s" << i << "];";
  }
  fg << "[a0]";
  for (std::size_t i = 0; i < speech.size(); ++i) fg << "[s" << i << "]";
  // normalize=0 stops amix from lowering every input as more are added, and the limiter catches
  // the peaks this allows. duration=first ends the sound with the track, even if a spoken line
  // runs on.
  fg << "amix=inputs=" << speech.size() + 1 << ":normalize=0:duration=first,alimiter=limit=0.95[aout]";
  const json& d = all.at("defaults");
  // A key frame every two seconds (50 frames at 25 fps) keeps seeking quick, and faststart puts
  // the index first so that playback can begin early. The bitexact flags and dropped metadata keep
  // varying details out of the file.
  args.insert(args.end(), {"-filter_complex", fg.str(), "-map", "[vout]", "-map", "[aout]", "-c:v", "libx264", "-preset",
                           "slow", "-tune", "animation", "-crf", std::to_string(v.value("crf", d.value("crf", 28))),
                           "-g", std::to_string(fps * 2), "-colorspace", "bt709", "-color_primaries", "bt709",
                           "-color_trc", "bt709", "-color_range", "tv", "-c:a", "aac", "-b:a", v.value("audioBitrate", "96k"), "-t",
                           std::to_string(duration), "-movflags", "+faststart", "-fflags", "+bitexact", "-flags:v",
                           "+bitexact", "-flags:a", "+bitexact", "-map_metadata", "-1", partial.string()});
  PipedChild enc(args);
  // 4 s at 25 fps makes 100 frames, the last one drawn for t = 3.96.
  const auto frames = static_cast<int>(std::lround(duration * fps));
  const double fadeIn = v.value("fadeIn", 0.0), fadeOut = v.value("fadeOut", 0.0);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / fps;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    // Starts from opaque black, since layers blend over whatever is there and the previous frame
    // would shine through.
    SDL_RenderClear(r);
    // In recipe order, so later layers cover earlier ones.
    for (const auto& layer : v.at("layers")) drawLayer(r, lib, layer, t, W, H);
    // Strength of a black cover over the finished frame. With fadeIn = 1, t = 0.25 gives 0.75;
    // where both fades overlap, the darker one counts.
    double dark = 0;
    if (fadeIn > 0 && t < fadeIn) dark = 1 - t / fadeIn;
    if (fadeOut > 0 && t > duration - fadeOut) dark = std::max(dark, (t - (duration - fadeOut)) / fadeOut);
    if (dark > 0) {
      SDL_SetRenderDrawColor(r, 0, 0, 0, static_cast<Uint8>(std::lround(255 * std::clamp(dark, 0.0, 1.0))));
      SDL_RenderFillRect(r, nullptr);
    }
    // The renderer queues its drawing; without the flush the surface might still lack part of this
    // frame.
    SDL_RenderFlush(r);
    // Row by row, because the surface may pad its rows beyond W * 4 bytes and ffmpeg expects none
    // of that padding.
    for (int y = 0; y < H; ++y) enc.Write(static_cast<const char*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * surface->pitch, static_cast<std::size_t>(W) * 4);
  }
  enc.Finish(file);
  // The cache copy is taken while the file still has its partial name, as the rename below moves
  // it away.
  if (!cached.empty()) keep(partial);
  fs::create_directories(o.out);
  // A rename cannot cross file systems, so the work and output folders have to lie on the same
  // one.
  fs::rename(partial, out);
  std::ofstream(stamp) << key;
}

// A repeated single option takes its last value, which makeInParallel relies on when it appends to
// the given arguments; --svg and --fonts collect their values instead.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Moves i on, so the loop does not take the value for an option.
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) fail(a + " needs a value");
      return argv[++i];
    };
    if (a == "--recipes") o.recipes = next();
    else if (a == "--svg") o.svgDirs.emplace_back(next());
    else if (a == "--twemoji") o.twemoji = next();
    else if (a == "--fonts") o.fontDirs.emplace_back(next());
    else if (a == "--work") o.work = next();
    else if (a == "--out") o.out = next();
    else if (a == "--only") o.only = next();
    else if (a == "--cache") o.cache = next();
    else if (a == "--jobs") o.jobs = std::max(1, std::atoi(next().c_str()));
    else fail("unknown argument " + a);
  }
  if (o.recipes.empty() || o.work.empty() || o.out.empty()) fail("--recipes, --work and --out are needed");
  return o;
}

}  // namespace

// One film a core, but no more than the free memory holds: a film's drawing and its encoder take
// about half a gigabyte, and several build trees may be drawing films at once.
int filmsAtOnce() {
  int cores = 2;
  cpu_set_t set;
  // Counts the cores this process is allowed to use, not those of the machine; 2 stays as the
  // guess if the call fails.
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = std::max(1, CPU_COUNT(&set));
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kib = 0;
  while (meminfo >> key >> kib) {
    if (key == "MemAvailable:") {
      constexpr long long perFilmKiB = 640LL * 1024;
      // With 8 GiB available, 8388608 / 655360 gives 12 films, lowered to the number of cores if
      // that is smaller and never below 1.
      return static_cast<int>(std::clamp<long long>(kib / perFilmKiB, 1, cores));
    }
    // Skips the rest of the line, such as the unit, so that the next read starts at a key.
    meminfo.ignore(256, '\n');
  }
  return cores;
}

// Each film in a process of its own (this program with --only), so many are drawn at once.
int makeInParallel(int argc, char** argv, const std::vector<std::string>& files, int jobs) {
  std::vector<std::pair<pid_t, std::string>> running;
  std::vector<std::string> failed;
  // Waits for workers to end until no more than the given number still run. A failed one is noted
  // and the others carry on, so a single run reports all failures.
  auto reap = [&](std::size_t below) {
    while (running.size() > below) {
      int status = 0;
      const pid_t pid = wait(&status);
      auto it = std::find_if(running.begin(), running.end(), [&](const auto& r) { return r.first == pid; });
      if (it == running.end()) continue;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(it->second);
      running.erase(it);
    }
  };
  for (const std::string& file : files) {
    // Makes one place free before starting the next worker, so at most jobs of them run at once.
    reap(static_cast<std::size_t>(jobs) - 1);
    // Starts this same program whatever name or folder it was called from.
    std::vector<std::string> args{"/proc/self/exe"};
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // Appended last, so these override the same options given earlier. --only also keeps the
    // worker from starting workers of its own.
    args.insert(args.end(), {"--only", file, "--jobs", "1"});
    auto cargv = argvOf(args);
    pid_t pid = 0;
    if (posix_spawn(&pid, cargv[0], nullptr, nullptr, cargv.data(), environ) != 0) fail("cannot start a worker for " + file);
    running.push_back({pid, file});
  }
  reap(0);
  for (const auto& f : failed) std::cerr << "kiv_make_videos: " << f << " could not be made\n";
  return failed.empty() ? 0 : 1;
}

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);  // a failing encoder shows as a write error, not a silent death
  Options o = parse(argc, argv);
  json all;
  try {
    all = json::parse(readFile(o.recipes));
  } catch (const std::exception& e) {
    fail(o.recipes.string() + ": " + e.what());
  }
  // Workers come with --only and skip this block, going straight to the drawing below.
  if (o.only.empty()) {
    // Longest first, so the short ones fill in beside it.
    std::vector<std::pair<double, std::string>> films;
    for (const auto& v : all.at("videos")) films.push_back({v.at("duration").get<double>(), v.at("file").get<std::string>()});
    std::stable_sort(films.begin(), films.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<std::string> files;
    for (const auto& f : films) files.push_back(f.second);
    const int jobs = o.jobs > 0 ? o.jobs : filmsAtOnce();
    // With one job or one film there is nothing to share out, and the films are made in this
    // process.
    if (jobs > 1 && files.size() > 1) {
      fs::create_directories(o.work);
      return makeInParallel(argc, argv, files, jobs);
    }
  }
  // No SDL subsystem is needed: the software renderer draws into memory, so no display has to be
  // present.
  if (SDL_Init(0) != 0 || TTF_Init() != 0) fail("SDL could not start");
  IMG_Init(IMG_INIT_PNG);
  fs::create_directories(o.work);
  const json& d = all.at("defaults");
  for (const auto& v : all.at("videos")) {
    if (!o.only.empty() && v.at("file") != o.only) continue;
    const std::string file = v.at("file");
    // The name is joined to the work, output and cache folders, so it must not lead out of them.
    if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) fail(file + ": a video name is a plain file name");
    // The film's own size comes first, then the one in "defaults", then 1280x720.
    const json size = v.value("size", d.value("size", json::array({1280, 720})));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size[0], size[1], 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    if (!r) fail("no software renderer");
    // Needed for the half-transparent fills in drawLayer and for the fades to black.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    {
      // In a block of its own so that the Library frees its textures before their renderer is
      // destroyed, and closes its fonts before TTF_Quit. Textures belong to one renderer, so each
      // film gets a new Library.
      Library lib(o, all.at("pictures"), r);
      makeVideo(o, all, v, r, surface, lib);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
  }
  TTF_Quit();
  SDL_Quit();
  return 0;
}
