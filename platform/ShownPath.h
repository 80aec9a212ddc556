// A file's name as the user reads it in the program's own texts (messages,
// titles, lists): the system's bytes of the name, shown as the name the user
// gave, whatever its script.
//
// The text is FromUtf8's, byte for byte, wherever Windows-1252 holds the name
// ("Café.quillon"); bytes that are no UTF-8 become '?' as there.  The
// characters Windows-1252 lacks are carried in runs (CString.h: 0x81, their
// UTF-8 in uppercase hex, 0x8D) that the windows and CString::ToUtf8 show as
// those characters.  Such a text is for showing only: a path, a file name, a
// report or a saved file is made from the path itself, never from it.  No valid
// UTF-8 (so no path the system spells) holds a run, and a run's bytes are hex
// digits between two undefined bytes: a text made from it by mistake gets
// those bytes, never a "/" or any character a file could act on.
#pragma once

#include "platform/CString.h"

// `path` (the system's bytes, UTF-8 here) as a part of a text the program shows.
CString ShownPath(const CString& path);
