#pragma once
// The program keeps 8-bit texts in its ANSI code page; Qt wants Unicode. Every text that
// crosses into a widget and back goes through these two.

#include <QString>
#include <string>
#include <string_view>

namespace qtbackend {

QString ToQt(std::string_view ansi);
std::string FromQt(const QString& text);
// A text to show: its line breaks of every kind (CR LF, CR, LF) as Qt's one.
QString LinesForQt(std::string_view ansi);
// File names are bytes, not texts of the code page: they cross as the file system has them.
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);

}  // namespace qtbackend
