// Payees an import brings that the report holds already: the same ABN and the
// same name as an included payee.  ABNs compare as the duplicate-ABN review
// compares them (blanks removed, none as "00000000000"); names compare without
// regard to capitals or to blanks at either end or doubled inside, an
// individual by surname and first name, an entity by its name.
#pragma once

#include "model/report/Cards.h"
#include "platform/CString.h"

#include <string>
#include <string_view>
#include <unordered_map>

class ReportPayeeMatch {
public:
    // The report's included payees (g_mapPayees) as they are now.
    ReportPayeeMatch();

    bool Empty() const { return m_keys.empty(); }
    // The id of the included payee with this ABN and name, 0 when there is none.
    // `individual`: named by surname and first name, else by `entityName`.
    int Find(std::string_view abn, bool individual, std::string_view surname, std::string_view firstName,
             std::string_view entityName) const;
    int Find(const CCards& payee) const;

private:
    std::unordered_map<std::string, int> m_keys;   // the first payee (lowest id) with each key
};

// The question an import asks before adding `count` payees that match payees
// of the report: Yes adds them all, No leaves them out, Cancel imports nothing.
CString ImportDuplicatesQuestion(int count);
// Its message box type: Yes, No and Cancel; No (leave them out) the default.
unsigned ImportDuplicatesQuestionType();

// Why an import left out a payee matching payee `reportId` of the report.
CString ImportDuplicateLeftOut(int reportId);
