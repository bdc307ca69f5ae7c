#pragma once
// A forwarding automation object for tests: it wraps an object (and every object it
// hands out), writes each call to a shared journal ("get Workbooks", "call Add",
// "put Cells(2, 1) = Open", "value" for a conversion through the default value) and can
// make the n-th call whose line starts with a given text fail, before it reaches the
// wrapped object.

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/Object.h"
#include "platform/automation/ServerRegistry.h"

namespace fwtest {

struct AutomationJournal {
  std::vector<std::string> lines;
  // The call to fail: the first line that starts with failPrefix after failSkip such
  // lines have passed. Empty: nothing fails.
  std::string failPrefix;
  int failSkip = 0;
  bool failed = false;

  // The lines that start with any of the prefixes, in order.
  std::vector<std::string> Only(const std::vector<std::string>& prefixes) const;
  // How many lines start with the prefix.
  int Calls(const std::string& prefix) const;
};

class JournalObject : public automation::Object {
 public:
  JournalObject(std::shared_ptr<automation::Object> target, std::shared_ptr<AutomationJournal> journal)
      : target_(std::move(target)), journal_(std::move(journal)) {}
  std::string_view ClassName() const override { return target_->ClassName(); }
  automation::Variant Get(std::string_view name, const automation::Args& args) override;
  void Put(std::string_view name, const automation::Args& args, const automation::Variant& value) override;
  automation::Variant Call(std::string_view name, const automation::Args& args) override;
  automation::Variant DefaultValue() override;

 private:
  void Enter(const std::string& line);
  automation::Variant Wrap(automation::Variant result);
  std::shared_ptr<automation::Object> target_;
  std::shared_ptr<AutomationJournal> journal_;
};

// Puts a journalled spreadsheet server in place of "Excel.Application" while it lives.
class JournalledSpreadsheet {
 public:
  JournalledSpreadsheet();
  std::shared_ptr<AutomationJournal> journal = std::make_shared<AutomationJournal>();

 private:
  automation::ScopedServer server_;
};

}  // namespace fwtest
