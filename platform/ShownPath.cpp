/*
 * Turns a path's UTF-8 bytes into text that is only shown, through FromUtf8Shown.
 */
#include "platform/ShownPath.h"

CString ShownPath(const CString& path)
{
    return CString::FromUtf8Shown(path.View());
}
