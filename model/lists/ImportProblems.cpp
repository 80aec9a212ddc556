/*
 * Turns an ImportProblemList into the texts the problem list shows, copies and saves. The headings
 * and the rows, with each place written in decimal, go to ListTableText, and SaveImportProblems
 * writes that same text through the save dialog. ImportProblemFacts phrases a single problem for a
 * question or a refusal.
 */
#include "model/lists/ImportProblems.h"

#include "model/lists/ListTable.h"
#include "model/report/ReportState.h"
#include "platform/save/SaveWithDialog.h"

#include <exception>

std::vector<CString> ImportProblemHeadings(const ImportProblemList& list)
{
    return {list.placeHeading, list.columnHeading, "Problem"};
}

std::vector<std::vector<CString>> ImportProblemRows(const ImportProblemList& list)
{
    std::vector<std::vector<CString>> rows;
    rows.reserve(list.rows.size());
    for (const ImportProblem& p : list.rows)
        rows.push_back({CString::Formatted("%d", p.place), p.column, p.problem});
    return rows;
}

CString ImportProblemsText(const ImportProblemList& list)
{
    return ListTableText(ImportProblemHeadings(list), ImportProblemRows(list));
}

CString ImportProblemFacts(const ImportProblem& problem, const char* placeWord, const char* columnWord)
{
    return CString::Formatted("%s %d, %s \"", placeWord, problem.place, columnWord) + problem.column
           + "\": " + problem.problem + ".";
}

bool SaveImportProblems(const ImportProblemList& list)
{
    const char kException[] = "An unknown error has occurred during \nthe file save process - Ref #2005.";
    // The whole text is built before the dialog opens, so the writer lambda returns the same
    // string whatever path it is given. A std::exception from building or saving shows the same
    // message as messages.exception and counts as not saved.
    try {
        const std::string text = ImportProblemsText(list).ToStdString();
        const FileDialogRequest request = SaveDialogRequest(
            list.fileName, "txt", "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", g_strPathSavedFiles);
        SaveMessages messages;
        messages.saved = "Saved.";
        messages.accessDenied =
            "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location.";
        messages.failed = "An unknown error has occurred during \nthe file save process - Ref #2005a.";
        messages.exception = kException;
        return SaveWithDialog(
                   request, [&text](const CString&) { return text; }, messages)
               == SaveOutcome::Saved;
    } catch (const std::exception&) {
        AfxMessageBox(kException);
        return false;
    }
}
