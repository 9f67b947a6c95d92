/*
 * Turns a book's sources into bundles, zip packages, server files, embedded content and a
 * configuration. pack reads the book and hands it to build, which first makes a plan per bundle;
 * the plans then decide which pictures are drawn and what each bundle holds. The steps pass their
 * results on as files under ".work", at paths given by Staging, so the makers must run before
 * writeBundle. Finished output collects under ".next" and publish moves it over the earlier output
 * near the end, so a failure before that leaves the earlier output alone.
 */
#include "tools/bookpack/Packer.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <ostream>
#include <set>

#include "runtime/archive/Unzip.h"
#include "runtime/base/Utf8.h"
#include "runtime/bundle/BundleWriter.h"
#include "settings/config/BookConfig.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Contrast.h"
#include "tools/bookpack/PackageZip.h"
#include "tools/bookpack/Pictures.h"
#include "tools/bookpack/Scenes.h"
#include "tools/bookpack/Sounds.h"
#include "tools/bookpack/Verbs.h"
#include "tools/bookpack/Videos.h"
#include "tools/bookpack/Vocabulary.h"

// Sections: progress - staging the assets - bundles and packages - server, embedded content and
// configuration - the whole run.

namespace fs = std::filesystem;

namespace bookpack {

// embeddedConfig pairs these by position with its display names, and build spells the same names
// in its package list, so the three have to change together.
const std::vector<std::string> kCorePackages = {"Assets", "Music"};

namespace {

// Side in pixels of the square lesson covers and word tiles.
constexpr int kTileSize = 256;
const char* kPlatformFolder = "Android/"; // what the application asks for on Linux and unlisted platforms

// ---- progress ----

class Progress {
public:
    Progress(std::ostream& out, bool line) : m_out(out), m_line(line) {}
    ~Progress() { finish(); }

    // Closes the previous stage's line first. A total of 0 means the amount is unknown and leaves
    // the count out.
    void stage(const std::string& what, size_t total) {
        finish();
        m_what = what;
        m_total = total;
        if (!m_line)
            m_out << "bookpack: " << what << (total ? " (" + std::to_string(total) + ")" : "") << "\n";
        else
            show(0);
    }
    void step(size_t done) {
        if (m_line) show(done);
    }
    /// A message that must not be overwritten by the progress line.
    void note(const std::string& text) {
        // Carriage return plus the erase code clears the open line; after the message the line is
        // drawn again with the last count.
        if (m_line && m_open) m_out << "\r\033[K";
        m_out << "bookpack: " << text << "\n";
        if (m_line && m_open) show(m_done);
    }
    // May be called repeatedly, as m_open makes later calls do nothing. Code that writes to the
    // log directly calls it first, so its text starts on an empty line.
    void finish() {
        if (m_line && m_open) m_out << "\r\033[K" << std::flush;
        m_open = false;
    }

private:
    void show(size_t done) {
        m_done = done;
        m_open = true;
        m_out << "\r\033[Kbookpack: " << m_what;
        if (m_total) m_out << " " << done << "/" << m_total;
        m_out << std::flush;
    }
    std::ostream& m_out;
    bool m_line;
    bool m_open = false;
    std::string m_what;
    size_t m_total = 0, m_done = 0;
};

// A folder that cannot be created makes the open fail, and writing to an unopened stream leaves it
// failed, so the single test after the write covers these cases.
rt::Result<void> writeBytes(const fs::path& path, const Bytes& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) return rt::fail(path.string() + ": cannot be written");
    return {};
}

rt::Result<void> writeText(const fs::path& path, const std::string& text) {
    return writeBytes(path, Bytes(text.begin(), text.end()));
}

rt::Result<void> savePicture(const rt::PixelImage& img, const fs::path& path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return rt::savePng(img, path.string());
}

// ---- staging the assets ----

struct Staging {
    fs::path dir;
    fs::path picture(const std::string& name) const { return dir / "pictures" / (name + ".png"); }
    fs::path sprite(const std::string& path) const { return dir / "sprites" / path; }
    fs::path recording(const std::string& key) const { return dir / "audio" / (key + ".wav"); }
    fs::path effect(const std::string& name) const { return dir / "sounds" / (name + ".wav"); }
    fs::path music() const { return dir / "music" / "theme.wav"; }
    fs::path bundle(const std::string& path) const { return dir / "bundles" / path; }
    fs::path videos() const { return dir / "videos"; }
};

// Merges the needs of all plans into sets first, so a picture used by several bundles is drawn
// once and the total is known before the first step. Files land where writeBundle later looks for
// them.
rt::Result<void> drawPictures(Painter& painter, const Book& book, const std::vector<BundlePlan>& plans,
                              const Staging& st, Progress& progress) {
    // Finds the word and its lesson from a word key; the pointers lead into `book`, which must not
    // change meanwhile.
    std::map<std::string, std::pair<const Lesson*, const Entry*>> words;
    for (const Lesson* l : book.menuOrder())
        for (size_t i = 0; i < l->words.size(); ++i)
            words[l->wordKey(i)] = {l, &l->words[i]};
    std::map<std::string, UiSprite> sprites;
    std::set<std::string> covers, tiles;
    for (auto& p : plans) {
        sprites.insert(p.sprites.begin(), p.sprites.end());
        covers.insert(p.lessonCovers.begin(), p.lessonCovers.end());
        tiles.insert(p.wordPictures.begin(), p.wordPictures.end());
    }
    size_t total = sprites.size() + covers.size() + tiles.size(), done = 0;
    progress.stage("drawing pictures", total);
    for (auto& [path, s] : sprites) {
        // A square whose corner radius reaches half its side is a circle: 64 x 64 with radius 32
        // gives 64 >= 64. A sprite with a mark is drawn as a marked rectangle even then.
        bool disc = s.width == s.height && s.radius * 2 >= float(s.width);
        auto img = !s.mark.empty()
                       ? painter.markedRect(s.width, s.height, s.radius, s.mark, s.ink, s.markAtRight)
                   : disc ? Painter::disc(s.width)
                          : Painter::roundedRect(s.width, s.height, s.radius);
        if (auto ok = savePicture(img, st.sprite(path)); !ok) return ok;
        progress.step(++done);
    }
    for (auto& id : covers) {
        const Lesson* l = nullptr;
        // Covers are listed by lesson id; an id that matches no lesson is passed over.
        for (auto& x : book.lessons)
            if (x.id == id) l = &x;
        if (!l) continue;
        if (auto ok = savePicture(painter.lessonCover(l->symbol, l->colour, kTileSize), st.picture(id)); !ok)
            return ok;
        progress.step(++done);
    }
    for (auto& key : tiles) {
        // at() throws for an unknown key, so a plan may list only keys of words in lessons that
        // the menu order contains.
        auto& [l, w] = words.at(key);
        auto img = painter.wordTile(w->symbol, w->english, l->colour, kTileSize);
        if (auto ok = savePicture(img, st.picture(key)); !ok) return ok;
        progress.step(++done);
    }
    return {};
}

// Lists each text to be spoken with its target file, then fills the whole list either with speech
// or with silence. Either way the same files exist afterwards, so the bundles do not depend on
// whether a speech program was found. Effects and music are made in both cases.
rt::Result<void> makeSounds(const PackOptions& options, const Book& book, const Staging& st,
                            Progress& progress) {
    std::vector<SpeechJob> jobs;
    for (const Lesson* l : book.menuOrder()) {
        for (size_t i = 0; i < l->words.size(); ++i)
            jobs.push_back({l->words[i].english, st.recording(l->wordKey(i))});
        for (size_t i = 0; i < l->phrases.size(); ++i)
            jobs.push_back({l->phrases[i].english, st.recording(l->phraseKey(i))});
        for (size_t i = 0; i < l->passage.size(); ++i)
            jobs.push_back({l->passage[i], st.recording(passagePhraseKey(*l, i))});
    }
    for (auto& r : verbRecordings(book))
        jobs.push_back({r.text, st.recording(r.key)});
    // An empty option searches for the program, "none" asks for silence and becomes an empty path,
    // and anything else is used as the program to run. An empty path from here on means silent
    // recordings.
    std::string espeak = options.espeak.empty()     ? findEspeak()
                         : options.espeak == "none" ? ""
                                                    : options.espeak;
    progress.stage("recording words and phrases", jobs.size());
    if (espeak.empty()) {
        progress.note(options.espeak == "none"
                          ? "silent recordings, as asked"
                          : "espeak-ng not found (package espeak-ng): the recordings are silent");
        for (auto& j : jobs)
            if (auto ok = writeBytes(j.out, silentRecording(j.text)); !ok) return ok;
    } else if (auto ok = speakAll(espeak, jobs, st.dir / "speech", [&](size_t done) { progress.step(done); });
               !ok) {
        return ok;
    }
    progress.step(jobs.size());
    // Comes after the recordings, so the passage's sound files are already in the staging folder
    // this call is given. Lessons without a passage are left out.
    for (const Lesson* l : book.menuOrder())
        if (!l->passage.empty())
            if (auto ok = makeReadAlong(*l, st.dir); !ok) return ok;
    for (const char* name : {"fx_check", "fx_restart", "fx_page", "fx_click"})
        if (auto ok = writeBytes(st.effect(name), effect(name)); !ok) return ok;
    return writeBytes(st.music(), musicLoop());
}

// Needs the staged pictures and recordings, so drawPictures and makeSounds must have run. A book
// without clips, or a machine without ffmpeg, is a success with no videos; writeBundle then leaves
// out the files that are absent.
rt::Result<void> makeClips(const Book& book, const Staging& st, Progress& progress) {
    auto clips = bookVideos(book);
    if (clips.empty()) return {};
    std::string ffmpeg = findFfmpeg();
    progress.stage("making videos", clips.size());
    if (ffmpeg.empty()) {
        progress.note("ffmpeg not found (package ffmpeg): the book has no videos");
        return {};
    }
    // Lets the video maker ask for pictures and recordings by name without knowing the staging
    // layout.
    VideoInputs in{[&](const std::string& name) { return st.picture(name); },
                   [&](const std::string& key) { return st.recording(key); }};
    return makeVideos(ffmpeg, clips, in, st.videos(), st.dir / "ffmpeg",
                      [&](size_t done) { progress.step(done); });
}

// ---- readable colours ----

/// Every text too faint on its background, named by the lesson whose colours it uses: the lesson of
/// the bundle, or on the book menu the lesson whose card holds it; texts in the book's own colours
/// are named by book.txt.
std::vector<SourceError> contrastErrors(const Book& book, const std::vector<BundlePlan>& plans) {
    std::vector<SourceError> errors;
    for (const BundlePlan& plan : plans) {
        std::map<std::string, Json> docs = plan.scenes;
        // A single object is wrapped as a document with one root, so the same check serves scenes
        // and objects.
        for (auto& [name, object] : plan.objects)
            docs[name] = Json{{"roots", Json::array({object})}};
        for (auto& [name, doc] : docs)
            for (const ContrastProblem& p : contrastProblems(doc, plan.sprites)) {
                const Lesson* owner = nullptr;
                for (const Lesson& l : book.lessons) {
                    bool onCard = std::find(p.path.begin(), p.path.end(), l.id) != p.path.end();
                    if (plan.path == l.bundlePath() || (plan.path == "Assets/bookmenu" && onCard)) owner = &l;
                }
                std::string where = plan.path + " " + name + ": ";
                if (owner)
                    errors.push_back({owner->file, owner->colourLine, where + p.message()});
                else
                    errors.push_back({(book.dir / "book.txt").string(), 1, where + p.message()});
            }
    }
    return errors;
}

// ---- bundles and packages ----

std::string bundleName(const std::string& path) {
    // The last part of the path: "Assets/bookmenu" becomes "bookmenu".
    return fs::path(path).filename().string();
}

// Adds each kind of content the plan lists and writes the bundle last, stopping at the first
// failure. Generated assets are stored under the same relative paths as in the staging folder,
// such as "pictures/" and "audio/", while texts and bytes held in the plan go in straight from
// memory. Apart from videos, a listed file is expected to have been staged already.
rt::Result<void> writeBundle(const BundlePlan& plan, const Staging& st) {
    rt::BundleWriter w(bundleName(plan.path));
    for (auto& [name, doc] : plan.scenes)
        if (auto ok = w.addScene(name, doc); !ok) return ok;
    for (auto& [name, node] : plan.objects)
        if (auto ok = w.addObject(name, node); !ok) return ok;
    for (auto& [path, s] : plan.sprites)
        if (auto ok = w.addAssetFile(path, st.sprite(path)); !ok) return ok;
    for (auto& [path, doc] : plan.documents) {
        std::string text = doc.dump();
        if (auto ok = w.addAsset(path, std::vector<std::uint8_t>(text.begin(), text.end())); !ok) return ok;
    }
    for (auto& id : plan.lessonCovers)
        if (auto ok = w.addAssetFile("pictures/" + id + ".png", st.picture(id)); !ok) return ok;
    for (auto& key : plan.wordPictures)
        if (auto ok = w.addAssetFile("pictures/" + key + ".png", st.picture(key)); !ok) return ok;
    for (auto& key : plan.recordings)
        if (auto ok = w.addAssetFile("audio/" + key + ".wav", st.recording(key)); !ok) return ok;
    for (auto& name : plan.effects)
        if (auto ok = w.addAssetFile("sounds/" + name + ".wav", st.effect(name)); !ok) return ok;
    if (plan.music)
        if (auto ok = w.addAssetFile("music/theme.wav", st.music()); !ok) return ok;
    for (auto& path : plan.stagedFiles)
        if (auto ok = w.addAssetFile(path, st.dir / path); !ok) return ok;
    for (auto& [path, text] : plan.textAssets)
        if (auto ok = w.addAsset(path, std::vector<std::uint8_t>(text.begin(), text.end())); !ok) return ok;
    for (auto& [path, bytes] : plan.binaryAssets)
        if (auto ok = w.addAsset(path, bytes); !ok) return ok;
    std::error_code ec;
    for (auto& path : plan.videoFiles) // absent when there was no ffmpeg: the screens do without
        if (fs::is_regular_file(st.videos() / path, ec))
            if (auto ok = w.addAssetFile(path, st.videos() / path); !ok) return ok;
    return w.write(st.bundle(plan.path));
}

// Each bundle path must start with the package name and a slash, because build cuts off that many
// characters to get the name inside the archive.
struct Package {
    std::string name;                 // "L1"
    std::vector<std::string> bundles; // bundle paths, each under the package's top folder
};

// ---- server, embedded content and configuration ----

BookConfig embeddedConfig(const Book& book) {
    BookConfig c;
    c.BOOK_TITLE = book.title;
    c.EMAIL_URL = book.email;
    c.DLC_FOLDER = book.folder;
    c.EMBEDDED_ASSETS = true;
    c.RESET_ON_UPDATE = false;
    c.DEFAULT_PATH = "";
    // The packaged book needs no server: no lookup, probe or update addresses, so it sends nothing.
    c.serverPlaceholder = book.placeholder;
    // Display names in the order of kCorePackages; the loop reads one for each package there, so
    // this list must not be shorter.
    const char* names[] = {"Book menu and shared screens", "Music"};
    for (size_t i = 0; i < kCorePackages.size(); ++i) {
        DLC d;
        d.URL = packageUrl(book, kCorePackages[i]);
        d.name = names[i];
        c.corePackages.push_back(d);
    }
    return c;
}

/// Line 1 the version, then every package's address as the application will ask for it; the
/// placeholder stays, and the script that serves the book puts its own address in its place.
std::string updateInfo(const Book& book, const std::vector<Package>& packages) {
    // The parts are joined without adding slashes, so the placeholder and the folder must bring
    // their own. With folder "demo/" the package L1 ends in "Android/demo/L1.zip", which matches
    // where build puts the file under "server".
    std::string text = book.version + "\n";
    for (auto& p : packages)
        text += book.placeholder + kPlatformFolder + book.folder + p.name + ".zip\n";
    return text;
}

/// The outputs this tool owns (never anything else in the folder). They are made afresh under ".next"
/// and then published over the previous ones file by file.
constexpr const char* kOwnedParts[] = {"packages", "embedded", "server", "subs"};

/// Clears the working folders of an earlier run.
rt::Result<void> clearWork(const fs::path& out) {
    std::error_code ec;
    // Clearing ".next" matters most: a file left there by an interrupted run would be published as
    // if this run had made it. A folder that does not exist is no error, so a first run passes.
    for (const char* part : {".work", ".next"}) {
        fs::remove_all(out / part, ec);
        if (ec) return rt::fail((out / part).string() + ": cannot be cleared: " + ec.message());
    }
    return {};
}

// Compares the sizes first, then the contents in blocks of 65536 bytes. A missing `b` counts as
// different, which makes publish treat the file as new.
bool sameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (!fs::is_regular_file(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec)) return false;
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> bx(1 << 16), by(1 << 16);
    while (x && y) {
        x.read(bx.data(), std::streamsize(bx.size()));
        y.read(by.data(), std::streamsize(by.size()));
        if (x.gcount() != y.gcount() || !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    // A read that comes up short sets the end-of-file mark and ends the loop; a file of exactly
    // 65536 bytes needs a second read that returns 0. Requiring the mark on both streams means a
    // file that cannot be opened or read counts as different and is replaced.
    return x.eof() && y.eof();
}

/// Moves what `next` holds over `out`: a file whose bytes did not change keeps the old one (and with it
/// its time, from which web servers derive ETags), a changed or new one replaces it, and files no longer
/// made are removed. Returns the paths (relative to `out`) that changed.
rt::Result<std::vector<fs::path>> publish(const fs::path& next, const fs::path& out) {
    std::vector<fs::path> changed;
    std::error_code ec;
    for (const char* part : kOwnedParts) {
        const fs::path from = next / part, to = out / part;
        // First pass: drops whatever the new output lacks, and whatever changed between file and
        // folder. This must precede the moves, since a folder cannot be created where an old file
        // still stands, nor a file moved onto an old folder.
        if (fs::exists(to, ec))
            for (auto it = fs::recursive_directory_iterator(to, ec); it != fs::recursive_directory_iterator();
                 ++it) {
                const fs::path rel = fs::relative(it->path(), out, ec);
                if (!fs::exists(next / rel, ec) ||
                    fs::is_directory(it->path(), ec) != fs::is_directory(next / rel, ec)) {
                    changed.push_back(rel);
                    fs::remove_all(it->path(), ec);
                    // The entry is gone, so the iterator must not try to step into it.
                    it.disable_recursion_pending();
                    if (ec) return rt::fail(it->path().string() + ": cannot be removed: " + ec.message());
                }
            }
        if (!fs::exists(from, ec)) continue;
        // Second pass: folders are created, and changed files are moved, not copied. ".next" lies
        // inside the output folder, so normally a rename within one file system replaces the old
        // file in one step.
        for (auto it = fs::recursive_directory_iterator(from, ec); it != fs::recursive_directory_iterator();
             ++it) {
            const fs::path rel = fs::relative(it->path(), next, ec);
            const fs::path target = out / rel;
            if (it->is_directory()) {
                fs::create_directories(target, ec);
            } else if (!sameBytes(it->path(), target)) {
                changed.push_back(rel);
                fs::create_directories(target.parent_path(), ec);
                fs::rename(it->path(), target, ec);
            }
            if (ec) return rt::fail(target.string() + ": " + ec.message());
        }
    }
    // What is left here is files equal to the published ones and emptied folders.
    fs::remove_all(next, ec);
    return changed;
}

/// Writes the file only when its bytes would change.
rt::Result<void> writeTextIfChanged(const fs::path& path, const std::string& text) {
    std::ifstream in(path, std::ios::binary);
    // A missing file also reads as empty text, so the existence test is what separates it from an
    // empty file that is really there. Keeping an unchanged file keeps its time as well.
    std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.good() || in.eof())
        if (fs::exists(path) && old == text) return {};
    return writeText(path, text);
}

// Compares the paths part by part, so "/a/book/out" lies inside "/a/book" but "/a/book2" does not,
// as a plain text prefix would claim. weakly_canonical resolves links and ".." and accepts paths
// whose end does not exist yet, as an output folder may not.
bool sameOrInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    fs::path a = fs::weakly_canonical(inner, ec), b = fs::weakly_canonical(outer, ec);
    auto [ai, bi] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return bi == b.end();
}

// Runs the whole job once the book has been read. The result is the exit code: 0 for success, 1
// when the book's author has to change something, and 2 when a step such as drawing, recording or
// writing failed. The checks that give 1 come before the slow steps. Files outside ".work" and
// ".next" are touched only from publish onwards.
int build(const PackOptions& options, const Book& book, Painter& painter, Progress& progress,
          std::ostream& log) {
    const fs::path& out = options.outDir;
    auto failed = [&](const rt::Result<void>& r) {
        progress.finish();
        log << "bookpack: " << r.error() << "\n";
        return 2;
    };
    if (auto ok = clearWork(out); !ok) return failed(ok);
    Staging st{out / ".work"};
    const fs::path next = out / ".next";

    // Plans are made before any picture or sound, because drawPictures takes its work list from
    // them and the contrast check reads their scenes.
    std::vector<BundlePlan> plans = {bookMenuBundle(book), templatesBundle(), assetsBundle(book),
                                     musicBundle()};
    for (const Lesson* l : book.menuOrder())
        plans.push_back(lessonBundle(book, *l));
    std::vector<Package> packages = {{"Assets", {"Assets/bookmenu", "Assets/templates", "Assets/assets"}},
                                     {"Music", {"Music/music"}}};
    for (const Lesson* l : book.menuOrder())
        packages.push_back({l->packageName(), {l->bundlePath()}});

    // Crowded lesson menus and faint colours are reported in full, not just the first, so the
    // author can mend them in one go.
    if (auto crowded = lessonMenuErrors(book); !crowded.empty()) {
        progress.finish();
        for (auto& e : crowded)
            log << e.text() << "\n";
        return 1;
    }
    if (auto faint = contrastErrors(book, plans); !faint.empty()) {
        progress.finish();
        for (auto& e : faint)
            log << e.text() << "\n";
        log << "bookpack: " << faint.size() << (faint.size() == 1 ? " text is" : " texts are")
            << " too faint to read; choose darker or lighter colours\n";
        return 1;
    }

    // This order is required: the clips are built from the pictures and recordings of the two
    // steps before.
    if (auto ok = drawPictures(painter, book, plans, st, progress); !ok) return failed(ok);
    if (auto ok = makeSounds(options, book, st, progress); !ok) return failed(ok);
    if (auto ok = makeClips(book, st, progress); !ok) return failed(ok);

    // Both go into the Assets package as loose files beside its bundles.
    if (auto ok = writeText(st.dir / "BookVocabulary.xml", vocabularyXml(book)); !ok) return failed(ok);
    if (auto ok = writeText(st.dir / "IrregularVerbs.xml", verbsXml(book)); !ok) return failed(ok);
    progress.stage("writing bundles", plans.size());
    for (size_t i = 0; i < plans.size(); ++i) {
        if (auto ok = writeBundle(plans[i], st); !ok) return failed(ok);
        progress.step(i + 1);
    }

    progress.stage("writing packages", packages.size());
    // The same folders as in the addresses that updateInfo writes, so a request for such an
    // address finds its file here.
    fs::path serverDir = next / "server" / kPlatformFolder / book.folder;
    for (size_t i = 0; i < packages.size(); ++i) {
        const Package& p = packages[i];
        std::vector<PackageEntry> entries;
        // Removes the package name and its slash: for "Assets/bookmenu" the cut is at 6 + 1 = 7,
        // leaving "bookmenu". writePackage then puts the top folder in front again.
        for (auto& b : p.bundles)
            entries.push_back({b.substr(p.name.size() + 1), st.bundle(b)});
        // The lesson's videos lie beside its bundle, as the library and the lesson look for them.
        std::error_code vec;
        // Only packages for which videos were made have such a folder; for the others nothing is
        // added.
        if (fs::is_directory(st.videos() / p.name, vec))
            for (auto& f : fs::directory_iterator(st.videos() / p.name, vec))
                entries.push_back({f.path().filename().string(), f.path()});
        if (p.name == "Assets") {
            entries.push_back({"BookVocabulary.xml", st.dir / "BookVocabulary.xml"});
            entries.push_back({"IrregularVerbs.xml", st.dir / "IrregularVerbs.xml"});
        }
        fs::path zip = next / "packages" / (p.name + ".zip");
        if (auto ok = writePackage(zip, p.name, entries); !ok) return failed(ok);
        std::error_code ec;
        fs::create_directories(serverDir, ec);
        // The server gets a copy of the finished zip, so both places hold the same bytes.
        fs::copy_file(zip, serverDir / zip.filename(), fs::copy_options::overwrite_existing, ec);
        if (ec) return failed(rt::fail((serverDir / zip.filename()).string() + ": " + ec.message()));
        // The packaged content: unpacked exactly as a download would be.
        rt::archive::UnpackLimits limits;
        limits.syncToDisk = false;
        // All packages unpack into the same folder, where each keeps to its own top folder.
        if (auto ok = rt::archive::unpackZip(zip, next / "embedded", limits); !ok)
            return failed(rt::fail(zip.string() + ": " + ok.error()));
        progress.step(i + 1);
    }
    if (auto ok = writeText(serverDir / "update-info.txt", updateInfo(book, packages)); !ok)
        return failed(ok);

    // The library's subtitles are resources of the application itself, beside its executable.
    std::error_code subsEc;
    fs::create_directories(next / "subs", subsEc);
    if (fs::is_directory(st.videos() / "subs", subsEc)) {
        fs::copy(st.videos() / "subs", next / "subs", fs::copy_options::recursive, subsEc);
        if (subsEc) return failed(rt::fail((next / "subs").string() + ": " + subsEc.message()));
    }

    // Built and parsed back before publish, so a configuration that the parser refuses leaves the
    // earlier output in place.
    BookConfig config = embeddedConfig(book);
    std::string text = rt::toJson(config).dump(2) + "\n";
    // What we write must be what the application accepts.
    if (auto check = parseBookConfig(text, "book.json"); !check) return failed(rt::fail(check.error()));
    // From here on the earlier output is being replaced. The returned list also holds removed
    // files, so a package that disappeared counts as a change below.
    auto changed = publish(next, out);
    if (!changed) return failed(rt::fail(changed.error()));
    // A republished package alone leaves the update information's bytes as they were: it is written
    // again all the same, so its ETag changes and update checks look at the packages again.
    const fs::path info = fs::relative(serverDir, next) / "update-info.txt";
    // The update information itself is left out of the test: if its bytes changed, publish has
    // just put a new file there, which already has a new time.
    const bool packageChanged = std::any_of(changed->begin(), changed->end(), [&](const fs::path& p) {
        return p.string().starts_with("server/") && p != info;
    });
    if (packageChanged) {
        std::error_code ec;
        fs::last_write_time(out / info, fs::file_time_type::clock::now(), ec);
    }
    // The configuration lies outside the folders publish owns, so it is written separately and
    // after them.
    if (auto ok = writeTextIfChanged(out / "book.json", text); !ok) return failed(ok);

    std::error_code ec;
    // Only a successful run clears the staging folder here; after a failure it stays until
    // clearWork of the next run.
    fs::remove_all(st.dir, ec);
    progress.finish();
    log << "bookpack: " << packages.size() << " packages of \"" << book.title << "\" written to "
        << out.string() << "\n";
    return 0;
}

} // namespace

// Checks the folders, creates the painter, reads the book and starts the build, with the same exit
// codes: 1 for errors in the book, 2 for anything else that fails.
int pack(const PackOptions& options, std::ostream& log) {
    // build deletes and replaces folders below the output folder, so one that is the book's folder
    // or lies in it is refused before anything is touched.
    if (sameOrInside(options.outDir, options.bookDir)) {
        log << "bookpack: the output folder must lie outside the book's sources\n";
        return 2;
    }
    // Comes before the book is read, because readBook asks the painter whether it has a glyph for
    // a character.
    auto painter = Painter::create();
    if (!painter) {
        log << "bookpack: " << painter.error() << "\n";
        return 2;
    }
    Painter& p = *painter.value();
    Book book;
    std::vector<SourceError> errors;
    if (!readBook(
            options.bookDir, [&](char32_t cp) { return p.hasGlyph(cp); }, book, errors)) {
        // Reading gathers errors in a list, so one run can show several of them with a count at
        // the end.
        for (auto& e : errors)
            log << e.text() << "\n";
        log << "bookpack: " << errors.size() << (errors.size() == 1 ? " error" : " errors") << " in "
            << options.bookDir.string() << "\n";
        return 1;
    }
    Progress progress(log, options.progressLine);
    return build(options, book, p, progress, log);
}

} // namespace bookpack
