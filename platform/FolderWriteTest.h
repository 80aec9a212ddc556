// The write test a folder must pass before the program relies on it: a new,
// uniquely named file is created in it (never one that exists already), closed
// and removed again.
#pragma once

#include "platform/CString.h"

#include <functional>

struct FolderWriteResult {
    bool writable = false;
    bool accessDenied = false;   // the system refused access (permissions, read-only)
    int sysError = 0;            // errno of the failing call
    explicit operator bool() const { return writable; }
};

// `name` in `folder` ("/" between them unless the folder ends in one).
CString JoinPath(const CString& folder, const char* name);

// Proves a folder writable by creating a new, uniquely named file in it (never
// one that exists already), closing it and removing it again.
FolderWriteResult TestFolderWritable(const CString& folder);

// Test seam: when set, decides the outcome of every write test instead of the
// file system (tests run with rights that ignore folder permissions).
void SetFolderWriteTestHook(std::function<FolderWriteResult(const CString& folder)> hook);
