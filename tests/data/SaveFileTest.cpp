/*
 * Exercises save files that are kept in two encrypted copies, a .sav file and a preferences entry.
 * Most tests place chosen text in one or both copies, open a SaveFile on them, and compare the
 * document, the warnings and what is stored afterwards. The file copy is tried first, then the
 * preferences copy, and defaults replace both when neither can be read. Writes go through a
 * background writer and preferences are cached in memory, so a check has to wait for the one and
 * unload the other before it trusts the disk. The remaining tests drive single storage layers or
 * the cipher directly.
 */
#include <fstream>

#include "SaveFileFixture.h"
#include "data/SaveFile.h"
#include "data/io/AndroidSaveFileIO.h"
#include "data/io/FallbackSaveFileIO.h"
#include "data/io/StandaloneSaveFileIO.h"
#include "engine/crypto/Base64.h"
#include "engine/crypto/BlockCiphers.h"
#include "engine/crypto/CryptoError.h"
#include "engine/events/Jobs.h"

using namespace KivUtils::Data;
using Engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// The two copies hold different documents, so the one that comes out shows which copy was read.
const std::string docA = R"({"WHO":"file"})";
const std::string docB = R"({"WHO":"prefs"})";
const std::string defaults = R"({"D":"1"})";

// Parsed anew on each call, because a SaveFile may take over default nodes themselves and cases
// must not share them.
DataNode::Ptr Defaults() { return DataNode::Parse(defaults); }

}  // namespace

TEST_F(SaveFileTest, CipherMatchesTheStoredFormat) {
  EXPECT_EQ(crypto.Encrypt("{}"), "kUNLDCiGkxo=");
  // Two bytes are padded to one 8-byte cipher block, and 8 bytes make 12 Base64 characters.
  EXPECT_EQ(crypto.Encrypt("{}").size(), 12u);
  EXPECT_EQ(crypto.Decrypt("kUNLDCiGkxo="), "{}");
  // A leading byte-order mark is honoured.
  EXPECT_EQ(crypto.Decrypt(crypto.Encrypt("\xEF\xBB\xBF{}")), "{}");
  try {
    crypto.Encrypt("");
    FAIL();
  } catch (const std::invalid_argument& e) {
    // The text speaks of null, and an empty string is what counts as such.
    EXPECT_STREQ(e.what(), "The string which needs to be encrypted can not be null.");
  }
  try {
    crypto.Decrypt("");
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "The string which needs to be decrypted can not be null.");
  }
  EXPECT_THROW(crypto.Decrypt("not base64"), Engine::CryptoError);
}

TEST_F(SaveFileTest, ReadsAFileWrittenByAnotherDesImplementation) {
  // Made with: openssl enc -des-cbc -K <key hex> -iv <key hex> -provider legacy | base64
  fs::copy_file(fs::path(KIV_TEST_DATA_DIR) / "data/openssl_written.sav", FileCopy("settings"));
  SaveFile f("folder", "settings");
  EXPECT_FALSE(f.IsNewSaveFile());
  EXPECT_EQ(f["BACKGROUND_VOLUME"].ToFloat(), 0.5f);
  EXPECT_TRUE(f["PLAYED_INTRO"].ToFlag());
  EXPECT_EQ(f["NAME"].Text(), "Ana și \"Ion\"");
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(SaveFileTest, ReadOrCreateOverBothCopies) {
  // Double means encrypted twice over, which readers accept. NotObject decrypts and parses, but to
  // an array instead of a document.
  enum State { Missing, Good, NotBase64, WrongKey, Double, NotObject, Truncated };
  auto stored = [&](State s, const std::string& doc) -> std::string {
    switch (s) {
      case Good: return crypto.Encrypt(doc);
      case NotBase64: return "this is not base64!";
      // Sound Base64 around a sound cipher text made with another key, so decoding succeeds and
      // the failure comes later.
      case WrongKey: return Engine::Base64::Encode(Engine::DesCbc::Encrypt("Zz9?kK1p", "Zz9?kK1p", doc));
      case Double: return crypto.Encrypt(crypto.Encrypt(doc));
      case NotObject: return crypto.Encrypt("[1, 2]");
      // Ten characters are not a multiple of four, so the cut falls inside a Base64 group.
      case Truncated: return crypto.Encrypt(doc).substr(0, 10);
      // The rows skip the call for a missing copy; the label is here so that the switch names each
      // state.
      case Missing: break;
    }
    return {};
  };
  const std::string fileWarn = "Failed to read SaveFile s using AndroidSaveFileIO.";
  const std::string prefWarn = "Failed to read SaveFile s using FallbackSaveFileIO.";
  const std::string anyWarn = "Failed to read SaveFile s using any available method. Will create new file!";
  struct Case {
    State file, pref;
    std::string doc;
    // Expected warnings in the order they are logged. An absent copy causes none by itself, and a
    // damaged preferences copy causes none beside a good file, because it is not read then.
    std::vector<std::string> warnings;
  } cases[] = {
      {Missing, Missing, defaults, {}},
      {Good, Missing, docA, {}},
      {Missing, Good, docB, {}},
      {Good, NotBase64, docA, {}},
      {NotBase64, Good, docB, {fileWarn}},
      {WrongKey, Good, docB, {fileWarn}},
      {Truncated, Good, docB, {fileWarn}},
      {Double, Missing, docA, {}},
      {Missing, Double, docB, {}},
      {NotObject, Missing, defaults, {fileWarn, anyWarn}},
      {NotBase64, WrongKey, defaults, {fileWarn, prefWarn, anyWarn}},
      {Truncated, NotObject, defaults, {fileWarn, prefWarn, anyWarn}},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("row " + std::to_string(row++));
    // A row must not see what the previous one stored, neither on disk nor in the loaded
    // preferences.
    fs::remove_all(folders.Data());
    fs::create_directories(folders.Data());
    Engine::Preferences::Unload();
    if (c.file != Missing) PutFile("s", stored(c.file, docA));
    if (c.pref != Missing) PutPref("s", stored(c.pref, docB));
    // Unloaded again after the setup, so the SaveFile has to take the preferences from disk.
    Engine::Preferences::Unload();
    log.Clear();

    SaveFile f("folder", "s", true, false, Defaults());
    EXPECT_EQ(f.CurSaveFile->ToString(), c.doc);
    EXPECT_EQ(log.Lines(LogLevel::Warning), c.warnings);
    // Works as a marker because neither docA nor docB equals the defaults.
    bool created = c.doc == defaults;
    EXPECT_EQ(f.IsNewSaveFile(), created);
    if (created) {
      // The defaults replaced both copies at once.
      EXPECT_EQ(StoredFileDoc("s"), defaults);
      EXPECT_EQ(StoredPrefDoc("s"), defaults);
    } else {
      f.Flush();  // the next flush mends the other copy
      EXPECT_EQ(StoredFileDoc("s"), c.doc);
      EXPECT_EQ(StoredPrefDoc("s"), c.doc);
    }
  }
}

TEST_F(SaveFileTest, UnreadableCopiesAreKeptBesideBeforeDefaultsReplaceThem) {
  for (int i = 0; i < 5; ++i) {
    PutFile("s", "damaged file " + std::to_string(i));
    PutPref("s", "damaged prefs " + std::to_string(i));
    Engine::Preferences::Unload();
    SaveFile f("folder", "s");
    EXPECT_TRUE(f.IsNewSaveFile());
  }
  // The newest first, and only the last few.
  EXPECT_EQ(*Engine::Files::Read(folders.Data() / "s.sav.bad"), "damaged file 4");
  // Kept copies move down one place in each round: after round 4 the plain name holds 4, ".1"
  // holds 3 and ".2" holds 2, while rounds 0 and 1 have dropped out.
  EXPECT_EQ(*Engine::Files::Read(folders.Data() / "s.sav.bad.2"), "damaged file 2");
  EXPECT_FALSE(fs::exists(folders.Data() / "s.sav.bad.3"));
  EXPECT_EQ(*Engine::Files::Read(folders.Data() / "s.prefs.bad"), "damaged prefs 4");
  EXPECT_EQ(*Engine::Files::Read(folders.Data() / "s.prefs.bad.1"), "damaged prefs 3");
}

TEST_F(SaveFileTest, FirstStartWritesBothCopiesSilently) {
  SaveFile f("folder", "fresh", false, false, Defaults());
  EXPECT_TRUE(f.IsNewSaveFile());
  EXPECT_TRUE(f.Encrypted());
  // Creating the file already flushed it, without a call from here.
  EXPECT_TRUE(f.FileWriteDone());
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
  EXPECT_TRUE(log.Has(LogLevel::Info, "Flushing save file fresh"));
  EXPECT_EQ(StoredFileDoc("fresh"), defaults);
  EXPECT_EQ(StoredPrefDoc("fresh"), defaults);
}

TEST_F(SaveFileTest, IndexerFallsBackToDefaultsAndAddsZeroValues) {
  SaveFile f("folder", "s", true, true, DataNode::NewObject());
  auto defaultsNode = DataNode::Parse(R"({"LEVEL":"3"})");
  f.DefaultValues = defaultsNode;
  // HasFlag looks at the file's own document and not at the defaults; reading through the indexer
  // is what brings LEVEL in.
  EXPECT_FALSE(f.HasFlag("LEVEL"));
  EXPECT_EQ(f["LEVEL"].ToInt(), 3);
  EXPECT_TRUE(f.HasFlag("LEVEL"));
  EXPECT_EQ(f.CurSaveFile->Find("LEVEL"), defaultsNode->Find("LEVEL")) << "the default member itself joins";
  // Reading an unknown name as text adds nothing, while reading it as a number, as with "count"
  // below, adds it with "0".
  EXPECT_EQ(f["never"].Text(), "");
  EXPECT_FALSE(f.HasFlag("never"));
  EXPECT_EQ(f["count"].ToInt(), 0);
  f["name"] = "Ana";
  // Names come in the order they were added, not sorted by kind or origin.
  EXPECT_EQ(f.Flags(), (std::vector<std::string>{"LEVEL", "count", "name"}));
  EXPECT_EQ(f.ToString(), R"(s - {"LEVEL":"3", "count":"0", "name":"Ana"})");
  f.Flush();
  EXPECT_EQ(StoredFileDoc("s"), R"({"LEVEL":"3", "count":"0", "name":"Ana"})");
}

TEST_F(SaveFileTest, ScoreFileNamesGetTheExtensionOnTop) {
  SaveFile f("folder", "ana_points.sav");
  // The extension is added even to a name that already ends in it. The preferences key stays the
  // bare name.
  EXPECT_TRUE(fs::exists(folders.Data() / "ana_points.sav.sav"));
  Engine::Preferences::Unload();
  EXPECT_TRUE(Engine::Preferences::HasKey("ana_points.sav"));
}

TEST_F(SaveFileTest, LastFlushWinsInBothCopies) {
  // Each object loads its own document, so a change in one is not seen by the other and the order
  // of the flushes decides.
  SaveFile a("folder", "s"), b("folder", "s");
  a["v"] = 1;
  b["v"] = 2;
  a.Flush();
  b.Flush();
  EXPECT_EQ(StoredFileDoc("s"), R"({"v":"2"})");
  EXPECT_EQ(StoredPrefDoc("s"), R"({"v":"2"})");
}

TEST_F(SaveFileTest, FailedWriteNamesTheLayerButNotTheContent) {
  // A folder that is not empty cannot be replaced by a file, so each write of this copy fails.
  fs::create_directories(FileCopy("s") / "blocked");  // a folder where the file copy should go
  SaveFile f("folder", "s");
  f["secret"] = "child's name";
  // Opening the file already tried to write and warned, so the log is emptied to count the flush
  // alone.
  log.Clear();
  f.Flush();
  auto warnings = log.Lines(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Failed to write data: s (AndroidSaveFileIO)");
  EXPECT_FALSE(log.Contains("child's name"));
  // True after a failed write as well: it tells that writing has ended, not that it worked.
  EXPECT_TRUE(f.FileWriteDone());
  EXPECT_EQ(StoredPrefDoc("s"), R"({"secret":"child's name"})") << "the other copy is still written";
}

TEST_F(SaveFileTest, NamesThatLeaveTheFolderAreRefused) {
  SaveFile f("folder", "../escaped");
  f["a"] = 1;
  f.Flush();
  // Two attempts have been made by now, one on creation and one by the flush, and neither may
  // leave a file beside the data folder.
  EXPECT_FALSE(fs::exists(folders.Root() / "escaped.sav"));
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Failed to write data: ../escaped (AndroidSaveFileIO)"));
  EXPECT_TRUE(IO::FallbackSaveFileIO().SaveFileExists("", "../escaped")) << "a preferences key is only a key";
  EXPECT_FALSE(IO::AndroidSaveFileIO().SaveFileExists("", "../escaped"));
}

TEST_F(SaveFileTest, LayersReadPlainAndRefuseNonDocuments) {
  IO::AndroidSaveFileIO file;
  IO::FallbackSaveFileIO prefs;
  // The last argument turns encryption off, and reading has to use the same setting.
  file.WriteFile("", "plain", "{\"a\":\"1\"}", false);
  EXPECT_EQ(file.ReadFile("", "plain", false), "{\"a\":\"1\"}");
  PutFile("enc", crypto.Encrypt("just words"));
  try {
    file.ReadFile("", "enc", true);
    FAIL();
  } catch (const std::exception& e) {
    // Either error will do: text that is no document may fail in a further decryption or in
    // parsing.
    EXPECT_TRUE(std::string(e.what()) == "Could not parse data" || dynamic_cast<const Engine::CryptoError*>(&e)) << e.what();
  }
  try {
    prefs.ReadFile("", "absent", true);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Could not read SaveFile!");
  }
  // Both encryptions can be undone here, but "[]" is no object, so the failure has to come from
  // the document check.
  PutPref("enc", crypto.Encrypt(crypto.Encrypt("[]")));
  try {
    prefs.ReadFile("", "enc", true);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Could not parse data");
  }
}

TEST_F(SaveFileTest, DocumentsFolderLayerWritesInTheBackground) {
  IO::StandaloneSaveFileIO docs;
  std::atomic<int> reports{0};
  std::atomic<bool> result{false};
  docs.FileWriteCompelte().Subscribe([&](bool ok) {
    result = ok;
    ++reports;
  });
  docs.WriteFile("KIV", "profile", R"({"a":"1"})", true);
  docs.WaitForWrites();
  EXPECT_EQ(reports.load(), 0) << "a write is reported on the main thread, not on the job";
  // Lets the report through to the main thread; until then the count stays 0 although the file is
  // written.
  Engine::Jobs::Finish();
  EXPECT_EQ(reports.load(), 1);
  EXPECT_TRUE(result.load());
  EXPECT_TRUE(log.Has(LogLevel::Info, "Writing to " + folders.Documents().string() + "/KIV/profile.sav"));
  EXPECT_TRUE(docs.SaveFileExists("KIV", "profile"));
  EXPECT_EQ(docs.ReadFile("KIV", "profile", true), R"({"a":"1"})");
  Engine::Files::WriteAtomic(folders.Documents() / "KIV/bad.sav", crypto.Encrypt(crypto.Encrypt("x")));
  try {
    docs.ReadFile("KIV", "bad", true);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Cpuld not parse data");
  }
  // A folder that cannot be made: reported at once, no task started.
  std::ofstream(folders.Documents() / "file") << "x";
  docs.WriteFile("file", "profile", "{}", true);
  // The count goes from 1 to 2 without another Finish, so the report came from inside WriteFile.
  EXPECT_EQ(reports.load(), 2);
  EXPECT_FALSE(result.load());
}

TEST_F(SaveFileTest, DamagedStoredTextNeverGivesAnythingButADocumentOrAnError) {
  // The preferences-store layer reads from memory, so every variant is cheap to try.
  IO::FallbackSaveFileIO prefs;
  const std::string stored = crypto.Encrypt(R"({"BACKGROUND_VOLUME":"0.126", "PLAYED_INTRO":"false", "NAME":"Ana"})");
  std::vector<std::string> variants;
  // Cuts run from the empty text up to one character short; the whole text is not among them.
  for (std::size_t n = 0; n < stored.size(); ++n) variants.push_back(stored.substr(0, n));
  for (std::size_t i = 0; i < stored.size(); ++i)
    for (int bit = 0; bit < 8; ++bit) {
      std::string v = stored;
      v[i] = static_cast<char>(v[i] ^ (1 << bit));
      variants.push_back(v);
    }
  // A million opening brackets: nesting this deep has to end in an error the test can catch, not
  // in an exhausted stack.
  variants.push_back(crypto.Encrypt(std::string(1 << 20, '[')));
  variants.push_back(crypto.Encrypt("{\"a\":\"" + std::string(1 << 22, 'x') + "\"}"));
  std::size_t read = 0;
  for (const auto& v : variants) {
    // Set without saving, so the variants stay in memory and cost no disk writes.
    Engine::Preferences::SetString("s", v);
    try {
      // An exception from parsing counts as a refusal too. What must not happen is text that
      // parses to something other than an object.
      if (!DataNode::Parse(prefs.ReadFile("", "s", true))->IsObject()) FAIL() << "a non-document was returned";
      ++read;
    } catch (const std::exception&) {
    }
  }
  // Truncations never read; a flipped bit only reads where it lands inside a value's text.
  EXPECT_LT(read, variants.size() / 10);
}

TEST_F(SaveFileTest, OversizedCopiesAreRefusedUnread) {
  // One character over the limit, the smallest size that has to be refused.
  PutFile("s", std::string(IO::AndroidSaveFileIO::MaxStoredSize + 1, 'A'));
  PutPref("s", crypto.Encrypt(docB));
  Engine::Preferences::Unload();
  SaveFile f("folder", "s");
  EXPECT_EQ(f.CurSaveFile->ToString(), docB);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "Failed to read SaveFile s using AndroidSaveFileIO."));
}

TEST_F(SaveFileTest, DebugSaveFilesLogThroughTheFrontWithTheirTag) {
  using KivUtils::Common::Logging::KIVLogger;
  PutFile("s", "garbage");
  // The last argument sends the messages through the logger, which puts the tag in front of them.
  // The null defaults are allowed.
  SaveFile f("folder", "s", true, false, nullptr, true);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "[SAVE_FILE] Failed to read SaveFile s using AndroidSaveFileIO."));
  EXPECT_TRUE(log.Has(LogLevel::Info, "[SAVE_FILE] Flushing save file s"));
  auto general = Engine::Files::Read(KIVLogger::GetFileLogger()->GetDefaultFileWriter()->FullFilePath());
  ASSERT_TRUE(general);
  // In the logger's own file the level stands before the tag, so the same message is looked for in
  // a different form.
  EXPECT_NE(general->find("[WARNING][SAVE_FILE] Failed to read SaveFile s using AndroidSaveFileIO."), std::string::npos);
}
