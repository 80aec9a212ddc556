// A file's name as the user reads it in the program's own texts (messages,
// titles, lists): the system's bytes of the name, shown as the name the user
// gave, whatever its script.
#pragma once

#include "platform/CString.h"

// `path` (the system's bytes, UTF-8 here) as a part of a text the program shows.
CString ShownPath(const CString& path);
