// Where a report's data comes from: the choices of the New File and Startup
// Options screens, and the value kept in g_nDataSource (saved with the report).
#pragma once

enum class ReportSource : int {
    None = 0,        // nothing chosen (Cancel)
    TypedIn = 1,     // payees typed in by hand
    TabFile = 2,     // imported from a tab-delimited file
    Myob = 3,        // loaded from a Classic MYOB company file
    SavedFile = 4,   // an opened working file
    TparFile = 5,    // read back from a TPAR.C01 file
};
