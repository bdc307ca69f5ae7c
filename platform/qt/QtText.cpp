/*
 * Turns the program's ANSI bytes into Qt strings and back through the active code page, while file
 * names take Qt's own file-name coding.
 */
#include "platform/qt/QtText.h"

#include <QFile>

#include "platform/rtl/CodePage.h"

namespace qtbackend {

QString ToQt(std::string_view ansi) {
  const std::u16string wide = rtl::AnsiToUtf16(ansi);
  return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

std::string FromQt(const QString& text) {
  return rtl::Utf16ToAnsi(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

QString LinesForQt(std::string_view ansi) {
  QString s = ToQt(ansi);
  // CR LF goes first: replacing lone CRs before it would turn one CR LF into two line breaks.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString PathToQt(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string PathFromQt(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace qtbackend
