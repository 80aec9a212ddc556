// The flows that run the loading screens of a new report's chosen source after
// the Startup Options screen (app/StartingFile.h) or the New File screen
// (app/NewFileType.h).
#pragma once

#include "app/NewFileType.h"
#include "app/StartingFile.h"
#include "model/report/ReportSource.h"

// Start-up: the Startup Options screen and the source's loading screens.  Every
// choice but Cancel starts from an empty, untitled report with no data source.
void RunStartupOptions();
// The start-up's open of a saved file (the report is reset before it).
void OpenSavedFileAtStartup();
// A report about to be started anew: reset, untitled, no data source.
void StartFromEmptyReport();
// The screens of a report started from `source`, on the report the caller has
// made ready: the year button and the source line as the source needs them, the
// file title, the loading screens, and the report's data source once the load
// completes.  None only readies the view; the main view is refreshed by the caller.
void StartReportFrom(ReportSource source);
// The end of a completed load of source `source`: the report's data source.
void SetDataSourceLoaded(ReportSource source);
// The document named after the file `path` it was read from or saved to: its
// path (added to the recent files), its title and g_strFileTitle.
void TitleDocumentAfter(const CString& path);
// The framework's save of the document, then a refresh of the main view; true
// when the document was saved (false after a cancelled dialog or a failed save).
bool SaveDocumentAndRefresh();
