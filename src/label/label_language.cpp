#include "label/label_language.h"

#include "label/label_translation_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <initializer_list>

namespace corvantis {
namespace {

// The English table, text n at index n - 1; nullptr for the numbers no window
// shows.
constexpr std::array<const char*, kLabelTextCount> kEnglish = {
    "Enter your text here: ",                                                 // 1
    "Text Property",                                                          // 2
    "Font",                                                                   // 3
    "Bold",                                                                   // 4
    "Italic",                                                                 // 5
    "Underline",                                                              // 6
    "Inverse the text",                                                       // 7
    "Font size",                                                              // 8
    "Layout Options",                                                         // 9
    "Stretch Text into a complete circle",                                    // 10
    "Repeat",                                                                 // 11
    "Please enter the number of repetition desired",                          // 12
    "Finalize disc",                                                          // 13
    "Warning : Once a disc is finalized, you may not add data to this disc",  // 14
    "Zoom",                                                                   // 15
    "Label Height",                                                           // 16
    "Use the slide to adjust the label height you wish to create",            // 17
    "Preview",                                                                // 18
    "Use this slide to zoom in or out",                                       // 19
    "The optimized scale for current screen resolution",                      // 20
    "Disc status",                                                            // 21
    "Disc Capacity: ",                                                        // 22
    "Spaces Used (Data): ",                                                   // 23
    "Glyphring Image Size (estimate): ",                                      // 24
    "Free Space Left (estimate): ",                                           // 25
    "&Cancel",                                                                // 26
    "Exit from Glyphring Editor",                                             // 27
    "&Burn",                                                                  // 28
    "Start Label burning",                                                    // 29
    "Due to the CD-R dye material can only genarate limited contrast, Glyphring image may not "
    "be as clear as media!",  // 30
    "Glyphring images can NOT be copied from disc to disc. To copy datas from a disc with "
    "Glyphring images, please extract data to your hard disc drive",  // 31
    "Reading file system...",                                         // 32
    "Closing previous session...",                                    // 33
    nullptr,                                                          // 34
    "Closing track/session ...",                                      // 35
    "Burning ...",                                                    // 36
    "Burning was cancelled",                                          // 37
    nullptr,                                                          // 38
    nullptr,                                                          // 39
    nullptr,                                                          // 40
    nullptr,                                                          // 41
    nullptr,                                                          // 42
    nullptr,                                                          // 43
    nullptr,                                                          // 44
    nullptr,                                                          // 45
    nullptr,                                                          // 46
    "Please enter text for your label",                               // 47
    "Label Size",                                                     // 48
    "Please create Glyphring image first.",                           // 49
    "Preparing image for printing ...",                               // 50
    "Eject Disc",                                                     // 51
    "Error: Unable to set write parameter.",                          // 52
    "Error: Device not ready.",                                       // 53
    "Error: Glyphring can NOT be the first session on the disc. Please write your data before "
    "creating labels.",                                                                     // 54
    "Error: Read error.",                                                                   // 55
    "Error: Unable to write.",                                                              // 56
    "Error: Write failure.",                                                                // 57
    nullptr,                                                                                // 58
    nullptr,                                                                                // 59
    nullptr,                                                                                // 60
    "Do you want to quit editing?",                                                         // 61
    "Drive is not ready",                                                                   // 62
    "Warning: No media detected, label setting will be reset.",                             // 63
    "NOTE: Original target disc is no longer present, reset preview ?",                     // 64
    "Error: There is not enough free size to create Glyphring image.",                      // 65
    "Error: Target disc was finalized! Can not create Glyphring image.",                    // 66
    "Current media is not supported by Glyphring. Please reset your design.",               // 67
    "Do you want to cancel the burning ?",                                                  // 68
    "Label Design View",                                                                    // 69
    "&OK",                                                                                  // 70
    "Informed",                                                                             // 71
    "Insert Image",                                                                         // 72
    "The full path of inserted image",                                                      // 73
    "NOTE: Glyphring will close the disc,  and it cannot be modified or edited afterward",  // 74
};

const char* EnglishSource(int n) {
  if (n < 1 || n > kLabelTextCount) return nullptr;
  return kEnglish[static_cast<std::size_t>(n - 1)];
}

int g_stringBase = kEnglishStringBase;
// The selected block's translation; null for English.
const QTranslator* g_translator = nullptr;

}  // namespace

int StringBaseForLanguage(int languageIdentifier) {
  switch (languageIdentifier) {
    case 1028:
      return static_cast<int>(LabelLanguage::ChineseTraditional);
    case 2052:
    case 3076:
      return static_cast<int>(LabelLanguage::ChineseSimplified);
    case 1041:
      return static_cast<int>(LabelLanguage::Japanese);
    case 1030:
      return static_cast<int>(LabelLanguage::Danish);
    case 1043:
    case 2067:
      return static_cast<int>(LabelLanguage::Dutch);
    case 1035:
      return static_cast<int>(LabelLanguage::Finnish);
    case 1036:
    case 2060:
    case 3084:
    case 4108:
    case 5132:
    case 6156:
      return static_cast<int>(LabelLanguage::French);
    case 1031:
    case 2055:
    case 3079:
    case 4103:
    case 5127:
      return static_cast<int>(LabelLanguage::German);
    case 1040:
    case 2064:
      return static_cast<int>(LabelLanguage::Italian);
    case 1044:
    case 2068:
      return static_cast<int>(LabelLanguage::Norwegian);
    case 1045:
      return static_cast<int>(LabelLanguage::Polish);
    case 1046:
    case 2070:
      return static_cast<int>(LabelLanguage::Portuguese);
    case 1049:
      return static_cast<int>(LabelLanguage::Russian);
    case 1034:
    case 2058:
    case 3082:
    case 4106:
    case 5130:
    case 6154:
    case 7178:
    case 8202:
    case 9226:
    case 10250:
    case 11274:
    case 12298:
    case 13322:
    case 14346:
    case 15370:
    case 16394:
    case 17418:
    case 18442:
    case 19466:
    case 20490:
      return static_cast<int>(LabelLanguage::Spanish);
    case 1053:
    case 2077:
      return static_cast<int>(LabelLanguage::Swedish);
    case 1029:
      return static_cast<int>(LabelLanguage::Czech);
    case 1054:
      return static_cast<int>(LabelLanguage::Thai);
    default:
      return kEnglishStringBase;
  }
}

int LanguageIdentifierForLocale(const QLocale& locale) {
  struct Territorial {
    QLocale::Territory territory;
    int identifier;
  };
  // The territories with an identifier of their own; the first one is also the
  // language's main identifier.
  const auto pick = [&locale](std::initializer_list<Territorial> list) {
    for (const Territorial& t : list)
      if (t.territory == locale.territory()) return t.identifier;
    return list.begin()->identifier;
  };
  switch (locale.language()) {
    case QLocale::Chinese:
      switch (locale.territory()) {
        case QLocale::Taiwan:
          return 1028;
        case QLocale::China:
          return 2052;
        case QLocale::HongKong:
          return 3076;
        case QLocale::Singapore:
          return 4100;
        case QLocale::Macao:
          return 5124;
        default:
          return locale.script() == QLocale::TraditionalHanScript ? 1028 : 2052;
      }
    case QLocale::Japanese:
      return 1041;
    case QLocale::Danish:
      return 1030;
    case QLocale::Dutch:
      return pick({{QLocale::Netherlands, 1043}, {QLocale::Belgium, 2067}});
    case QLocale::Finnish:
      return 1035;
    case QLocale::French:
      return pick({{QLocale::France, 1036},
                   {QLocale::Belgium, 2060},
                   {QLocale::Canada, 3084},
                   {QLocale::Switzerland, 4108},
                   {QLocale::Luxembourg, 5132},
                   {QLocale::Monaco, 6156}});
    case QLocale::German:
      return pick({{QLocale::Germany, 1031},
                   {QLocale::Switzerland, 2055},
                   {QLocale::Austria, 3079},
                   {QLocale::Luxembourg, 4103},
                   {QLocale::Liechtenstein, 5127}});
    case QLocale::Italian:
      return pick({{QLocale::Italy, 1040}, {QLocale::Switzerland, 2064}});
    case QLocale::NorwegianBokmal:
      return 1044;
    case QLocale::NorwegianNynorsk:
      return 2068;
    case QLocale::Polish:
      return 1045;
    case QLocale::Portuguese:
      return pick({{QLocale::Portugal, 2070}, {QLocale::Brazil, 1046}});
    case QLocale::Russian:
      return 1049;
    case QLocale::Spanish:
      return pick({{QLocale::Spain, 3082},
                   {QLocale::Mexico, 2058},
                   {QLocale::Guatemala, 4106},
                   {QLocale::CostaRica, 5130},
                   {QLocale::Panama, 6154},
                   {QLocale::DominicanRepublic, 7178},
                   {QLocale::Venezuela, 8202},
                   {QLocale::Colombia, 9226},
                   {QLocale::Peru, 10250},
                   {QLocale::Argentina, 11274},
                   {QLocale::Ecuador, 12298},
                   {QLocale::Chile, 13322},
                   {QLocale::Uruguay, 14346},
                   {QLocale::Paraguay, 15370},
                   {QLocale::Bolivia, 16394},
                   {QLocale::ElSalvador, 17418},
                   {QLocale::Honduras, 18442},
                   {QLocale::Nicaragua, 19466},
                   {QLocale::PuertoRico, 20490}});
    case QLocale::Swedish:
      return pick({{QLocale::Sweden, 1053}, {QLocale::Finland, 2077}});
    case QLocale::Czech:
      return 1029;
    case QLocale::Thai:
      return 1054;
    case QLocale::English:
      return 1033;
    default:
      return 0;
  }
}

QString MessagesLocaleName(const QString& lcAll, const QString& lcMessages, const QString& lang) {
  QString name = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
  for (const QChar cut : {u'@', u'.'}) {
    if (const qsizetype at = name.indexOf(cut); at >= 0) name.truncate(at);
  }
  return name;
}

int SelectedStringBase() {
  return g_stringBase;
}

QString EnglishLabelText(int n) {
  const char* text = EnglishSource(n);
  return text ? QString::fromLatin1(text) : QString();
}

bool IsUsedLabelText(int n) {
  return EnglishSource(n) != nullptr;
}

QString TranslatedLabelText(const QTranslator& translator, int n) {
  const char* source = EnglishSource(n);
  if (source == nullptr) return {};
  return translator.translate(kLabelTextContext, source, QByteArray::number(n).constData());
}

QString LabelText(int n) {
  if (g_translator != nullptr) {
    if (QString text = TranslatedLabelText(*g_translator, n); !text.isEmpty()) return text;
  }
  return EnglishLabelText(n);
}

QStringList LabelTranslationDirectories() {
  QStringList dirs;
  if (QCoreApplication::instance() != nullptr) {
    dirs << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                            QStringLiteral("/" CORVANTIS_DATA_FROM_BIN "/translations"));
  }
  if (const QString build = QString::fromUtf8(BuildTreeTranslationDirectory()); !build.isEmpty())
    dirs << build;
  return dirs;
}

bool LoadLabelTranslation(int stringBase, QTranslator& translator, QString* error) {
  const QString code = LabelLanguageCode(stringBase);
  if (code.isEmpty()) {
    if (error) *error = QStringLiteral("%1 is no translated language block").arg(stringBase);
    return false;
  }
  const QString file = QStringLiteral("corvantis_label_") + code + QStringLiteral(".qm");
  const QStringList dirs = LabelTranslationDirectories();
  for (const QString& dir : dirs) {
    const QString path = QDir(dir).filePath(file);
    if (QFileInfo::exists(path) && translator.load(path)) return true;
  }
  if (error) {
    *error = QStringLiteral("%1 not found or unreadable (looked in %2)")
                 .arg(file, dirs.isEmpty() ? QStringLiteral("no folder") : dirs.join(u", "));
  }
  return false;
}

QString LabelLanguageCode(int stringBase) {
  switch (static_cast<LabelLanguage>(stringBase)) {
    case LabelLanguage::ChineseTraditional:
      return QStringLiteral("zh_TW");
    case LabelLanguage::ChineseSimplified:
      return QStringLiteral("zh_CN");
    case LabelLanguage::Japanese:
      return QStringLiteral("ja");
    case LabelLanguage::Danish:
      return QStringLiteral("da");
    case LabelLanguage::Dutch:
      return QStringLiteral("nl");
    case LabelLanguage::Finnish:
      return QStringLiteral("fi");
    case LabelLanguage::French:
      return QStringLiteral("fr");
    case LabelLanguage::German:
      return QStringLiteral("de");
    case LabelLanguage::Italian:
      return QStringLiteral("it");
    case LabelLanguage::Norwegian:
      return QStringLiteral("nb");
    case LabelLanguage::Polish:
      return QStringLiteral("pl");
    case LabelLanguage::Portuguese:
      return QStringLiteral("pt");
    case LabelLanguage::Russian:
      return QStringLiteral("ru");
    case LabelLanguage::Spanish:
      return QStringLiteral("es");
    case LabelLanguage::Swedish:
      return QStringLiteral("sv");
    case LabelLanguage::Czech:
      return QStringLiteral("cs");
    case LabelLanguage::Thai:
      return QStringLiteral("th");
    case LabelLanguage::English:
      break;
  }
  return {};
}

int SelectLanguage(int languageIdentifier) {
  static const int chosen = [languageIdentifier] {
    const int stringBase = StringBaseForLanguage(languageIdentifier);
    if (stringBase == kEnglishStringBase) return kEnglishStringBase;
    // Lives for the rest of the process: every text of the editor, the notice
    // dialog and the burn status is read from it.
    auto* translator = new QTranslator;
    QString error;
    if (!LoadLabelTranslation(stringBase, *translator, &error)) {
      delete translator;
      qWarning("corvantis: label texts stay English: %s", qUtf8Printable(error));
      return kEnglishStringBase;
    }
    g_translator = translator;
    g_stringBase = stringBase;
    return stringBase;
  }();
  return chosen;
}

}  // namespace corvantis
