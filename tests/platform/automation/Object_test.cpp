/*
 * Checks how automation objects answer calls by member name and how servers are created by program
 * name. Counter publishes its members through a table, and the tests reach them only through
 * Variant's Get, Put and Call, so name lookup, argument counts and conversions are exercised on
 * the way. The registry tests then register Counter under various names, relying on ScopedServer
 * to undo each registration at the end of its block.
 */
#include "platform/automation/Object.h"

#include "platform/automation/ServerRegistry.h"
#include "platform/automation/SpreadsheetServer.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

// A small object with one member of each kind.
class Counter : public Object {
 public:
  std::string_view ClassName() const override { return "Counter"; }

 protected:
  // The two numbers after a name are the fewest and most arguments it takes; a property given no
  // setter, like Count, is read-only.
  const std::vector<Member>& Members() const override {
    // Static because the function returns a reference: the table has to outlive the call, and it
    // is built just once.
    static const std::vector<Member> table =
        MemberTable<Counter>()
            .Property("Value", 0, 0, &Counter::GetValue, &Counter::PutValue)
            .Property("Count", 0, 0, &Counter::GetValue)
            .Property("Item", 1, 1, &Counter::GetItem)
            .Method("Add", 1, 2, &Counter::Add)
            .Build();
    return table;
  }

 private:
  Variant GetValue(const CallArgs&) { return Variant(value_); }
  void PutValue(const CallArgs&, const Variant& v) { value_ = v.AsInteger(); }
  Variant GetItem(const CallArgs& args) { return Variant(value_ * args.Integer(0)); }
  Variant Add(const CallArgs& args) {
    // The second argument is optional and must not be read unless it was passed. A failed
    // conversion throws before value_ is changed.
    value_ += args.Integer(0) + (args.size() > 1 ? args.Integer(1) : 0);
    return Variant(value_);
  }
  int value_ = 0;
};

TEST(ObjectTest, MembersAnswerByNameInAnyCase) {
  Variant c(std::make_shared<Counter>());
  c.Put("value", Variant(5));
  EXPECT_EQ(c.Get("VALUE").AsInteger(), 5);
  // 5 + 2 + 3 = 10, with the text "3" converted to an integer. The later expectations build on
  // this 10, so the order of the calls matters.
  EXPECT_EQ(c.Call("add", {Variant(2), Variant("3")}).AsInteger(), 10);
  EXPECT_EQ(c.Get("Count").AsInteger(), 10);
  // An indexed property may be reached as a call, as late binding does.
  EXPECT_EQ(c.Call("Item", {Variant(3)}).AsInteger(), 30);
  EXPECT_EQ(c.Get("item", {Variant(2)}).AsInteger(), 20);
}

TEST(ObjectTest, WrongUseNamesTheMember) {
  Variant c(std::make_shared<Counter>());
  EXPECT_THROW_MSG(c.Get("Missing"), rtl::EOleError, "Unknown name \"Missing\" for Counter");
  EXPECT_THROW_MSG(c.Call("Nothing", {}), rtl::EOleError, "Unknown name \"Nothing\" for Counter");
  EXPECT_THROW_MSG(c.Put("Count", Variant(1)), rtl::EOleError, "\"Count\" of Counter: is read-only");
  EXPECT_THROW_MSG(c.Get("Add", {Variant(1)}), rtl::EOleError,
                   "\"Add\" of Counter: is a method and cannot be read");
  EXPECT_THROW_MSG(c.Put("Add", Variant(1)), rtl::EOleError,
                   "\"Add\" of Counter: is a method and cannot be set");
  EXPECT_THROW_MSG(c.Call("Add"), rtl::EOleError, "\"Add\" of Counter: takes 1 to 2 arguments, got 0");
  EXPECT_THROW_MSG(c.Get("Item"), rtl::EOleError, "\"Item\" of Counter: takes 1 argument, got 0");
  EXPECT_THROW_MSG(c.Get("Value", {Variant(1)}), rtl::EOleError,
                   "\"Value\" of Counter: takes 0 arguments, got 1");
  // Messages count arguments from 1, so the failing args.Integer(1) is reported as argument 2.
  EXPECT_THROW_MSG(
      c.Call("Add", {Variant(1), Variant("two")}), rtl::EOleError,
      "\"Add\" of Counter: argument 2: Type mismatch: the text \"two\" does not convert to an integer");
}

TEST(ServerRegistryTest, CreatesRegisteredServersByProgramName) {
  EXPECT_THROW_MSG(CreateOleObject("No.Such.Server"), rtl::EOleError,
                   "No automation server is registered as \"No.Such.Server\"");
  {
    // The name stays registered until the closing brace; the lookup below differs in case on
    // purpose.
    ScopedServer scoped("Test.Counter", [] { return std::make_shared<Counter>(); });
    Variant c = CreateOleObject("test.COUNTER");
    EXPECT_EQ(c.AsObject()->ClassName(), "Counter");
  }
  EXPECT_FALSE(Servers().IsRegistered("Test.Counter"));
  EXPECT_THROW_MSG(CreateOleObject("Test.Counter"), rtl::EOleError,
                   "No automation server is registered as \"Test.Counter\"");
}

TEST(ServerRegistryTest, AReplacedServerComesBack) {
  EXPECT_EQ(CreateOleObject(kSpreadsheetProgId).AsObject()->ClassName(), "Application");
  {
    // Shadows the real spreadsheet server within this block only. The check after it proves that
    // the earlier registration is restored, not just removed, which other tests in the same
    // process depend on.
    ScopedServer scoped(kSpreadsheetProgId, [] { return std::make_shared<Counter>(); });
    EXPECT_EQ(CreateOleObject("EXCEL.APPLICATION").AsObject()->ClassName(), "Counter");
  }
  EXPECT_EQ(CreateOleObject(kSpreadsheetProgId).AsObject()->ClassName(), "Application");
  {
    // A factory that returns a null pointer must surface as an error, not as a Variant holding no
    // object.
    ScopedServer failing("Test.Broken", [] { return std::shared_ptr<Object>(); });
    EXPECT_THROW_MSG(CreateOleObject("Test.Broken"), rtl::EOleError,
                     "The automation server \"Test.Broken\" did not start");
  }
}

}  // namespace
}  // namespace automation
