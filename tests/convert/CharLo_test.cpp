/*
 * Checks the rule record and the owning list that the converter works from, from a fresh rule's
 * values to the lifetime of the global list. Rules enter a list as unique_ptr through Add, are
 * looked at and changed through the plain pointers of Items, and leave again as unique_ptr through
 * Delete. The global list exists between InitCharLo and FinalizeCharLo, and its pointer is null
 * again afterwards.
 */
#include "convert/CharLo.h"

#include "platform/rtl/Exceptions.h"

#include "platform/rtl/SysUtils.h"
#include "tests/support/TestSupport.h"

namespace {

std::unique_ptr<TCharacterItem> Rule(const std::string& title) {
  auto r = std::make_unique<TCharacterItem>();
  r->Title = title;
  return r;
}

TEST(CharLo, NewRuleIsEmptyWithAllFlagsFalse) {
  TCharacterItem r;
  EXPECT_EQ(r.Title, "");
  EXPECT_EQ(r.PropertyName, "");
  EXPECT_FALSE(r.Checked);
  EXPECT_FALSE(r.IncludeSubString);
  EXPECT_FALSE(r.Action);
  EXPECT_TRUE(r.Lines.empty());
}

TEST(CharLo, DefaultRulesAreFourUpperCasedTickedSubstringDeletions) {
  TCharactersList list;
  AppendDefaultRules(list);
  // The second column is in upper case like the keys LineKey gives for form lines, and the blank
  // before "=" belongs to the name.
  const std::pair<const char*, const char*> expected[] = {
      {"Delete property Flat", "FLAT ="},
      {"Delete property CharSet", "CHARSET ="},
      {"Delete property HotTrack", "HOTTRACK ="},
      {"Delete property OldCreateOrder", "OLDCREATEORDER ="},
  };
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const TCharacterItem* r = list.Items(i);
    EXPECT_EQ(r->Title, expected[i].first);
    EXPECT_EQ(r->PropertyName, expected[i].second);
    EXPECT_TRUE(r->Checked && r->IncludeSubString && r->Action) << i;
    EXPECT_TRUE(r->Lines.empty());
  }
}

TEST(CharLo, DeleteHandsTheRuleBackAndKeepsOrder) {
  TCharactersList list;
  list.Add(Rule("a"));
  list.Add(Rule("b"));
  list.Add(Rule("c"));
  TCharacterItem* b = list.Items(1);
  std::unique_ptr<TCharacterItem> taken = list.Delete(1);
  // Same address as before: Delete moves ownership out instead of destroying the rule, so b stays
  // valid while taken lives.
  EXPECT_EQ(taken.get(), b);
  EXPECT_EQ(taken->Title, "b");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->Title, "a");
  EXPECT_EQ(list.Items(1)->Title, "c");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(CharLo, PositionOutsideTheListRaisesTheListIndexError) {
  TCharactersList list;
  list.Add(Rule("a"));
  EXPECT_THROW_MSG(list.Items(1), rtl::EListError, "List index out of bounds (1)");
  // The failed Delete must take nothing out, which the count of 1 below confirms.
  EXPECT_THROW_MSG((void)list.Delete(-1), rtl::EListError, "List index out of bounds (-1)");
  EXPECT_EQ(list.Count(), 1);
}

TEST(CharLo, GlobalListLivesBetweenInitAndFinalise) {
  InitCharLo();
  ASSERT_NE(CharactersList, nullptr);
  AppendDefaultRules(*CharactersList);
  EXPECT_TRUE(AnyRuleChecked(*CharactersList));
  for (int i = 0; i < CharactersList->Count(); ++i) CharactersList->Items(i)->Checked = false;
  EXPECT_FALSE(AnyRuleChecked(*CharactersList));
  FinalizeCharLo();
  EXPECT_EQ(CharactersList, nullptr);
}

}  // namespace
