// The translators' workflow to its end: the texts of the example forms extracted into a
// dictionary, a German PO file written, translated by gettext's msgfilter and imported with
// --update; the form then opened (headless) under a localiser and switched to German.

#include <cstdlib>
#include <sstream>

#include "cli/DictExportCommand.h"
#include "cli/DictExtractCommand.h"
#include "cli/DictImportCommand.h"
#include "localiser/Localiser.h"
#include "platform/components/FormResources.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "tests/app/AppTestSupport.h"

namespace {

using namespace apptest;

// The shell's own lookup answers through its exit status, 0 when the tool is found; its output is
// discarded to keep the test log quiet.
bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

class ExampleForms : public AppTest {};

// Runs extract, export, translate and import on one dictionary file, each step needing the result
// of the one before, then opens the form on it. The expected strings below are the example form's
// own texts, so editing Orders.dfm means editing them too.
TEST_F(ExampleForms, ExtractedTranslatedAndShownInGerman) {
  if (!HaveTool("msgen") || !HaveTool("msgfilter")) GTEST_SKIP() << "gettext is not installed";
  const std::string form = fwtest::fixture("../../examples/forms/Orders.dfm");
  const std::string dict = t.file("orders.lgf");
  const std::string po = t.file("de.po");
  std::ostringstream out, err;
  cli::DictExtractOptions extract;
  extract.file = dict;
  extract.forms = {form};
  extract.create = true;
  ASSERT_EQ(cli::RunDictExtract(extract, out, err), 0) << err.str();
  cli::DictExportOptions exportPo;
  exportPo.file = dict;
  exportPo.output = po;
  exportPo.language = "German";
  ASSERT_EQ(cli::RunDictExport(exportPo, out, err), 0) << err.str();
  // msgen fills each empty translation with its English text, giving msgfilter something to
  // change. sed then puts "DE " before every line of a translation, while --keep-header leaves the
  // PO header as it was, still readable by the import.
  const std::string translate = "msgen '" + po + "' -o '" + po + "' && msgfilter --keep-header -i '" + po +
                                "' -o '" + po + "' sed -e 's/^/DE /'";
  ASSERT_EQ(std::system(translate.c_str()), 0);
  cli::DictImportOptions importPo;
  importPo.file = dict;
  importPo.inputs = {po};
  importPo.create = true;
  // The extraction already created these entries, so the German texts arrive as an update to them.
  importPo.update = true;
  ASSERT_EQ(cli::RunDictImport(importPo, out, err), 0) << err.str();

  std::string bytes = fwtest::readFile(form);
  auto* window = new controls::TForm(controls::Application);
  components::ReadFormFile(bytes, *window);
  // Application owns the window and the window owns the localiser, so the test deletes neither.
  auto* lr = new TLingora(window);
  // Components are translated by name from this list; the window's own caption changes without
  // being listed.
  for (const char* name : {"btnNew", "btnPrint", "lstOrders", "pnlTop"}) lr->GetListComponents()->Add(name);
  lr->SetLangMainName("English");
  lr->SetFileName(dict);
  lr->SetLanguageByName("German");
  EXPECT_EQ(window->Caption(), "DE Orders");
  auto* btnNew = dynamic_cast<controls::TSpeedButton*>(window->FindComponent("btnNew"));
  ASSERT_NE(btnNew, nullptr);
  // The prefix goes to the start of the line, so the accelerator mark stays before the N.
  EXPECT_EQ(btnNew->Caption(), "DE &New order");
  auto* list = dynamic_cast<controls::TListBox*>(window->FindComponent("lstOrders"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Items()->Text(),
            "DE 1001  Paper, 500 sheets\r\nDE 1002  Ink cartridges\r\nDE 1003  Stapler\r\n");
  // Switching back must bring up the English text again, with no "DE " left over.
  lr->SetLanguageByName("English");
  EXPECT_EQ(btnNew->Caption(), "&New order");
}

}  // namespace
