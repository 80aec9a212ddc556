/*
 * Matches payees from a file being imported against the included payees already in the report, and
 * words the question and note shown when matches are found. ReportPayeeMatch builds, once, a map
 * from a match key to a report payee id. Find builds the same key for a candidate and returns that
 * id, or 0 when nothing matches. The key joins the ABN as DuplicateAbnKey compares it, whether the
 * payee is an individual or an entity, and the name, compared without case or extra blanks.
 */
#include "model/lists/ImportDuplicates.h"

#include "model/lists/DuplicateAbns.h"
#include "model/report/ReportState.h"
#include "platform/Services.h"

namespace {

bool IsBlank(char c)
{
    // The six characters that std::isspace accepts in the C locale, tested without depending on a
    // locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A name as it compares: capitals, single blanks, nothing at either end.
void AppendName(std::string& key, std::string_view name)
{
    // Leading blanks are dropped because blank only turns true once a character has been kept, and
    // trailing blanks never add a space. Example: "  mary   ann " becomes "MARY ANN". Only the
    // ASCII letters a to z are raised.
    bool blank = false, any = false;
    for (char c : name) {
        if (IsBlank(c)) {
            blank = any;
            continue;
        }
        if (blank)
            key += ' ';
        blank = false;
        any = true;
        key += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
}

std::string MatchKey(std::string_view abn, bool individual, std::string_view surname, std::string_view firstName,
                     std::string_view entityName)
{
    std::string key = DuplicateAbnKey(CString(abn)).ToStdString();
    // Tabs separate the fields; AppendName never copies a tab, so a name cannot run into the next
    // field.
    key += individual ? "\tI\t" : "\tE\t";
    const size_t nameStart = key.size();
    // Individuals compare by surname and first name, entities by entity name alone.
    if (individual) {
        AppendName(key, surname);
        key += '\t';
        AppendName(key, firstName);
    } else {
        AppendName(key, entityName);
    }
    // a payee without a name matches nothing
    if (key.find_first_not_of('\t', nameStart) == std::string::npos)
        return std::string();
    return key;
}

}   // namespace

ReportPayeeMatch::ReportPayeeMatch()
{
    for (const auto& [id, payee] : g_mapPayees) {
        if (payee.m_strInclude != "1")
            continue;
        // Any value other than "no", an empty field included, counts as an individual. Find(const
        // CCards&) uses the same test, so both sides build their keys alike.
        std::string key = MatchKey(payee.m_strAbn.View(), payee.m_strIndividual != "no", payee.m_strSurname.View(),
                                   payee.m_strFirstName.View(), payee.m_strEntityName.View());
        // try_emplace keeps the first payee met for a key; later payees with the same key are not
        // recorded.
        if (!key.empty())
            m_keys.try_emplace(std::move(key), id);
    }
}

int ReportPayeeMatch::Find(std::string_view abn, bool individual, std::string_view surname, std::string_view firstName,
                           std::string_view entityName) const
{
    // With nothing to match against, returns 0 without building a key.
    if (m_keys.empty())
        return 0;
    const std::string key = MatchKey(abn, individual, surname, firstName, entityName);
    if (key.empty())
        return 0;
    const auto it = m_keys.find(key);
    return it == m_keys.end() ? 0 : it->second;
}

int ReportPayeeMatch::Find(const CCards& payee) const
{
    return Find(payee.m_strAbn.View(), payee.m_strIndividual != "no", payee.m_strSurname.View(),
                payee.m_strFirstName.View(), payee.m_strEntityName.View());
}

CString ImportDuplicatesQuestion(int count)
{
    const bool one = count == 1;
    // Example: a count of 1 gives "1 payee in this file has ..." with "it"; any other count gives
    // the plural wording with "them".
    return CString::Formatted("%d ", count)
           + (one ? "payee in this file has the same ABN and name as a payee already in the report."
                  : "payees in this file have the same ABN and name as payees already in the report.")
           + "\n\nYes: add " + (one ? "it" : "them all") + " (the report will hold " + (one ? "it" : "them")
           + " twice).\nNo: leave " + (one ? "it" : "them") + " out and add the other payees.\nCancel: import nothing.";
}

unsigned ImportDuplicatesQuestionType()
{
    // No is the default, so pressing Enter leaves the matches out and adds the other payees.
    return MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2;
}

CString ImportDuplicateLeftOut(int reportId)
{
    return CString::Formatted("the same ABN and name as payee %d, already in the report: left out as you chose",
                              reportId);
}
