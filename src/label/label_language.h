#pragma once

#include <QString>
#include <QStringList>

class QLocale;
class QTranslator;

namespace corvantis {

// The label editor's texts. Each language is a block of 74 numbered texts; a
// block is known by its StringBase (text n of a block is string StringBase + n).
// English is the table in the program (30000); the other 17 blocks are Qt
// translations of it (corvantis_label_<code>.qm), one of which is loaded for the
// whole process.

inline constexpr int kEnglishStringBase = 30000;
inline constexpr int kLabelTextCount = 74;

// The StringBase of each block, from 30000 (English) to 47000 (Thai).
enum class LabelLanguage : int {
  English = 30000,
  ChineseTraditional = 31000,
  ChineseSimplified = 32000,
  Japanese = 33000,
  Danish = 34000,
  Dutch = 35000,
  Finnish = 36000,
  French = 37000,
  German = 38000,
  Italian = 39000,
  Norwegian = 40000,
  Polish = 41000,
  Portuguese = 42000,
  Russian = 43000,
  Spanish = 44000,
  Swedish = 45000,
  Czech = 46000,
  Thai = 47000,
};

// The StringBase a Windows language identifier (LANGID, decimal) selects; any
// identifier the blocks do not list selects English. 3076 (Chinese, Hong Kong)
// selects simplified Chinese; 1044 and 2068 (the two Norwegians) share a block.
int StringBaseForLanguage(int languageIdentifier);

// The Windows language identifier for a locale: the territory's own identifier
// where the blocks list it (zh_HK 3076, zh_TW 1028, pt_BR 1046, fr_CA 3084, ...),
// Windows' identifier for zh_SG (4100) and zh_MO (5124), otherwise the main
// identifier of the language (fr_SN 1036, nb/no 1044, nn 2068). English is 1033;
// a language no block speaks (and the C locale) gives 0.
int LanguageIdentifierForLocale(const QLocale& locale);

// The locale name the user's messages are in, as the variables give it: LC_ALL,
// else LC_MESSAGES, else LANG; the encoding (".UTF-8") and modifier ("@euro")
// are dropped. Empty when all three are empty.
QString MessagesLocaleName(const QString& lcAll, const QString& lcMessages, const QString& lang);

// The language identifier of the user running the program: on Windows that of
// the user's default locale; on Linux that of the messages locale above.
int UserLanguageIdentifier();

// Chooses the block for the whole process from a language identifier and loads
// its translation (one QTranslator for the process, not installed in the
// application, so no other text of the program changes). The first call
// decides; later calls keep that block. Returns the StringBase in use, which is
// English when the translation of the chosen block cannot be found or loaded
// (the texts are then English, and a line on stderr says what was missing).
int SelectLanguage(int languageIdentifier);

// The StringBase in use: English until SelectLanguage has been called.
int SelectedStringBase();

// Text n (1 to 74) of the selected block. Numbers 34, 38 to 46 and 58 to 60 are
// in every block without a text, and read as empty, as does any n outside 1..74.
QString LabelText(int n);

// Text n of the English table (empty for the unused numbers and outside 1..74).
QString EnglishLabelText(int n);

// True for the numbers the editor, the notice dialog and the burn show.
bool IsUsedLabelText(int n);

// The code in a block's translation file name ("de" for corvantis_label_de.qm,
// "zh_TW", "nb", ...); empty for English and for anything that is no block.
QString LabelLanguageCode(int stringBase);

// The context and disambiguation under which text n is stored in the
// translations: context "LabelText", source the English text, disambiguation n.
inline constexpr char kLabelTextContext[] = "LabelText";

// The folders searched for a block's translation, in order: the installed
// layout beside the program (<program folder>/../share/corvantis/translations,
// which the build tree mirrors beside its programs), then, for the programs that
// are never installed (tests, review tools), the build tree's own folder.
QStringList LabelTranslationDirectories();

// Loads the translation of a block into `translator`. False for English and for
// anything that is no block, or when no folder holds a readable translation;
// `error` then says which file was looked for and where.
bool LoadLabelTranslation(int stringBase, QTranslator& translator, QString* error = nullptr);

// Text n as a loaded translation holds it; empty when it holds none.
QString TranslatedLabelText(const QTranslator& translator, int n);

}  // namespace corvantis
