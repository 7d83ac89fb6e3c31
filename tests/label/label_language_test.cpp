#include "label/label_language.h"
#include "qt_text_print.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <string>

namespace corvantis {
namespace {

// Every language identifier the blocks list, with the block it selects.
struct IdentifierCase {
  int identifier;
  int stringBase;
};
constexpr IdentifierCase kListedIdentifiers[] = {
    {1028, 31000},  {2052, 32000},  {3076, 32000},  {1041, 33000},  {1030, 34000},  {1043, 35000},
    {2067, 35000},  {1035, 36000},  {1036, 37000},  {2060, 37000},  {3084, 37000},  {4108, 37000},
    {5132, 37000},  {6156, 37000},  {1031, 38000},  {2055, 38000},  {3079, 38000},  {4103, 38000},
    {5127, 38000},  {1040, 39000},  {2064, 39000},  {1044, 40000},  {2068, 40000},  {1045, 41000},
    {1046, 42000},  {2070, 42000},  {1049, 43000},  {1034, 44000},  {2058, 44000},  {3082, 44000},
    {4106, 44000},  {5130, 44000},  {6154, 44000},  {7178, 44000},  {8202, 44000},  {9226, 44000},
    {10250, 44000}, {11274, 44000}, {12298, 44000}, {13322, 44000}, {14346, 44000}, {15370, 44000},
    {16394, 44000}, {17418, 44000}, {18442, 44000}, {19466, 44000}, {20490, 44000}, {1053, 45000},
    {2077, 45000},  {1029, 46000},  {1054, 47000},
};

TEST(LabelLanguageTest, EveryListedIdentifierSelectsItsBlock) {
  for (const IdentifierCase& c : kListedIdentifiers)
    EXPECT_EQ(StringBaseForLanguage(c.identifier), c.stringBase) << c.identifier;
}

TEST(LabelLanguageTest, HongKongIsSimplifiedAndTheTwoNorwegiansShareOneBlock) {
  EXPECT_EQ(StringBaseForLanguage(3076), 32000);
  EXPECT_EQ(StringBaseForLanguage(2052), 32000);
  EXPECT_EQ(StringBaseForLanguage(1044), 40000);
  EXPECT_EQ(StringBaseForLanguage(2068), 40000);
}

TEST(LabelLanguageTest, IdentifiersNotListedSelectEnglish) {
  // English (US), Chinese (Singapore, Macao), Spanish (United States), Korean,
  // neutral, and numbers no language has.
  for (int identifier : {1033, 2057, 4100, 5124, 21514, 1042, 0, -1, 65535})
    EXPECT_EQ(StringBaseForLanguage(identifier), 30000) << identifier;
}

TEST(LabelLanguageTest, LocalesMapToWindowsIdentifiers) {
  struct LocaleCase {
    const char* name;
    int identifier;
  };
  const LocaleCase cases[] = {
      {"zh_HK", 3076}, {"zh_TW", 1028},   {"zh_CN", 2052},  {"zh_SG", 4100},  {"zh_MO", 5124},
      {"zh", 2052},    {"zh_Hant", 1028}, {"ja_JP", 1041},  {"da_DK", 1030},  {"nl_NL", 1043},
      {"nl_BE", 2067}, {"nl_SR", 1043},   {"fi_FI", 1035},  {"fr_FR", 1036},  {"fr_BE", 2060},
      {"fr_CA", 3084}, {"fr_CH", 4108},   {"fr_LU", 5132},  {"fr_MC", 6156},  {"fr_SN", 1036},
      {"de_DE", 1031}, {"de_CH", 2055},   {"de_AT", 3079},  {"de_LU", 4103},  {"de_LI", 5127},
      {"it_IT", 1040}, {"it_CH", 2064},   {"nb_NO", 1044},  {"nn_NO", 2068},  {"no_NO", 1044},
      {"pl_PL", 1045}, {"pt_BR", 1046},   {"pt_PT", 2070},  {"pt_AO", 2070},  {"ru_RU", 1049},
      {"es_ES", 3082}, {"es_MX", 2058},   {"es_AR", 11274}, {"es_PR", 20490}, {"es_US", 3082},
      {"sv_SE", 1053}, {"sv_FI", 2077},   {"cs_CZ", 1029},  {"th_TH", 1054},  {"en_US", 1033},
      {"en_GB", 1033}, {"ko_KR", 0},      {"C", 0},
  };
  for (const LocaleCase& c : cases)
    EXPECT_EQ(LanguageIdentifierForLocale(QLocale(QString::fromLatin1(c.name))), c.identifier)
        << c.name;
}

TEST(LabelLanguageTest, MessagesLocaleComesFromLcAllThenLcMessagesThenLang) {
  EXPECT_EQ(MessagesLocaleName("fr_FR.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"), "fr_FR");
  EXPECT_EQ(MessagesLocaleName("", "zh_TW.UTF-8", "en_US.UTF-8"), "zh_TW");
  EXPECT_EQ(MessagesLocaleName("", "", "de_AT@euro"), "de_AT");
  EXPECT_EQ(MessagesLocaleName("", "", "sr_RS.UTF-8@latin"), "sr_RS");
  EXPECT_EQ(MessagesLocaleName("", "", "C"), "C");
  EXPECT_EQ(MessagesLocaleName("", "", ""), "");
}

// Sets the locale variables for one test and puts them back afterwards.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lcAll, const char* lcMessages, const char* lang,
                    const char* language) {
    for (int i = 0; i < 4; ++i) {
      const char* old = std::getenv(kNames[i]);
      saved_[i] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    const char* values[] = {lcAll, lcMessages, lang, language};
    for (int i = 0; i < 4; ++i) Set(kNames[i], values[i]);
  }
  ~LocaleEnvironment() {
    for (int i = 0; i < 4; ++i) Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
  }

 private:
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
  std::optional<std::string> saved_[4];
};

TEST(LabelLanguageTest, UserLocaleDecidesNotTheDisplayLanguageList) {
  {
    // A Chinese (PRC) user on an English desktop: LANGUAGE lists English first.
    LocaleEnvironment env(nullptr, "zh_CN.UTF-8", "en_US.UTF-8", "en_US:en");
    EXPECT_EQ(UserLanguageIdentifier(), 2052);
  }
  {
    LocaleEnvironment env(nullptr, nullptr, "zh_HK.UTF-8", nullptr);
    EXPECT_EQ(UserLanguageIdentifier(), 3076);
  }
  {
    LocaleEnvironment env("nn_NO.UTF-8", "de_DE.UTF-8", "en_US.UTF-8", nullptr);
    EXPECT_EQ(UserLanguageIdentifier(), 2068);
  }
  {
    LocaleEnvironment env(nullptr, nullptr, "C.UTF-8", nullptr);
    EXPECT_EQ(UserLanguageIdentifier(), 0);
  }
}

TEST(LabelLanguageTest, EnglishTableHasTheSixtyOneUsedTexts) {
  const std::set<int> unused = {34, 38, 39, 40, 41, 42, 43, 44, 45, 46, 58, 59, 60};
  for (int n = 1; n <= 74; ++n) {
    EXPECT_EQ(IsUsedLabelText(n), !unused.count(n)) << n;
    EXPECT_EQ(EnglishLabelText(n).isEmpty(), unused.count(n) == 1) << n;
  }
  EXPECT_FALSE(IsUsedLabelText(0));
  EXPECT_FALSE(IsUsedLabelText(75));
  EXPECT_EQ(EnglishLabelText(1), "Enter your text here: ");
  EXPECT_EQ(EnglishLabelText(26), "&Cancel");
  EXPECT_EQ(EnglishLabelText(30),
            "Due to the CD-R dye material can only genarate limited contrast, Glyphring image may "
            "not be as clear as media!");
  EXPECT_EQ(EnglishLabelText(57), "Error: Write failure.");
  EXPECT_EQ(EnglishLabelText(70), "&OK");
  EXPECT_EQ(EnglishLabelText(74),
            "NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward");
}

// The 17 translated blocks, with their "&Burn" as a check that each block's
// file is the right language.
struct Block {
  int stringBase;
  const char* code;
  const char* burn;
};
const Block kBlocks[] = {
    {31000, "zh_TW", "燒錄(&B)"}, {32000, "zh_CN", "刻录(&B)"}, {33000, "ja", "書き込み(&B)"},
    {34000, "da", "&Brænd"},      {35000, "nl", "&Branden"},    {36000, "fi", "&Polta"},
    {37000, "fr", "&Graver"},     {38000, "de", "&Brennen"},    {39000, "it", "&Masterizza"},
    {40000, "nb", "&Brenn"},      {41000, "pl", "&Nagraj"},     {42000, "pt", "&Gravar"},
    {43000, "ru", "&Записать"},   {44000, "es", "&Grabar"},     {45000, "sv", "&Bränn"},
    {46000, "cs", "&Vypálit"},    {47000, "th", "เบิร์น(&B)"},
};

// Texts a language genuinely writes as English does: "&OK" (text 70).
bool SameAsEnglishAllowed(const char* code, int n) {
  static const std::set<std::string> okAsInEnglish = {"da", "nl", "fi", "fr", "de", "it",
                                                      "nb", "pl", "pt", "sv", "cs"};
  return n == 70 && okAsInEnglish.count(code) == 1;
}

// The accelerator: one '&' before a character that is no space and no '&'.
int Accelerators(const QString& text) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (i + 1 >= text.size() || text[i + 1] == u'&' || text[i + 1].isSpace()) return -1;
    ++count;
  }
  return count;
}

TEST(LabelLanguageTest, EveryBlockTranslatesEveryUsedText) {
  for (const Block& block : kBlocks) {
    SCOPED_TRACE(block.code);
    EXPECT_EQ(LabelLanguageCode(block.stringBase), block.code);
    QTranslator translator;
    QString error;
    ASSERT_TRUE(LoadLabelTranslation(block.stringBase, translator, &error)) << error.toStdString();
    EXPECT_EQ(TranslatedLabelText(translator, 28), QString::fromUtf8(block.burn));
    for (int n = 1; n <= 74; ++n) {
      const QString english = EnglishLabelText(n);
      const QString text = TranslatedLabelText(translator, n);
      if (!IsUsedLabelText(n)) {
        EXPECT_TRUE(text.isEmpty()) << n;
        continue;
      }
      ASSERT_FALSE(text.trimmed().isEmpty()) << "text " << n << " missing";
      if (!SameAsEnglishAllowed(block.code, n)) {
        EXPECT_NE(text, english) << "text " << n << " is the English";
      }
      EXPECT_EQ(Accelerators(text), Accelerators(english)) << n << ": " << text.toStdString();
      EXPECT_EQ(text.count(u'%'), english.count(u'%')) << n;
      // The captions that a value follows keep their closing space.
      EXPECT_EQ(text.endsWith(u' '), english.endsWith(u' ')) << n;
      EXPECT_FALSE(text.startsWith(u' ')) << n;
    }
  }
}

// Installed: <bin>/../share/corvantis/translations. Never installed (this
// test): also the build tree's folder beside its programs (src/app, src/cli).
TEST(LabelLanguageTest, TranslationsAreLookedForBesideTheProgramThenInTheBuildTree) {
  EXPECT_EQ(LabelTranslationDirectories(),
            QStringList({LABEL_TEST_BUILD_DIR "/src/share/corvantis/translations"}));
  int argc = 1;
  char name[] = "label_texts_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const QString programDir = QCoreApplication::applicationDirPath();
  EXPECT_EQ(LabelTranslationDirectories(),
            QStringList({QDir::cleanPath(programDir + "/../share/corvantis/translations"),
                         LABEL_TEST_BUILD_DIR "/src/share/corvantis/translations"}));
}

// The sources hold no entry marked unfinished, vanished or obsolete (the build
// leaves unfinished ones out of the .qm, which the test above then misses).
TEST(LabelLanguageTest, TranslationSourcesAreFinished) {
  for (const Block& block : kBlocks) {
    QFile file(QStringLiteral(LABEL_TEST_SOURCE_DIR "/src/label/translations/corvantis_label_") +
               QString::fromLatin1(block.code) + QStringLiteral(".ts"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray ts = file.readAll();
    EXPECT_FALSE(ts.contains("type=\"")) << block.code;
    EXPECT_EQ(ts.count("<translation>"), 61) << block.code;
  }
}

TEST(LabelLanguageTest, EnglishAndUnknownBlocksHaveNoTranslation) {
  QTranslator translator;
  QString error;
  EXPECT_FALSE(LoadLabelTranslation(30000, translator, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(LoadLabelTranslation(31500, translator, &error));
  EXPECT_EQ(LabelLanguageCode(30000), "");
}

// The one test that makes the process's choice (each test runs in a process of
// its own under ctest).
TEST(LabelLanguageTest, FirstChoiceHoldsForTheWholeProcess) {
  EXPECT_EQ(SelectedStringBase(), 30000);
  EXPECT_EQ(LabelText(28), "&Burn");
  EXPECT_EQ(SelectLanguage(3076), 32000);
  EXPECT_EQ(SelectedStringBase(), 32000);
  EXPECT_EQ(LabelText(28), QString::fromUtf8("刻录(&B)"));
  EXPECT_EQ(LabelText(71), QString::fromUtf8("我已知晓"));
  EXPECT_EQ(LabelText(34), "");
  EXPECT_EQ(LabelText(75), "");
  EXPECT_EQ(SelectLanguage(1031), 32000);
  EXPECT_EQ(LabelText(28), QString::fromUtf8("刻录(&B)"));
}

}  // namespace
}  // namespace corvantis
