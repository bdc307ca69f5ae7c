#pragma once
// The translated message dialog as the localisation unit offers it to the application;
// it forwards to the dialog unit (LRmsg.h), which holds the box and its layout.

#include <string>

#include "localiser/LRmsg.h"

class TLingora;

using LRmsg::Language_Default_English;
using LRmsg::TDialogButtons;
using LRmsg::TDialogKind;

// The box for Msg translated by LR (null: untranslated); see LRmsg::LRMessageDlg.
int LRMessageDlg(TLingora* LR, const std::string& Msg, TDialogKind Kind, TDialogButtons Buttons, int HelpCtx);
