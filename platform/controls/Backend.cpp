/*
 * Owns the process's single backend and implements the headless one, where queued answers replace
 * the user. A test queues its answers, runs the code and then reads the recorded requests; folder,
 * message box and modal form requests are recorded before an answer is taken. An empty queue falls
 * back to cancelling, to the first button offered or to the fallback modal handler. Text
 * measurement works on character counts and ignores the font.
 */
#include "platform/controls/Backend.h"

#include <algorithm>

#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/rtl/Exceptions.h"

namespace controls {

// The names must stay in the order of the enumerators, because a name's index is its ordinal.
std::span<const std::string_view> EnumIdentifiers(TMsgDlgType) {
  static constexpr std::string_view names[] = {"mtWarning", "mtError", "mtInformation", "mtConfirmation",
                                               "mtCustom"};
  return names;
}

std::span<const std::string_view> EnumIdentifiers(TMsgDlgBtn) {
  static constexpr std::string_view names[] = {"mbYes",     "mbNo",       "mbOK",     "mbCancel",
                                               "mbAbort",   "mbRetry",    "mbIgnore", "mbAll",
                                               "mbNoToAll", "mbYesToAll", "mbHelp"};
  return names;
}

// The table is indexed by the button, so it must follow the order of TMsgDlgBtn: mbYesToAll (9)
// gives mrYesToAll and mbHelp (10) gives 0.
int ModalResultOf(TMsgDlgBtn button) {
  static constexpr int results[] = {mrYes,    mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                    mrIgnore, mrAll, mrNoToAll, mrYesToAll, 0};
  return results[button];
}

namespace {

// The one backend of the process; created on first use, replaced or dropped explicitly.
std::unique_ptr<TBackend>& backendSlot() {
  static std::unique_ptr<TBackend> backend;
  return backend;
}

}  // namespace

// Also installs a fresh headless backend after SetBackend was given nullptr. SetBackend destroys
// the previous backend, so a reference obtained here must not be kept across that call.
TBackend& CurrentBackend() {
  auto& slot = backendSlot();
  if (!slot) slot = std::make_unique<THeadlessBackend>();
  return *slot;
}

void SetBackend(std::unique_ptr<TBackend> backend) {
  backendSlot() = std::move(backend);
}

bool HasBackend() {
  return backendSlot() != nullptr;
}

// Goes through CurrentBackend, so it creates the headless backend when none is installed yet.
THeadlessBackend& Headless() {
  auto* h = dynamic_cast<THeadlessBackend*>(&CurrentBackend());
  if (!h) throw rtl::Exception("The headless backend is not in use");
  return *h;
}

void THeadlessBackend::Press(TControl& control) {
  // The control and all its parents must pass, but the error names the pressed control even when a
  // parent is what blocks it.
  for (const TControl* c = &control; c; c = c->Parent())
    if (!c->Enabled() || !c->Visible()) throw rtl::Exception(control.Name() + " cannot be pressed");
  control.UserClick();
}

void THeadlessBackend::Press(TMenuItem& item) {
  // The menu's own root item is neither shown nor hidden.
  for (const TMenuItem* i = &item; i && i->Parent(); i = i->Parent())
    if (!i->Enabled() || !i->Visible()) throw rtl::Exception(item.Name() + " cannot be pressed");
  item.Click();
}

// Each round runs one handler and then tries to close the form. A ModalResult of mrNone after
// CloseModal is taken as a refusal and starts another round; the limit of 16 keeps a form that
// always refuses from looping forever.
void THeadlessBackend::RunModal(TCustomForm& form) {
  ModalForms.push_back(form.ClassName());
  for (int round = 0; round < 16; ++round) {
    ModalHandler handler;
    if (!modal_.empty()) {
      // The handler leaves the queue before it runs, so a modal form opened from inside it takes
      // the next one.
      handler = std::move(modal_.front());
      modal_.pop_front();
    } else if (fallback_) {
      handler = fallback_;
    } else {
      throw rtl::Exception("No modal handler for " + form.ClassName());
    }
    handler(form);
    if (form.ModalResult() == mrNone) form.SetModalResult(mrCancel);  // the close box
    form.CloseModal();
    if (form.ModalResult() != mrNone) return;
  }
  throw rtl::Exception("The modal form " + form.ClassName() + " was never closed");
}

void THeadlessBackend::RunMainLoop(TCustomForm& mainForm) {
  if (mainLoop_) mainLoop_(mainForm);
  if (mainForm.Visible()) mainForm.Close();
}

std::string THeadlessBackend::ChooseFolder(TCustomForm* owner, const std::string& title,
                                           const std::string& initialDir) {
  FolderRequests.push_back({owner, title, initialDir});
  if (folders_.empty()) return "";
  std::string folder = std::move(folders_.front());
  folders_.pop_front();
  return folder;
}

bool THeadlessBackend::ChooseFile(TOpenDialog& dialog, bool) {
  if (files_.empty()) return false;
  std::string name = std::move(files_.front());
  files_.pop_front();
  // An empty name is a queued cancel: it is used up and the dialog's FileName stays as it was.
  if (name.empty()) return false;
  dialog.SetFileName(name);
  return true;
}

int THeadlessBackend::MessageBox(const TMessageBoxRequest& request) {
  MessageBoxes.push_back(request);
  if (!answers_.empty()) {
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  // Scans in enumerator order, not the order in which the caller listed the buttons: a box with
  // mbCancel and mbOK answers mrOk.
  for (int b = mbYes; b <= mbHelp; ++b)
    if (request.Buttons.Contains(static_cast<TMsgDlgBtn>(b)))
      return ModalResultOf(static_cast<TMsgDlgBtn>(b));
  return mrOk;
}

void THeadlessBackend::ShowException(const std::string& message, const std::string& title) {
  ExceptionReports.push_back({message, title});
}

TSize THeadlessBackend::MeasureText(const TFont&, std::string_view text, int width, TTextFlags flags) {
  // Lines at CR LF, LF or CR.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      // CR LF counts as one break. A break at the end still opens an empty line, so "a" followed
      // by CR LF measures 6 x 26.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else if (c == '\t' && flags.Contains(TTextFlag::ExpandTabs)) {
      // After 3 characters a tab adds 5 blanks, and at a multiple of 8 it adds a full 8.
      size_t n = TabChars - lines.back().size() % TabChars;
      lines.back().append(n, ' ');
    } else {
      lines.back().push_back(c);
    }
  }
  std::vector<size_t> widths;  // in characters
  const bool wrap = flags.Contains(TTextFlag::WordBreak) && width > 0;
  // Whole characters only: a width of 50 fits 8. A width below 6 fits none, which puts each word
  // on its own line.
  const size_t fit = wrap ? static_cast<size_t>(width / CharWidth) : 0;
  for (const std::string& line : lines) {
    if (!wrap || line.size() <= fit) {
      widths.push_back(line.size());
      continue;
    }
    std::string_view rest = line;
    bool first = true;
    // At width 30, fit is 5. For "hello world" the search covers 6 characters, so the blank just
    // past the limit is found and cut is 5; the next round drops that blank and "world" fits,
    // giving 30 x 26.
    while (!rest.empty()) {
      if (!first) {  // blanks at a break are dropped
        size_t start = rest.find_first_not_of(' ');
        // Blanks left over after a break add no further line.
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
      }
      first = false;
      if (rest.size() <= fit) {
        widths.push_back(rest.size());
        break;
      }
      // The last blank that leaves the text before it within the width.
      size_t cut = fit > 0 ? rest.substr(0, fit + 1).find_last_of(' ') : std::string_view::npos;
      // A cut of 0 would consume nothing and loop forever, so the search restarts at position 1.
      if (cut == 0 || cut == std::string_view::npos) {
        cut = rest.find(' ', 1);  // a word wider than the width stands alone
        if (cut == std::string_view::npos) cut = rest.size();
      }
      std::string_view piece = rest.substr(0, cut);
      size_t end = piece.find_last_not_of(' ');
      widths.push_back(end == std::string_view::npos ? 0 : end + 1);
      rest.remove_prefix(cut);
    }
  }
  size_t widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  return TSize{static_cast<int>(widest) * CharWidth,
               static_cast<int>(std::max<size_t>(widths.size(), 1)) * LineHeight};
}

}  // namespace controls
