/*
 * Checks the Romanian table in force by sample texts, and the English one against it by labels.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "app/EnglishLanguageProvider.h"
#include "app/LanguageProvider.h"

using namespace KivUtils::Common;

TEST(LanguageTables, RomanianIsInForceAndUnknownLabelsWarn) {
  Engine::Testing::LogCapture log;
  ILanguageTable& t = LanguageProvider::currentLanguage();
  EXPECT_EQ(t.getText("VIDEO_DOWNLOADING"), "Se descarcă animațiile...");
  EXPECT_EQ(t.getText("VIDEO_CEHCK_NOT_RUN"), "Vă rugăm să reporniți aplicația pentru a descărca animațiile.");
  EXPECT_NE(t.getText("UPDATE_NO_DISK_SPACE_ERROR").find("pe disc-ul \"{0}\" pentru"), std::string::npos);
  EXPECT_NE(t.getText("UPDATE_DOWNLOAD_COMPLETE").find("Descarcari). \nVA RUGAM"), std::string::npos);
  // An unknown label gives empty text and warns on every lookup, so asking twice must log two
  // warnings.
  EXPECT_EQ(t.getText("NO_SUCH_LABEL"), "");
  EXPECT_EQ(t.getText("NO_SUCH_LABEL"), "");
  EXPECT_EQ(log.Count("Invalid language label!"), 2u);
}

TEST(LanguageTables, BothTablesHoldTheSameLabels) {
  EnglishLanguageProvider en;
  EXPECT_EQ(en.getText("MOBILE_VIDEO_PLAYBACK_MODE_FILE"), "from file");
  auto& ro = dynamic_cast<LanguageTable&>(LanguageProvider::currentLanguage());
  // With equal sizes, finding each English label in the Romanian table also rules out extra
  // Romanian ones.
  ASSERT_EQ(en.texts.size(), ro.texts.size());
  for (auto& [label, text] : en.texts) EXPECT_TRUE(ro.texts.count(label)) << label;
}
