#pragma once
// formwright-cli report: which classes, properties and values the forms use, with counts and
// places, before a component library is replaced or a rule is written. Read-only; binary and
// text forms alike (a binary form's places have no line).
//
//   report [DIR_OR_MASK...] [--subdirs]       classes (objects, forms), then properties (uses, forms)
//   report ... --class TButton                the properties of that class's objects, and where they are
//   report ... --property Font.Name           its values (uses), and where each is
//   report ... --json                         the same as one JSON document (ReportCommand.cpp)
//
// Tables are tab-separated with a heading line; places are "<file>[:<line>]: <object>" (with
// " = <value>" for a property). Exit codes: 0 done, 1 some form could not be read (named on
// standard error, the rest reported), 2 usage error.

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct ReportOptions {
  std::vector<std::string> targets;  // as convert takes them; none: "*.dfm" here
  bool subdirs = false;
  std::string className;  // --class
  std::string property;   // --property
  bool json = false;
};

int RunReport(const ReportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace cli
