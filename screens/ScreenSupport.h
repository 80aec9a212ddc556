// Small pieces the payer and sender screens share: the "E" marks, the digit
// boxes, the title font and the guard around a handler whose failure must leave
// the screen open.
#pragma once

#include "platform/CString.h"
#include "ui/Dialog.h"

#include <functional>

// Shows the mark `markId` (an "E" in red) or hides it.
void ShowMark(CControlHost& screen, int markId, bool show);
// An edit box that takes digits only (postcodes), or digits and blanks (ABNs).
void MakeDigitsOnly(CControlHost& screen, int id);
void MakeDigitsAndBlanks(CControlHost& screen, int id);
// The screen's 14-point title.
void SetTitleFont(CControlHost& screen, int id, const char* face);

// Runs `action`; an exception shows `archiveText` (the program's own archive
// and file failures) or `otherText`, and the result is false.
bool RunGuarded(const std::function<void()>& action, const char* archiveText, const char* otherText);
