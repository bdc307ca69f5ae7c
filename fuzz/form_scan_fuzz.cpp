// The pre-filter on any bytes, binary or text, against the full path: where it answers
// "nothing" the rules must give the form's text back unchanged and not fail, where it answers
// "certain" they must change it and not fail. The walk over a binary stream's names must
// never crash, whatever the bytes.

#include <string>

#include "convert/ConvertEngine.h"
#include "convert/FormFiles.h"
#include "convert/FormScan.h"
#include "convert/RulesFile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/streaming/FormEncoding.h"
#include "platform/streaming/FormKind.h"
#include "platform/streaming/ObjectText.h"

namespace {

const TCharactersList& Rules(int which) {
  static const TCharactersList* lists = [] {
    static const char* const kFiles[] = {
        // The window's first start.
        "key-delete anywhere \"FLAT =\"\nkey-delete anywhere \"CHARSET =\"\n"
        "key-delete anywhere \"HOTTRACK =\"\nkey-delete anywhere \"OLDCREATEORDER =\"\n",
        // Form rules of every kind and a settings rule beside them.
        "delete *.Explicit* where all = 0\nset @A.Tag = 1\nrename TB.Left to Right\n"
        "class TC to TD\nadd TE.Kind = bkOK\nkey-delete \"TOP =\"\ndelete ^.Width\n",
        // A replace rule.
        "key-replace anywhere \"HEIGHT\"\n| 1\n",
        // Start-of-key rules, many of them (looked up by prefix).
        "key-delete \"A\"\nkey-delete \"B =\"\nkey-delete \"C\"\nkey-delete \"D\"\nkey-delete \"E\"\n"
        "key-delete \"F\"\nkey-delete \"G\"\nkey-delete \"H\"\nkey-delete \"I\"\nkey-delete \"J\"\n"
        "key-delete \"K\"\nkey-delete \"L\"\nkey-delete \"M\"\nkey-delete \"N\"\nkey-delete \"O\"\n"
        "key-delete \"P\"\nkey-delete anywhere \"X =\"\n",
    };
    auto* all = new TCharactersList[4];
    for (int i = 0; i < 4; ++i) ParseRulesFile(kFiles[i], "fuzz", all[i]);
    return all;
  }();
  return lists[which];
}

struct Full {
  bool failed = false;
  bool textChanged = false;
};

Full FullPath(std::string_view bytes, const TCharactersList& rules, const std::string& name) {
  Full f;
  try {
    TFormJob job;
    job.rules = &rules;
    job.rewriteUnchanged = true;
    const TFormTransform t = TransformForm(bytes, job, name);
    const streaming::TFormClass c = streaming::ClassifyForm(bytes);
    if (c.IsBinary()) {
      const streaming::TextStyle style{streaming::TextLayout::Designer, streaming::FormEncodingOf(name),
                                       "\r\n"};
      const std::string text = c.kind == streaming::TFormFileKind::RawStream
                                   ? streaming::ObjectBinaryToText(bytes, style)
                                   : streaming::ResourceToText(bytes, style);
      f.textChanged = ApplyRulesToText(text, rules, nullptr, style.encoding) != text;
    } else {
      f.textChanged = t.bytes != bytes;
    }
  } catch (const rtl::Exception&) {
    f.failed = true;
  }
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::bytes(data, size);
  for (const char* name : {"f.dfm", "f.lfm"})
    for (int which = 0; which < 4; ++which) {
      const TCharactersList& rules = Rules(which);
      const TRuleReach reach = RuleReachOf(input, rules, name);
      if (reach == TRuleReach::Maybe) continue;
      const Full full = FullPath(input, rules, name);
      if (full.failed)
        fuzz::fail(std::string("the pre-filter passed a form the full path refuses (") + name + ")");
      if (reach == TRuleReach::Nothing && full.textChanged)
        fuzz::fail(std::string("the pre-filter said nothing, the rules change the form (") + name + ")");
      if (reach == TRuleReach::Certain && !full.textChanged)
        fuzz::fail(std::string("the pre-filter said certain, the rules leave the form (") + name + ")");
    }
  return 0;
}
