// The flows that run the loading screens of a new report's chosen source after
// the Startup Options screen (app/StartingFile.h) or the New File screen
// (app/NewFileType.h).
#pragma once

#include "app/NewFileType.h"
#include "app/StartingFile.h"

// Start-up: the Startup Options screen and the source's loading screens.
void RunStartupOptions();
// The start-up's open of a saved file (the report is reset before it).
void OpenSavedFileAtStartup();
// The framework's save of the document, then a refresh of the main view; true
// when the document was saved (false after a cancelled dialog or a failed save).
bool SaveDocumentAndRefresh();
