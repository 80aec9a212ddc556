// The "*.quillon" working file: one whole report in the archive encodings of
// platform/Archive.h.  CQuillonDoc::Serialize (model/files/WorkingFile.cpp) writes
// version 5 and reads versions 2, 4 and 5.
//
// Layout of version 5:
//   1. version mark, string "quillondata5"
//   2. 172 ints (the integer block)
//   3. 115 strings (the string block)
//   4. int payee count N, then N payees: 51 values, int transaction count M,
//      M transactions of 35 values
//   5. 62 strings (the trailing block)
// Versions 2 and 4 have 48-value payees (no grant day, month and year); version 2
// has no trailing block.
//
// Reading checks every count and length against the bytes that remain and
// throws CArchiveException for a file that cannot hold what it announces.  After
// the payees are read, g_nLastPayeeId and g_nLastTransId are raised to at least
// the largest ids held.
#pragma once

#include "platform/CString.h"

constexpr const char* kWorkingFileMark2 = "quillondata2";
constexpr const char* kWorkingFileMark4 = "quillondata4";
constexpr const char* kWorkingFileMark5 = "quillondata5";

constexpr int kWorkingFileIntSlots = 172;
constexpr int kWorkingFileStringSlots = 115;
constexpr int kWorkingFileTrailingSlots = 62;   // string slots 116 to 177

// Places of the report state in the blocks, by 1-based slot number; null for a
// reserved slot (written as 0 or "", read and discarded) or a slot outside the block.
int* WorkingFileIntSlot(int slot);          // 1 to 172
CString* WorkingFileStringSlot(int slot);   // 1 to 177 (116 to 177: the trailing block)

// Raises g_nLastPayeeId and g_nLastTransId to the largest payee and transaction
// ids in g_mapPayees.
void RaiseLastIdsToPayees();
