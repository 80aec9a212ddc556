// What an import did not take, and why: one row per line (or entry) of the
// file, with its place in the file, the column (or field) and what is wrong
// with it in the words of the check that failed.  The list window shows it;
// here are its texts, its copy and its save as a text file.
#pragma once

#include "platform/CString.h"

#include <vector>

struct ImportProblem {
    int place = 0;     // the line's number in the file (heading rows counted), or the entry's
    CString column;    // the column by its heading in the import template, or the field by its name
    CString problem;   // what is wrong with it
};

struct ImportProblemList {
    CString title;           // the window's title line
    CString note;            // the text above the list
    CString placeHeading;    // "Line" or "Entry"
    CString columnHeading;   // "Column" or "Field"
    CString fileName;        // the save dialog's proposed name
    std::vector<ImportProblem> rows;
};

// The list's column headings: the place, the column, "Problem".
std::vector<CString> ImportProblemHeadings(const ImportProblemList& list);
// The rows' texts: the place in decimal, the column, the problem.
std::vector<std::vector<CString>> ImportProblemRows(const ImportProblemList& list);
// The list as Copy Table to Clipboard gives it (and as it is saved): headings
// TAB-separated, an empty line, then the rows TAB-separated, CR LF each line.
CString ImportProblemsText(const ImportProblemList& list);

// The facts a question or refusal adds for one problem:
// `placeWord` 7, `columnWord` "Gross (incl)": `problem`.
CString ImportProblemFacts(const ImportProblem& problem, const char* placeWord, const char* columnWord);

// Save as Text File: the save dialog (initial folder g_strPathSavedFiles) and the
// text written in one piece with WriteFileAtomically, its outcome shown.  True
// when the file was saved.
bool SaveImportProblems(const ImportProblemList& list);
