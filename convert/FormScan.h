#pragma once
// Whether the rules can touch a form, told from its bytes without converting it.
//
// A binary form is walked for its names (platform/streaming/FormNames.h); a text form's lines
// are looked at in place for the rules' keys, and it is parsed as the rewrite would parse it
// (a text the rewrite would refuse is handed to it, so that it raises its own error). The
// answer is sound: "nothing" only where the rewrite would give the form's text back as it
// was, "certain" only where it would change the text and not fail; anything else is "maybe".

#include <string>
#include <string_view>

#include "convert/CharLo.h"

enum class TRuleReach {
  Nothing,  // no ticked rule touches the form: the rewrite gives its text back unchanged
  Certain,  // the rewrite changes the form's text and does not fail (binary forms only)
  Maybe,    // only the rewrite can tell
};

// The reach of the ticked rules of `rules` over a form's bytes, for the rule action; the
// form's name tells its designer (its encoding), as for TransformForm.
//
// Settings-file rules are matched against the keys of the lines they would see: in the text of
// a binary form only property lines have keys (the name and " ="), so each property name met
// by the walk is matched; a text form's lines are matched as the scan matches them. Form rules
// are matched by their scope (class, name, root, any) and their property path against the
// objects and properties found (a condition only narrows a rule, so it is not looked at); add
// and class rules by their scope alone. "Certain": every rule that matches deletes (a settings
// rule a property whose value is no list or collection, or a form rule without conditions),
// and the walk found the stream whole.
TRuleReach RuleReachOf(std::string_view bytes, const TCharactersList& rules,
                       const std::string& fileName = {});
