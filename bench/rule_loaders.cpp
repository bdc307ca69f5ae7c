// Rule loading and rule count against time, as ratios of the same run.
//
// 1. Every loader of rules at 10k, 20k, 40k and 80k rules: the time of each doubling as a
//    ratio (a linear loader gives about 2; the goal is at most 2.2): a settings file through
//    --rules-from / --config (AppendRulesFromFile), through the window's ReadConfig, a project
//    rules file (AppendProjectRules), the rule options of the command line (BuildRules), and a
//    settings file written as a rules file (rules convert).
// 2. A tree of forms (the corpus's text forms and binaries when there is a corpus, else
//    generated ones) rewritten in memory by 4 rules and by 1,000 rules (the same 4 and 996
//    that name properties the forms do not hold): the ratio of the two, for the form rules and
//    for the settings file's kinds (goal: at most 1.2).
//
// Each figure is the best of BENCH_RUNS (3) runs. Usage: rule_loaders [corpus folder]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "cli/RuleSource.h"
#include "convert/ConvertEngine.h"
#include "convert/RulesFile.h"
#include "convert/Settings.h"
#include "convert/TextForms.h"
#include "platform/rtl/Files.h"
#include "platform/streaming/ObjectText.h"

namespace {

namespace fs = std::filesystem;

int Runs() {
  const char* runs = std::getenv("BENCH_RUNS");
  return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 3;
}

double Best(const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < Runs(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

std::string SettingsFile(const fs::path& folder, int rules) {
  const std::string file = (folder / ("rules-" + std::to_string(rules) + ".cfg")).string();
  std::ofstream out(file, std::ios::binary);
  out << "[Options]\r\n";
  for (int n = 0; n < rules; ++n) out << n << "=Rule " << n << "|PROP" << n << " =\r\n";
  for (const char* s : {"Checked", "IncludeSubString", "Action"}) {
    out << "\r\n[" << s << "]\r\n";
    for (int n = 0; n < rules; ++n) out << n << "=" << (n % 2) << "\r\n";
  }
  for (int n = 0; n < rules; n += 2) out << "\r\n[PROP" << n << " =]\r\n0=Value " << n << "\r\n";
  return file;
}

std::string RulesFile(const fs::path& folder, int rules) {
  const std::string file = (folder / ("rules-" + std::to_string(rules) + ".rules")).string();
  std::ofstream out(file, std::ios::binary);
  out << "# generated\n";
  for (int n = 0; n < rules; ++n) {
    switch (n % 4) {
      case 0:
        out << "delete *.Prop" << n << " where all = 0\n";
        break;
      case 1:
        out << "set TButton.Prop" << n << " = 'x' where = 'MS Sans Serif'\n";
        break;
      case 2:
        out << "key-delete anywhere \"PROP" << n << " =\"\n";
        break;
      default:
        out << "key-replace \"PROP" << n << "\"\n  | 'v'\n";
    }
  }
  return file;
}

struct Loader {
  const char* name;
  std::function<void(int)> load;
};

void Loaders(const fs::path& folder) {
  const int sizes[] = {10000, 20000, 40000, 80000};
  std::vector<std::string> cfg, rules;
  for (int n : sizes) {
    cfg.push_back(SettingsFile(folder, n));
    rules.push_back(RulesFile(folder, n));
  }
  const auto at = [&](int n) {
    return static_cast<size_t>(n == 10000 ? 0 : n == 20000 ? 1 : n == 40000 ? 2 : 3);
  };
  const Loader loaders[] = {
      {"--rules-from / --config (settings file)",
       [&](int n) {
         TCharactersList list;
         cli::AppendRulesFromFile(cfg[at(n)], list, true);
         if (list.Count() != n) std::abort();
       }},
      {"ReadConfig (the window's settings file)",
       [&](int n) {
         TCharactersList list;
         ReadConfig(cfg[at(n)], list);
         if (list.Count() != n) std::abort();
       }},
      {"--rules (project rules file)",
       [&](int n) {
         TCharactersList list;
         (void)cli::AppendProjectRules(rules[at(n)], list);
         if (list.Count() != n) std::abort();
       }},
      {"--delete / --replace options",
       [&](int n) {
         std::vector<cli::RuleArgument> args;
         args.reserve(static_cast<size_t>(n));
         for (int k = 0; k < n; ++k)
           args.push_back(
               k % 2
                   ? cli::RuleArgument{cli::RuleArgument::Kind::Delete, "Prop" + std::to_string(k)}
                   : cli::RuleArgument{cli::RuleArgument::Kind::Replace, "Prop" + std::to_string(k) + "=1"});
         TCharactersList list;
         cli::BuildRules(args, list);
         if (list.Count() != n) std::abort();
       }},
      {"rules convert (settings file to rules file)",
       [&](int n) {
         TCharactersList list;
         cli::AppendRulesFromFile(cfg[at(n)], list, true);
         const std::string text = WriteRulesFile(list);
         TCharactersList back;
         ParseRulesFile(text, "converted", back);
         if (back.Count() != n) std::abort();
       }},
  };
  std::printf("Rule loaders: time per doubling (10k->20k, 20k->40k, 40k->80k); linear is 2, goal <= 2.2\n");
  for (const Loader& l : loaders) {
    double t[4];
    for (size_t i = 0; i < 4; ++i) t[i] = Best([&] { l.load(sizes[i]); });
    std::printf("  %-46s %.2f %.2f %.2f  (10k: %.1f ms)\n", l.name, t[1] / t[0], t[2] / t[1], t[3] / t[2],
                t[0] * 1000);
  }
}

// Text forms to rewrite: the corpus's (and the text of its binaries), else generated ones.
std::vector<std::string> Tree(const char* corpus) {
  std::vector<std::string> forms;
  if (corpus && fs::is_directory(corpus))
    for (const auto& e : fs::recursive_directory_iterator(fs::path(corpus) / "forms")) {
      if (!e.is_regular_file()) continue;
      std::string bytes;
      if (!rtl::ReadFileBytes(e.path().string(), bytes)) continue;
      try {
        if (FormKindOf(bytes) == TFormKind::Binary)
          forms.push_back(streaming::ResourceToText(bytes));
        else if (FormKindOf(bytes) == TFormKind::Text)
          forms.push_back(bytes);
      } catch (const std::exception&) {
      }
    }
  if (forms.empty())
    for (int f = 0; f < 400; ++f) {
      std::string text = "object Form" + std::to_string(f) + ": TForm\r\n  Font.Name = 'MS Sans Serif'\r\n";
      for (int b = 0; b < 40; ++b)
        text +=
            "  object Button" + std::to_string(b) +
            ": TButton\r\n    Left = 8\r\n    Flat = True\r\n    ExplicitLeft = 0\r\n    ExplicitTop = 0\r\n"
            "    Font.Name = 'MS Sans Serif'\r\n    Caption = 'Button'\r\n  end\r\n";
      forms.push_back(text + "end\r\n");
    }
  return forms;
}

void Rewrite(const std::vector<std::string>& forms, const TCharactersList& rules) {
  for (const std::string& form : forms) {
    try {
      (void)RewriteTextForm(form, rules);
    } catch (const std::exception&) {
    }
  }
}

void RuleCount(const char* corpus) {
  const std::vector<std::string> forms = Tree(corpus);
  const std::string formRules =
      "delete *.Explicit* where all = 0\nset *.Font.Name = 'Tahoma' where = 'MS Sans Serif'\n"
      "delete TSpeedButton.Flat\nrename *.OldCreateOrder to KeepOrder\n";
  const std::string keyRules =
      "key-delete \"EXPLICITLEFT\"\nkey-replace \"FONT.NAME\"\n  | 'Tahoma'\nkey-delete \"FLAT =\"\n"
      "key-delete \"OLDCREATEORDER\"\n";
  std::string moreForm, moreKey;
  for (int i = 0; i < 996; ++i) {
    moreForm +=
        (i % 2 ? "delete *.Unused" : "set TButton.Unused") + std::to_string(i) + (i % 2 ? "\n" : " = 1\n");
    moreKey += "key-delete \"UNUSED" + std::to_string(i) + "\"\n";
  }
  std::printf("Rule count: %zu forms rewritten in memory by 1,000 rules against 4 (goal <= 1.2)\n",
              forms.size());
  for (const auto& [name, four, thousand] :
       {std::tuple<const char*, std::string, std::string>{"form rules", formRules, formRules + moreForm},
        {"the settings file's kinds", keyRules, keyRules + moreKey}}) {
    TCharactersList few, many;
    ParseRulesFile(four, "4", few);
    ParseRulesFile(thousand, "1000", many);
    const double a = Best([&] { Rewrite(forms, few); });
    const double b = Best([&] { Rewrite(forms, many); });
    std::printf("  %-28s %.2f  (4 rules: %.1f ms)\n", name, b / a, a * 1000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bench::RunFolder folder("fw-rule-loaders");
  Loaders(folder.path());
  RuleCount(argc > 1 ? argv[1] : std::getenv("FORMWRIGHT_CORPUS"));
  return 0;
}
