/*
 * Records automation calls in a shared journal and passes them on to the real object. Get, Put,
 * Call and DefaultValue first hand their line to Enter, which may throw, and only then touch the
 * target. Objects that come back are wrapped with the same journal, so calls on them land in the
 * same list, in the order they were made.
 */
#include "tests/localiser/AutomationJournal.h"

#include "platform/automation/SpreadsheetServer.h"
#include "platform/rtl/Exceptions.h"

namespace fwtest {

using automation::Args;
using automation::Variant;

namespace {

std::string Describe(std::string_view kind, std::string_view name, const Args& args) {
  std::string line = std::string(kind) + " " + std::string(name);
  if (!args.empty()) {
    line += "(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? ", " : "") + args[i].AsString();
    line += ")";
  }
  return line;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::string> AutomationJournal::Only(const std::vector<std::string>& prefixes) const {
  std::vector<std::string> out;
  for (const auto& line : lines)
    for (const auto& p : prefixes)
      if (StartsWith(line, p)) {
        // Leaving the inner loop at the first match keeps a line that fits several prefixes from
        // being listed twice.
        out.push_back(line);
        break;
      }
  return out;
}

int AutomationJournal::Calls(const std::string& prefix) const {
  int n = 0;
  for (const auto& line : lines) n += StartsWith(line, prefix) ? 1 : 0;
  return n;
}

void JournalObject::Enter(const std::string& line) {
  // Recorded before the failure check, so the journal also holds the call that was made to fail.
  journal_->lines.push_back(line);
  AutomationJournal& j = *journal_;
  if (j.failed || j.failPrefix.empty() || !StartsWith(line, j.failPrefix)) return;
  // With failSkip = 2 the first two matching lines pass and the third throws. After that, failed
  // lets every later call through.
  if (j.failSkip-- > 0) return;
  j.failed = true;
  throw rtl::EOleError("injected failure at " + line);
}

// Only results are wrapped; arguments reach the target as the caller gave them.
Variant JournalObject::Wrap(Variant result) {
  if (!result.IsObject()) return result;
  return Variant(std::make_shared<JournalObject>(result.AsObject(), journal_));
}

Variant JournalObject::Get(std::string_view name, const Args& args) {
  Enter(Describe("get", name, args));
  return Wrap(target_->Get(name, args));
}

void JournalObject::Put(std::string_view name, const Args& args, const Variant& value) {
  Enter(Describe("put", name, args) + " = " + value.AsString());
  target_->Put(name, args, value);
}

Variant JournalObject::Call(std::string_view name, const Args& args) {
  Enter(Describe("call", name, args));
  return Wrap(target_->Call(name, args));
}

Variant JournalObject::DefaultValue() {
  Enter("value");
  return target_->DefaultValue();
}

// The header declares journal before server_, so it is already built when the lambda copies the
// pointer.
JournalledSpreadsheet::JournalledSpreadsheet()
    : server_(automation::kSpreadsheetProgId, [j = journal] {
        return std::make_shared<JournalObject>(automation::NewSpreadsheetApplication(), j);
      }) {}

}  // namespace fwtest
