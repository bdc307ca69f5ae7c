/*
 * Forwards the dialog call unchanged to LRmsg and returns its result.
 */
#include "localiser/TranslatedMessage.h"

int LRMessageDlg(TLingora* LR, const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons,
                 int HelpCtx) {
  return LRmsg::LRMessageDlg(LR, Msg, Kind, Buttons, HelpCtx);
}
