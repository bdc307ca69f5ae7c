/*
 * Checks how a Variant turns its content into text, numbers, Booleans and objects, and which
 * errors it raises when that cannot be done. Plain values convert directly, while an object is
 * first replaced by its default value. Errors are compared by their full text, so a change of
 * wording fails here.
 */
#include "platform/automation/Variant.h"

#include "platform/automation/Object.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

namespace automation {
namespace {

// One value with the three readings expected from it.
struct Conversion {
  Variant value;
  const char* text;
  double number;
  bool flag;
};

// True counts as -1 when read as a number, yet any number other than 0 reads as true. Blanks
// around " 12 " are ignored for the number but kept in the text.
TEST(VariantTest, ConvertsBetweenKinds) {
  const Conversion cases[] = {
      {Variant(), "", 0, false},
      {Variant(42), "42", 42, true},
      {Variant(-7), "-7", -7, true},
      {Variant(2.5), "2.5", 2.5, true},
      {Variant(1e20), "1e+20", 1e20, true},
      {Variant(0.0), "0", 0, false},
      {Variant(true), "True", -1, true},
      {Variant(false), "False", 0, false},
      {Variant(" 12 "), " 12 ", 12, true},
      {Variant("0"), "0", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.value.AsString(), c.text);
    EXPECT_EQ(c.value.AsDouble(), c.number);
    EXPECT_EQ(c.value.AsBoolean(), c.flag);
  }
}

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
TEST(VariantTest, IntegersRoundHalfToEven) {
  EXPECT_EQ(Variant(2.5).AsInteger(), 2);
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant("-1.5").AsInteger(), -2);
  EXPECT_EQ(Variant(true).AsInteger(), -1);
}

TEST(VariantTest, TextBooleansIgnoreCase) {
  EXPECT_TRUE(Variant("tRUE").AsBoolean());
  EXPECT_FALSE(Variant("FALSE").AsBoolean());
}

TEST(VariantTest, MismatchesRaiseOleErrors) {
  EXPECT_THROW_MSG(Variant("abc").AsInteger(), rtl::EOleError,
                   "Type mismatch: the text \"abc\" does not convert to an integer");
  EXPECT_THROW_MSG(Variant("yes").AsBoolean(), rtl::EOleError,
                   "Type mismatch: the text \"yes\" does not convert to a Boolean");
  // The whole text has to be a number; leading digits are not enough.
  EXPECT_THROW_MSG(Variant("12abc").AsDouble(), rtl::EOleError,
                   "Type mismatch: the text \"12abc\" does not convert to a double");
  // The value is fine as a double but far beyond the integer range, so it raises an error instead
  // of wrapping.
  EXPECT_THROW_MSG(Variant(1e20).AsInteger(), rtl::EOleError,
                   "Type mismatch: a double does not convert to an integer (out of range)");
  EXPECT_THROW_MSG(Variant(3).AsObject(), rtl::EOleError, "Object required, got an integer");
  EXPECT_THROW_MSG(Variant().Get("Workbooks"), rtl::EOleError, "Object required, got an empty value");
}

// Leaves DefaultValue as inherited, which makes any conversion to text fail.
class Plain : public Object {
 public:
  std::string_view ClassName() const override { return "Plain"; }
};

class Valued : public Object {
 public:
  std::string_view ClassName() const override { return "Valued"; }
  Variant DefaultValue() override { return Variant(7.25); }
};

TEST(VariantTest, ObjectsConvertThroughTheirDefaultValue) {
  Variant valued(std::make_shared<Valued>());
  EXPECT_EQ(valued.AsString(), "7.25");
  // 7.25 is fetched from the object first and then rounded to 7.
  EXPECT_EQ(valued.AsInteger(), 7);
  Variant plain(std::make_shared<Plain>());
  EXPECT_THROW_MSG(plain.AsString(), rtl::EOleError, "Type mismatch: Plain has no default value");
  // Objects are equal by identity: two separate Plain objects differ although nothing tells them
  // apart.
  EXPECT_TRUE(plain == plain);
  EXPECT_FALSE(plain == Variant(std::make_shared<Plain>()));
}

}  // namespace
}  // namespace automation
