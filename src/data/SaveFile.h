#pragma once
#include <memory>
#include <string>
#include <vector>

#include "data/DataNode.h"
#include "data/io/common/ISaveFileIO.h"

namespace KivUtils::Data {

// A small document of named values, kept in memory and stored encrypted in two places (a file in
// the persistent data folder, then the preferences store) so that a damaged or missing copy is
// replaced from the other on the next Flush.
class SaveFile : public DataNode {
 public:
  SaveFile(std::string folderName, std::string fName, bool encrypted = false, bool forceNew = false,
           DataNode::Ptr defaultValues = nullptr, bool debug = false);
  ~SaveFile() override;

  void ReadOrCreateFile(bool forceNew);
  void CreateFile();
  // Writes the whole document through every layer. With BackgroundWrites on, hands it to the
  // background writer instead, which writes the flushes in their order and skips a document equal
  // to the one it wrote last; reading the copies (and the destructor) waits for those writes.
  void Flush();
  bool BackgroundWrites = false;
  // Blocks until this file's flushes are on disk.
  void WaitForWrites() const;

  // Reads fall back to the default member (which then joins the document); neither reading nor
  // writing touches storage.
  Member operator[](const std::string& key) override;
  bool HasFlag(const std::string& name) const;
  std::vector<std::string> Flags() const;
  // "<name> - <document>"
  std::string ToString() const override;

  bool IsNewSaveFile() const { return isNewSaveFile_; }
  bool Encrypted() const { return encrypted_; }
  const std::string& Name() const { return name_; }
  // No flush of this file is waiting or under way.
  bool FileWriteDone() const;

  // Unreadable copies are kept beside their places before defaults replace them:
  // "<name>.sav.bad" (newest) to ".bad.<KeptBadCopies - 1>" for the file, "<name>.prefs.bad…"
  // for the preferences-store copy.
  static constexpr int KeptBadCopies = 3;

  std::vector<std::unique_ptr<IO::Common::ISaveFileIO>> IOLayers;
  DataNode::Ptr ImplicitDefaultValues;
  DataNode::Ptr DefaultValues;
  DataNode::Ptr CurSaveFile;
  std::string Folder;
  bool IsDebug = false;

 private:
  void FileIOLayer_FileWriteCompelte(const IO::Common::ISaveFileIO& layer, bool success);
  void writeNow(const std::string& text);
  void writeLayers(const std::string& text);
  void KeepUnreadableCopies(const std::vector<const IO::Common::ISaveFileIO*>& failed);
  void Info(const std::string& text) const;
  void Warning(const std::string& text) const;

  bool isNewSaveFile_ = false;
  bool encrypted_ = true;
  std::string name_;
  // Shared with the writes under way, which outlive no SaveFile (the destructor waits for them).
  struct Writes;
  std::shared_ptr<Writes> writes_;
  std::vector<Engine::SubscriptionId> subscriptions_;
};

}  // namespace KivUtils::Data
