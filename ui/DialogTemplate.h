// The screens' layouts compiled into the program: every res/Dialog<id>.dlg.inc
// listed in DialogTemplate.cpp, parsed (platform/DialogDef.h) when first asked for.
#pragma once

#include "platform/DialogDef.h"

#include <vector>

// The compiled-in layouts by resource number; throws std::out_of_range for an unknown one.
const DialogDef& GetDialogDef(int resourceId);
// The resource numbers of every compiled-in layout, in the order listed.
std::vector<int> RegisteredDialogIds();
