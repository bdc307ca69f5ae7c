/*
 * Reads the forms one after another, tallies what they hold in a single pass, and prints the
 * tallies as JSON or as tab-separated tables. The --class and --property options already decide
 * during the pass which tallies and lists are filled, and the output branches repeat the same
 * conditions. A form that cannot be read is reported at once, remembered in failed and skipped, so
 * the others are still counted and the exit code tells of it at the end.
 */
#include "cli/ReportCommand.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

#include "cli/ConvertReport.h"
#include "cli/FormFile.h"
#include "cli/Targets.h"
#include "convert/FormRules.h"
#include "convert/TextForms.h"
#include "platform/rtl/CompilerBugs.h"
#include "platform/rtl/Files.h"
#include "platform/streaming/ObjectText.h"

// JSON (version 1):
//   {"format": "formwright-report", "version": 1, "forms": N, "failed": [{"file", "reason"}],
//    without --class/--property: "classes": [{"class", "objects", "forms"}],
//                                "properties": [{"property", "uses", "forms"}]
//    with --class: "properties": [...] of its objects, "objects": [{"file", "line"?, "object"}]
//    with --property: "values": [{"value", "uses", "places": [{"file", "line"?, "object"}]}]}

namespace cli {

namespace {

// Ignores case for the letters a to z only, whatever the locale: "Font.Name" equals "FONT.NAME",
// while bytes outside that range must match exactly.
bool SameAZ(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// Makes the map keys for classes and properties. It folds the same letters as SameAZ, so names
// that are equal there share one tally.
std::string UpperAZ(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// A line of 0 means that no line is known, as for a binary form; both output formats then leave it
// out.
struct Place {
  std::string file;
  int line = 0;
  std::string object;
};

// A property met three times in one file adds 3 to uses but only one entry to forms. Places are
// kept for values alone, as the other callers of Count pass a null place.
struct Tally {
  std::string shown;  // as first met
  int uses = 0;
  std::set<std::string> forms;
  std::vector<Place> places;
};

// Counted under a key that ignores letter case (as the stream's names do), shown as first met.
void Count(std::map<std::string, Tally>& tallies, const std::string& key, const std::string& shown,
           const std::string& file, const Place* place) {
  Tally& t = tallies[key];
  // A tally just created by the lookup has 0 uses, which marks the first meeting: TButton followed
  // by TBUTTON gives one tally with 2 uses, shown as TButton.
  if (t.uses++ == 0) t.shown = shown;
  t.forms.insert(file);
  if (place) t.places.push_back(*place);
}

// Most used first, then by name.
std::vector<const Tally*> Ranked(const std::map<std::string, Tally>& tallies) {
  // The pointers lead into the caller's map, so the result must not outlive it.
  std::vector<const Tally*> out;
  for (const auto& [key, t] : tallies) out.push_back(&t);
  // The map is walked in key order and a stable sort keeps that order among equal counts: A with 2
  // uses, B with 5 and C with 5 come out as B, C, A.
  std::stable_sort(out.begin(), out.end(), [](const Tally* a, const Tally* b) { return a->uses > b->uses; });
  return out;
}

FW_GCC12_BUG105329_BEGIN
std::string Where(const Place& p) {
  // For example "main.dfm:12: Form1.Button1", or "main.dfm: Form1.Button1" when the line is 0.
  return ShownName(p.file) + (p.line > 0 ? ":" + std::to_string(p.line) : "") + ": " + p.object;
}
FW_GCC12_BUG105329_END

std::string JsonPlace(const Place& p) {
  return "{\"file\": " + JsonString(p.file) + (p.line > 0 ? ", \"line\": " + std::to_string(p.line) : "") +
         ", \"object\": " + JsonString(p.object) + "}";
}

}  // namespace

int RunReport(const ReportOptions& options, std::ostream& out, std::ostream& err) {
  const TTargetFiles found = CollectTargetFiles(options.targets, options.subdirs);
  if (!ReportTargetFiles(found, err)) return kExitUsage;

  std::map<std::string, Tally> classes, properties, values;
  std::vector<Place> objects;
  std::vector<std::pair<std::string, std::string>> failed;
  int forms = 0;
  // In name order, so that a report reads the same on every file system.
  std::vector<std::string> files = found.files;
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    std::string bytes;
    std::vector<TFormObjectInfo> read;
    bool binary = false;
    try {
      if (!rtl::ReadFileBytes(file, bytes)) throw std::runtime_error("cannot read the file");
      const TFormKind kind = FormKindOf(bytes);
      if (kind == TFormKind::Neither) RaiseNotAFormFile();
      binary = kind == TFormKind::Binary;
      // A binary form is converted to text for reading, so its line numbers would belong to that
      // temporary text; they are replaced by 0 below.
      read = ReadFormObjects(binary ? streaming::ResourceToText(bytes) : std::string(TextFormBody(bytes)));
    } catch (const std::exception& e) {
      ReportError(err, file, e.what());
      failed.emplace_back(file, e.what());
      continue;
    }
    // Comes after the catch block, so a form that failed is in no count.
    ++forms;
    for (const TFormObjectInfo& o : read) {
      const bool ofClass = options.className.empty() || SameAZ(o.className, options.className);
      if (options.className.empty() && options.property.empty())
        Count(classes, UpperAZ(o.className), o.className, file, nullptr);
      if (!ofClass) continue;
      // With both options given this list stays empty, as the places of the values already name
      // the objects.
      if (!options.className.empty() && options.property.empty())
        objects.push_back({file, binary ? 0 : o.line, o.path});
      for (const TFormObjectInfo::Property& p : o.properties) {
        if (options.property.empty()) {
          Count(properties, UpperAZ(p.name), p.name, file, nullptr);
          continue;
        }
        if (!SameAZ(p.name, options.property)) continue;
        const Place place{file, binary ? 0 : p.line, o.path + ": " + p.name};
        // The kind in front keeps equal keys of different kinds apart. Numbers are also told apart
        // by how they are written; values of other kinds with the same key share a tally, shown as
        // first written.
        const std::string key = std::to_string(static_cast<int>(p.value.kind)) + ":" + p.value.key + ":" +
                                (p.value.kind == TFormValue::Kind::Number ? p.written : std::string());
        Count(values, key, p.written, file, &place);
      }
    }
  }
  // Folders listed here make the exit code a failure too, without changing the number of forms.
  for (const auto& u : found.unlisted) failed.emplace_back(u.folder, u.reason);

  if (options.json) {
    std::string j =
        "{\"format\": \"formwright-report\", \"version\": 1, \"forms\": " + std::to_string(forms) +
        ",\n \"failed\": [";
    for (std::size_t i = 0; i < failed.size(); ++i)
      j += std::string(i ? ", " : "") + "{\"file\": " + JsonString(failed[i].first) +
           ", \"reason\": " + JsonString(failed[i].second) + "}";
    j += "]";
    // Appends one ranked array to the document. `field` names the member with the shown text and
    // `count` the one with the uses, which is "objects" for classes.
    const auto table = [&](const char* name, const char* field, const std::map<std::string, Tally>& tallies,
                           const char* count) {
      j += std::string(",\n \"") + name + "\": [";
      bool first = true;
      for (const Tally* t : Ranked(tallies)) {
        j += std::string(first ? "\n  " : ",\n  ") + "{\"" + field + "\": " + JsonString(t->shown) + ", \"" +
             count + "\": " + std::to_string(t->uses) + ", \"forms\": " + std::to_string(t->forms.size());
        if (!t->places.empty()) {
          j += ", \"places\": [";
          for (std::size_t i = 0; i < t->places.size(); ++i)
            j += std::string(i ? ", " : "") + JsonPlace(t->places[i]);
          j += "]";
        }
        j += "}";
        first = false;
      }
      j += "]";
    };
    if (!options.property.empty()) {
      table("values", "value", values, "uses");
    } else {
      if (options.className.empty()) table("classes", "class", classes, "objects");
      table("properties", "property", properties, "uses");
      if (!options.className.empty()) {
        j += ",\n \"objects\": [";
        for (std::size_t i = 0; i < objects.size(); ++i)
          j += std::string(i ? ", " : "") + JsonPlace(objects[i]);
        j += "]";
      }
    }
    out << j << "}\n";
  } else if (!options.property.empty()) {
    out << "value\tuses\tforms\n";
    for (const Tally* t : Ranked(values))
      out << t->shown << '\t' << t->uses << '\t' << t->forms.size() << '\n';
    out << "\n";
    // The same ranking as the table above, so the places stand grouped in the order of its rows.
    for (const Tally* t : Ranked(values))
      for (const Place& p : t->places) out << OneLine(Where(p) + " = " + t->shown) << '\n';
  } else {
    if (options.className.empty()) {
      out << "class\tobjects\tforms\n";
      for (const Tally* t : Ranked(classes))
        out << t->shown << '\t' << t->uses << '\t' << t->forms.size() << '\n';
      out << "\n";
    }
    out << "property\tuses\tforms\n";
    for (const Tally* t : Ranked(properties))
      out << t->shown << '\t' << t->uses << '\t' << t->forms.size() << '\n';
    if (!options.className.empty()) {
      out << "\n";
      for (const Place& p : objects) out << OneLine(Where(p)) << '\n';
    }
  }
  out << std::flush;
  return failed.empty() ? kExitOk : kExitFailure;
}

}  // namespace cli
