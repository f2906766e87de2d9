// Content build step for pictures: rasterises the vector sources named in the manifest with
// rsvg-convert, packs them into atlases, writes loose pictures and a contact sheet (with its
// deuteranopia and protanopia simulations beside it). Atlases and loose pictures are written as
// packed pixels (LZ4-compressed RGBA, src/engine/render/PackedPixels.h): at about the size of a
// PNG they load many times faster.
//   kiv_make_pictures --manifest FILE --svg DIR --twemoji DIR --work DIR --out ASSETS --sheet PNG [--jobs N]
// Rasters are kept in the work folder under a name made from the source's bytes and the size, so
// build trees sharing one work folder rasterise each picture once.
// Manifest lines: <resource path> <source> <size> <atlas|-> [ppu=N] [pivot=x,y] [border=l,b,r,t] [fill=RRGGBB]
//   source: twemoji:<code points> (Twemoji file name) or svg:<name> (our recipes); size: N or WxH;
//   fill: every pixel takes that colour and keeps its opacity (a silhouette of the picture).
// Contrast lines: contrast <icon path> on <button path> [min=R]: the build fails when the icon's
//   mean luminance against the button's gives a contrast ratio below R (3 unless given).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/PackedPixels.h"

// posix_spawnp takes the environment as an argument, and passing this one gives the converter the
// same variables as this process. POSIX leaves the declaration to the program.
extern char** environ;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Part of every raster's key: a change to how rasters are made makes them all again.
const std::string kRasterRecipe = "rsvg-convert --keep-aspect-ratio png 1;";

// One picture of the manifest, filled in stages: readManifest sets the options and the source,
// rasterise the raster and the image, packAtlas the position x, y. The image is owned here and
// freed at the end of main. Later steps hold pointers to entries, so their vector must not grow or
// be reordered after reading.
struct Entry {
  std::string path, source, atlas;
  int width = 0, height = 0;
  int line = 0;
  float ppu = 100;
  float pivot[2] = {0.5f, 0.5f};
  float border[4] = {0, 0, 0, 0};
  bool fill = false;
  unsigned char fillRgb[3] = {0, 0, 0};
  fs::path svg, raster;
  SDL_Surface* image = nullptr;
  int x = 0, y = 0;
};

// Both names are manifest paths and are looked up only after rasterising, so a contrast line may
// stand before the pictures it names.
struct ContrastCheck {
  std::string icon, button;
  float minimum = 3;
  int line = 0;
};
// Filled by readManifest and read by checkContrast, beside the returned list because these lines
// are not pictures.
std::vector<ContrastCheck> contrastChecks;

// Ends the process with status 1, which stops the build. As it never returns, callers may treat
// the code after it as the good case.
[[noreturn]] void fail(const std::string& what) {
  std::cerr << "kiv_make_pictures: " << what << "\n";
  std::exit(1);
}

// Turns each line into an entry or a contrast check. Blank lines and lines holding just a remark
// are skipped, yet still counted, so messages give the line as an editor shows it. The first word
// "contrast" is reserved and cannot be a picture's whole path.
std::vector<Entry> readManifest(const fs::path& file, const fs::path& svgDir, const fs::path& twemojiDir) {
  std::ifstream in(file);
  if (!in) fail("cannot read " + file.string());
  std::vector<Entry> out;
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    ++n;
    // Everything from the first '#' is a remark, which is why a fill colour is written without
    // one.
    if (auto h = text.find('#'); h != std::string::npos) text = text.substr(0, h);
    std::istringstream ls(text);
    Entry e;
    std::string size;
    if (!(ls >> e.path)) continue;
    if (e.path == "contrast") {
      ContrastCheck c;
      std::string on, opt;
      c.line = n;
      if (!(ls >> c.icon >> on >> c.button) || on != "on")
        fail("content manifest line " + std::to_string(n) + ": contrast <icon> on <button> [min=R]");
      if (ls >> opt) {
        // rfind with position 0 can match only at the start, so this is a prefix test; the options
        // and source kinds below use it too.
        if (opt.rfind("min=", 0) != 0) fail("content manifest line " + std::to_string(n) + ": unknown option \"" + opt + "\"");
        c.minimum = std::stof(opt.substr(4));
      }
      contrastChecks.push_back(c);
      continue;
    }
    e.line = n;
    std::string where = "content manifest entry \"" + e.path + "\" (line " + std::to_string(n) + ")";
    if (!(ls >> e.source >> size >> e.atlas)) fail(where + ": needs a source, a size and an atlas (or -)");
    // The path is later joined to the output folder. An absolute path would replace that folder in
    // the join, and ".." could climb out of it.
    if (e.path.find("..") != std::string::npos || e.path.front() == '/') fail(where + ": the path must stay inside the assets");
    auto x = size.find('x');
    // "96" gives a square of 96x96 and "128x64" gives 128 wide by 64 high. atoi returns 0 for text
    // without a leading number, which the range check below refuses.
    e.width = std::atoi(size.substr(0, x).c_str());
    e.height = x == std::string::npos ? e.width : std::atoi(size.substr(x + 1).c_str());
    if (e.width <= 0 || e.height <= 0 || e.width > 4096 || e.height > 4096) fail(where + ": bad size \"" + size + "\"");
    std::string opt;
    while (ls >> opt) {
      if (opt.rfind("ppu=", 0) == 0) e.ppu = std::stof(opt.substr(4));
      else if (opt.rfind("pivot=", 0) == 0) std::sscanf(opt.c_str() + 6, "%f,%f", &e.pivot[0], &e.pivot[1]);
      else if (opt.rfind("border=", 0) == 0)
        std::sscanf(opt.c_str() + 7, "%f,%f,%f,%f", &e.border[0], &e.border[1], &e.border[2], &e.border[3]);
      else if (opt.rfind("fill=", 0) == 0) {
        unsigned rgb = 0;
        // Five characters for "fill=" and six digits make 11, so a shorter or longer colour is
        // refused before it is scanned.
        if (opt.size() != 11 || std::sscanf(opt.c_str() + 5, "%6x", &rgb) != 1) fail(where + ": fill wants RRGGBB, not \"" + opt + "\"");
        e.fill = true;
        // Each cast keeps the lowest eight bits. FF8000 gives 255, then 128 from the low byte of
        // FF80, then 0.
        e.fillRgb[0] = static_cast<unsigned char>(rgb >> 16);
        e.fillRgb[1] = static_cast<unsigned char>(rgb >> 8);
        e.fillRgb[2] = static_cast<unsigned char>(rgb);
      }
      else fail(where + ": unknown option \"" + opt + "\"");
    }
    if (e.source.rfind("twemoji:", 0) == 0) e.svg = twemojiDir / (e.source.substr(8) + ".svg");
    else if (e.source.rfind("svg:", 0) == 0) e.svg = svgDir / (e.source.substr(4) + ".svg");
    else fail(where + ": unknown source kind \"" + e.source + "\"");
    // Checked here so the message can name the manifest line, before any converter has been
    // started.
    if (!fs::exists(e.svg)) fail(where + ": its source " + e.svg.string() + " does not exist");
    // Two entries with one path would write the same output or claim the same key in the index.
    for (auto& o : out)
      if (o.path == e.path) fail(where + ": listed twice");
    out.push_back(e);
  }
  return out;
}

// Starts a program found through PATH and returns its process id at once, or -1 when it cannot be
// started. It does not wait: the caller must collect the process, as reap does in rasterise. The
// argument pointers borrow from args, which lives until the spawn has returned.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The argument list must end with a null pointer.
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// The picture's shape in one colour; its edges keep their soft opacity.
void fillShape(Entry& e) {
  SDL_LockSurface(e.image);
  for (int y = 0; y < e.image->h; ++y) {
    // Rows are stepped by pitch, since SDL may pad them beyond four bytes per pixel.
    auto* row = static_cast<unsigned char*>(e.image->pixels) + y * e.image->pitch;
    // Three bytes are copied, so the fourth, the opacity, stays. This relies on the RGBA32 layout
    // that rasterise converts to, with the bytes in that order in memory.
    for (int x = 0; x < e.image->w; ++x) std::copy(e.fillRgb, e.fillRgb + 3, row + 4 * x);
  }
  SDL_UnlockSurface(e.image);
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) fail("cannot read " + p.string());
  return {std::istreambuf_iterator<char>(in), {}};
}

// Folds the bytes one after another into a 64-bit number that wraps on overflow, and prints it as
// 16 hex digits with leading zeros. Equal bytes give an equal key in every run, which std::hash
// does not promise. Other constants would rename the rasters and have them all made again.
std::string hexKey(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  // Sixteen digits and the closing zero.
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// Counts the cores this process may use, which can be fewer than the machine has, for example
// under taskset. If the system does not tell, two are assumed.
int coresToUse() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return 2;
}

// Works in three steps: start a converter for each raster the folder lacks, wait for them all,
// then load every picture. At most jobs converters run at once, and one that fails ends the build.
void rasterise(std::vector<Entry>& entries, const fs::path& work, int jobs) {
  // Written under a name of this process, renamed when complete: another tree may share the folder.
  struct Job {
    pid_t pid;
    Entry* entry;
    fs::path partial;
  };
  std::vector<Job> running;
  // With all false it waits until a place is free: with 4 jobs and 4 running, it returns once 3
  // are left. With all true it waits until none is running.
  auto reap = [&](bool all) {
    while (!running.empty() && (all || static_cast<int>(running.size()) >= jobs)) {
      int status = 0;
      // wait returns whichever child ends first, not the oldest, so the job is looked up by its
      // process id.
      pid_t pid = wait(&status);
      auto it = std::find_if(running.begin(), running.end(), [&](const Job& r) { return r.pid == pid; });
      if (it == running.end()) continue;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("rsvg-convert failed for \"" + it->entry->path + "\"");
      // The final name appears only after a successful run, so the exists test below can take it
      // as a finished raster.
      fs::rename(it->partial, it->entry->raster);
      running.erase(it);
    }
  };
  const fs::path folder = work / "rasters";
  fs::create_directories(folder);
  for (Entry& e : entries) {
    const std::string size = std::to_string(e.width) + "x" + std::to_string(e.height);
    // The key covers the recipe, the size and the source's bytes, but not the path or the fill.
    // Entries that differ only in those share one raster, and the fill is applied after loading.
    e.raster = folder / (hexKey(kRasterRecipe + size + readBytes(e.svg)) + "-" + size + ".png");
    if (fs::exists(e.raster)) continue;
    // An earlier entry may already be making this raster. A second converter would write to the
    // same partial name.
    if (std::any_of(running.begin(), running.end(), [&](const Job& r) { return r.entry->raster == e.raster; })) continue;
    reap(false);
    fs::path partial = e.raster;
    partial += "." + std::to_string(getpid()) + ".part";
    pid_t pid = run({"rsvg-convert", "--width", std::to_string(e.width), "--height", std::to_string(e.height),
                     "--keep-aspect-ratio", "--format", "png", "--output", partial.string(), e.svg.string()});
    if (pid < 0) fail("cannot start rsvg-convert (librsvg2-bin)");
    running.push_back({pid, &e, partial});
  }
  // Loading has to wait for the last converter, since an entry skipped above may depend on another
  // entry's run.
  reap(true);
  for (Entry& e : entries) {
    SDL_Surface* s = IMG_Load(e.raster.string().c_str());
    if (!s) fail("cannot read the raster of \"" + e.path + "\": " + IMG_GetError());
    // One fixed layout for all pictures lets fillShape and meanLuminance address the channels by
    // byte.
    e.image = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    // Without blending, packAtlas copies colour and opacity unchanged instead of mixing them with
    // the empty atlas.
    SDL_SetSurfaceBlendMode(e.image, SDL_BLENDMODE_NONE);
    if (e.fill) fillShape(e);
  }
}

// Mean relative luminance (sRGB, as the contrast ratio of the web's accessibility rules uses it)
// of the picture's opaque pixels.
double meanLuminance(SDL_Surface* s) {
  // Stored values are not proportional to light, so they are made linear before averaging: a grey
  // of 128 gives about 0.22, not 0.5.
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  double sum = 0, weight = 0;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const unsigned char* p = row + 4 * x;
      // Pixels less than half opaque are left out, so the empty surround and faint edges do not
      // shift the mean. The others count equally.
      if (p[3] < 128) continue;
      sum += 0.2126 * linear(p[0] / 255.0) + 0.7152 * linear(p[1] / 255.0) + 0.0722 * linear(p[2] / 255.0);
      weight += 1;
    }
  }
  SDL_UnlockSurface(s);
  // A picture without such pixels counts as black.
  return weight > 0 ? sum / weight : 0;
}

void checkContrast(const std::vector<Entry>& entries) {
  // Resolves a path to its entry. An unknown one ends the build with the number of the contrast
  // line.
  auto find = [&](const std::string& path, int line) -> const Entry& {
    for (const Entry& e : entries)
      if (e.path == path) return e;
    fail("content manifest line " + std::to_string(line) + ": no picture \"" + path + "\" to check");
  };
  // The verdict is collected and acted on after the loop, so one run prints the ratio of every
  // pair.
  bool ok = true;
  for (const ContrastCheck& c : contrastChecks) {
    const double a = meanLuminance(find(c.icon, c.line).image), b = meanLuminance(find(c.button, c.line).image);
    // The lighter one goes on top, so it does not matter which of the two is the icon. Luminances
    // of 1.0 and 0.2 give 1.05 / 0.25 = 4.2, which passes the usual 3.
    const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
    std::printf("contrast %s on %s: %.2f (at least %.1f)\n", c.icon.c_str(), c.button.c_str(), ratio, c.minimum);
    if (ratio < c.minimum) ok = false;
  }
  if (!ok) fail("an icon does not stand out from its button (contrast lines of the manifest)");
}

void savePng(SDL_Surface* s, const fs::path& p) {
  fs::create_directories(p.parent_path());
  if (IMG_SavePNG(s, p.string().c_str()) != 0) fail("cannot write " + p.string());
}

void savePacked(SDL_Surface* s, const fs::path& p) {
  fs::create_directories(p.parent_path());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
  if (!rgba) fail("cannot convert the pixels for " + p.string());
  const std::string bytes = Engine::PackedPixels::Encode(rgba->pixels, rgba->w, rgba->h, rgba->pitch);
  SDL_FreeSurface(rgba);
  // Written under a name of this process, renamed when complete: the app never sees half a file.
  fs::path partial = p;
  partial += "." + std::to_string(getpid()) + ".part";
  {
    // The inner block closes the stream before the rename, so the buffered bytes are in the file
    // when it gets its final name.
    std::ofstream out(partial, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) fail("cannot write " + p.string());
  }
  fs::rename(partial, p);
  // An older build's PNG beside it would only confuse a reader of the folder.
  fs::path png = p;
  png.replace_extension(".png");
  // With the error code a PNG that cannot be removed does not throw and stop the build.
  std::error_code ec;
  fs::remove(png, ec);
}

// Shared by loose pictures and atlas sprites. The border is written only if at least one side is
// not zero.
json spriteInfo(const Entry& e) {
  json j;
  j["pivot"] = {e.pivot[0], e.pivot[1]};
  j["pixelsPerUnit"] = e.ppu;
  if (e.border[0] || e.border[1] || e.border[2] || e.border[3]) j["border"] = {e.border[0], e.border[1], e.border[2], e.border[3]};
  return j;
}

// "ui/icons/play" gives "play"; a path without a slash is returned whole.
std::string leaf(const std::string& p) {
  auto s = p.rfind('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// Shelf packing, tallest first, 2 px apart so smooth scaling never picks up a neighbour.
void packAtlas(const std::string& name, std::vector<Entry*> items, const fs::path& out, json& index) {
  const int pad = 2, width = 2048;
  // A shelf is as high as its tallest picture, so similar heights side by side waste little room.
  // The path settles ties, which keeps the layout independent of the manifest's order.
  std::stable_sort(items.begin(), items.end(), [](Entry* a, Entry* b) {
    if (a->height != b->height) return a->height > b->height;
    return a->path < b->path;
  });
  int x = pad, y = pad, shelf = 0;
  for (Entry* e : items) {
    if (e->width + 2 * pad > width) fail("\"" + e->path + "\" is wider than an atlas");
    // The gap at the right edge counts too: at x = 2000 a picture 60 wide would need 2062, so it
    // starts a new shelf below the tallest of this one.
    if (x + e->width + pad > width) {
      x = pad;
      y += shelf + pad;
      shelf = 0;
    }
    e->x = x;
    e->y = y;
    x += e->width + pad;
    shelf = std::max(shelf, e->height);
  }
  // The width is fixed and the height follows the content: a single shelf of 128 gives 2 + 128 + 2
  // = 132.
  int height = y + shelf + pad;
  SDL_Surface* atlas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(atlas, nullptr, 0);
  json desc;
  desc["texture"] = name + std::string(Engine::PackedPixels::kExtension);
  desc["sprites"] = json::array();
  std::vector<Entry*> byPath = items;
  // The positions are settled by now, so this order affects only the description, which lists its
  // sprites by path.
  std::sort(byPath.begin(), byPath.end(), [](Entry* a, Entry* b) { return a->path < b->path; });
  std::map<std::string, std::string> names;
  for (Entry* e : byPath) {
    SDL_Rect dst{e->x, e->y, e->width, e->height};
    SDL_BlitSurface(e->image, nullptr, atlas, &dst);
    std::string n = leaf(e->path);
    // Sprites are found in an atlas by the last part of their path, so a/star and b/star cannot
    // share one.
    if (names.count(n)) fail("atlas \"" + name + "\" would hold two sprites named \"" + n + "\": " + names[n] + ", " + e->path);
    names[n] = e->path;
    json s = spriteInfo(*e);
    s["name"] = n;
    s["path"] = e->path;
    s["rect"] = {e->x, e->y, e->width, e->height};
    desc["sprites"].push_back(s);
    // The index is shared by all atlases and leads from the full path to the atlas and the name
    // within it.
    index[e->path] = {{"atlas", "Atlases/" + name}, {"name", n}};
  }
  savePacked(atlas, out / "Atlases" / (name + std::string(Engine::PackedPixels::kExtension)));
  // savePacked has just created the Atlases folder that this write needs.
  std::ofstream(out / "Atlases" / (name + ".atlas.json")) << desc.dump(1) << "\n";
  SDL_FreeSurface(atlas);
}

// The sheet as seen with a colour-vision deficiency: a 3×3 matrix on linear RGB (full-severity
// simulation matrices of Machado, Oliveira and Fernandes, 2009).
void simulatedSheet(SDL_Surface* sheet, const float (&m)[9], const fs::path& file) {
  // Works on a copy, so the second simulation starts from the plain sheet and not from the first
  // result.
  SDL_Surface* out = SDL_ConvertSurfaceFormat(sheet, SDL_PIXELFORMAT_RGBA32, 0);
  // A byte has 256 values, so a table saves three pow calls for each pixel.
  float toLinear[256];
  for (int i = 0; i < 256; ++i) {
    const float c = static_cast<float>(i) / 255.0f;
    toLinear[i] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  }
  auto toByte = [](float l) {
    // The matrices can leave the range 0 to 1: pure blue gives a red of about -0.23 for
    // deuteranopia, which becomes 0.
    l = std::clamp(l, 0.0f, 1.0f);
    const float c = l <= 0.0031308f ? 12.92f * l : 1.055f * std::pow(l, 1 / 2.4f) - 0.055f;
    return static_cast<Uint8>(std::lround(c * 255));
  };
  for (int y = 0; y < out->h; ++y) {
    auto* px = static_cast<Uint8*>(out->pixels) + y * out->pitch;
    for (int x = 0; x < out->w; ++x, px += 4) {
      // All three channels are read before one is written, because each result mixes all three.
      const float r = toLinear[px[0]], g = toLinear[px[1]], b = toLinear[px[2]];
      px[0] = toByte(m[0] * r + m[1] * g + m[2] * b);
      px[1] = toByte(m[3] * r + m[4] * g + m[5] * b);
      px[2] = toByte(m[6] * r + m[7] * g + m[8] * b);
    }
  }
  savePng(out, file);
  SDL_FreeSurface(out);
}

void contactSheet(const std::vector<Entry>& entries, const fs::path& file) {
  const int cell = 150, thumb = 120, cols = 10;
  // Rounds up, so 23 pictures take 3 rows.
  int rows = static_cast<int>((entries.size() + cols - 1) / cols);
  SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, cols * cell, rows * cell, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 250, 248, 240, 255));
  // The font may be absent on a build machine; the sheet is then drawn without labels.
  TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 11);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    int cx = static_cast<int>(i % cols) * cell, cy = static_cast<int>(i / cols) * cell;
    SDL_Rect bg{cx + 4, cy + 4, cell - 8, cell - 8};
    SDL_FillRect(sheet, &bg, SDL_MapRGBA(sheet->format, 255, 255, 255, 255));
    // The smaller factor makes both sides fit: 240x120 gets 0.5 and becomes 120x60. Small pictures
    // are enlarged, so 60x60 becomes 120x120. The lower limit of 1 below keeps very thin ones from
    // vanishing.
    float k = std::min(static_cast<float>(thumb) / e.width, static_cast<float>(thumb) / e.height);
    int w = std::max(1, static_cast<int>(e.width * k)), h = std::max(1, static_cast<int>(e.height * k));
    SDL_Rect dst{cx + (cell - w) / 2, cy + 8 + (thumb - h) / 2, w, h};
    // Blending is on for this one draw so that clear parts show the white cell, then it is turned
    // off again as rasterise left it.
    SDL_SetSurfaceBlendMode(e.image, SDL_BLENDMODE_BLEND);
    SDL_BlitScaled(e.image, nullptr, sheet, &dst);
    SDL_SetSurfaceBlendMode(e.image, SDL_BLENDMODE_NONE);
    if (font) {
      std::string label = leaf(e.path);
      if (SDL_Surface* t = TTF_RenderUTF8_Blended(font, label.c_str(), SDL_Color{60, 60, 70, 255})) {
        // A label wider than its cell starts 4 pixels in instead of left of the cell.
        SDL_Rect at{cx + std::max(4, (cell - t->w) / 2), cy + cell - 20, t->w, t->h};
        SDL_BlitSurface(t, nullptr, sheet, &at);
        SDL_FreeSurface(t);
      }
    }
  }
  if (font) TTF_CloseFont(font);
  savePng(sheet, file);
  // Colours that carry a game's rule must stay apart for the common red-green deficiencies.
  const float deuteranopia[9] = {0.367322f, 0.860646f, -0.227968f, 0.280085f, 0.672501f, 0.047413f,
                                 -0.011820f, 0.042940f, 0.968881f};
  const float protanopia[9] = {0.152286f, 1.052583f, -0.204868f, 0.114503f, 0.786281f, 0.099216f,
                               -0.003882f, -0.048116f, 1.051998f};
  // A sheet at out/sheet.png gets out/sheet-deuteranopia.png and out/sheet-protanopia.png beside
  // it.
  const fs::path stem = file.parent_path() / file.stem();
  simulatedSheet(sheet, deuteranopia, stem.string() + "-deuteranopia.png");
  simulatedSheet(sheet, protanopia, stem.string() + "-protanopia.png");
  SDL_FreeSurface(sheet);
}

}  // namespace

// Runs the steps in a fixed order: read, rasterise, check contrast, write. The contrast check
// needs the loaded images and comes before the first write to the output folder, so a failing pair
// leaves the assets as they were.
int main(int argc, char** argv) {
  std::map<std::string, std::string> a;
  // Arguments are taken in pairs of name and value. A last one without a partner is ignored, and a
  // repeated name keeps its last value.
  for (int i = 1; i + 1 < argc; i += 2) a[argv[i]] = argv[i + 1];
  for (const char* k : {"--manifest", "--svg", "--twemoji", "--work", "--out"})
    if (!a.count(k)) fail(std::string("missing ") + k);
  const int jobs = a.count("--jobs") ? std::max(1, std::atoi(a["--jobs"].c_str())) : coresToUse();
  if (TTF_Init() != 0) fail("cannot start SDL_ttf");
  auto entries = readManifest(a["--manifest"], a["--svg"], a["--twemoji"]);
  rasterise(entries, a["--work"], jobs);
  checkContrast(entries);
  fs::path out = a["--out"];
  // Holds pointers into entries, grouped by atlas name. The map's sorted order also fixes the
  // order in which atlases are packed.
  std::map<std::string, std::vector<Entry*>> atlases;
  json index = json::object();
  for (Entry& e : entries) {
    if (e.atlas == "-") {
      savePacked(e.image, out / (e.path + std::string(Engine::PackedPixels::kExtension)));
      std::ofstream(out / (e.path + ".sprite.json")) << spriteInfo(e).dump() << "\n";
    } else {
      atlases[e.atlas].push_back(&e);
    }
  }
  for (auto& [name, items] : atlases) packAtlas(name, items, out, index);
  // Needed when the manifest names no atlas: packAtlas has then not run, but the empty index is
  // still written.
  fs::create_directories(out / "Atlases");
  std::ofstream(out / "Atlases" / "index.json") << index.dump(1) << "\n";
  if (a.count("--sheet")) contactSheet(entries, a["--sheet"]);
  // Freed only now, as the atlases and the contact sheet draw from these images.
  for (Entry& e : entries) SDL_FreeSurface(e.image);
  std::cout << "kiv_make_pictures: " << entries.size() << " pictures, " << atlases.size() << " atlases\n";
  return 0;
}
