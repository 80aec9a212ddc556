#include "model/abnlookup/AbnLookupInput.h"

#include "model/checks/FieldChecks.h"

CString CAbnLookupInput::RemoveBlanks(CString text)
{
    text.Remove(' ');
    return text;
}

CString CAbnLookupInput::CheckAbn(const CString& typed, CString& abn)
{
    const CString text = RemoveBlanks(TrimBoth(typed));
    if (text.IsEmpty())
        return kEnterAbnText;
    // digits only: a sign, a point or any other character is refused
    if (text.GetLength() != 11 || !IsDigitsOnly(text))
        return kAbnDigitsText;
    if (!IsValidAbn(text))
        return kAbnInvalidText;
    abn = text;
    return CString();
}

CString CAbnLookupInput::CheckNameSearch(const CString& typedName, const CString& typedResults, CString& name,
                                         CString& maxResults)
{
    const CString n = TrimBoth(typedName);
    if (n.IsEmpty())
        return kEnterNameText;
    const CString r = TrimBoth(typedResults);
    // at most 3 digits: 1 to 200 (a long run of zeros in front is not a number the user chose)
    if (r.IsEmpty() || r.GetLength() > 3 || !IsDigitsOnly(r))
        return kResultsText;
    const int value = StrToIntChecked(r);
    if (value < 1 || value > kMaxResults)
        return kResultsText;
    name = n;
    maxResults = r;
    return CString();
}
