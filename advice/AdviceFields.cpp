/*
 * Holds the texts of one payee advice in globals and fills them: the payer fields once per run,
 * and the payee fields for each payee. It also composes the advice's file name from the six naming
 * parts. A caller must fill the payee fields, then compose the file name while the ABN is still in
 * its held form, and only then call FormatAdvicePayeeAbn.
 */
#include "advice/AdviceFields.h"

#include "model/checks/FieldChecks.h"
#include "model/report/ReportState.h"

CString g_strAdvicePayeeId;
CString g_strAdvicePayeeAbn;
CString g_strAdviceAddress1;
CString g_strAdviceAddress2;
CString g_strAdviceLocality;
CString g_strAdviceCountry;
CString g_strAdviceName;
CString g_strAdviceOriginal;
CString g_strAdviceGross;
CString g_strAdviceGst;
CString g_strAdvicePaymentType;
CString g_strAdviceGrantName;
CString g_strAdviceYourRef;
CString g_strAdviceFileName;
CString g_strAdvicePayerName;
CString g_strAdvicePayerAbn;
CString g_strAdvicePayerContact;

CString AdvicePayeeName(const CCards& payee, const char* separator)
{
    // Only "no" gives the entity name; any other value joins the names, e.g. "Jo", "_", "Smith"
    // gives "Jo_Smith".
    CString name =
        payee.GetIndividual() == "no" ? payee.GetEntityName() : payee.GetFirstName() + separator + payee.GetSurname();
    name.Replace('\\', ' ');
    name.Replace('/', ' ');
    return name;
}

void FillPayerAdviceFields()
{
    g_strAdvicePayerName = g_strPayerName;
    g_strAdvicePayerAbn = AbnDisplayForm(g_strPayerAbn);
    g_strAdvicePayerContact = g_strPayerContact;
}

void FillPayeeAdviceFields(const CCards& payee)
{
    g_strAdvicePayeeId = CString::Formatted("%d", payee.GetPayeeId());
    g_strAdvicePayeeAbn = payee.GetAbn();
    g_strAdviceAddress1 = payee.GetAddressLine1();
    // These are cleared first so that a payee without a first address line shows nothing left over
    // from the previous payee.
    g_strAdviceAddress2.Empty();
    g_strAdviceLocality.Empty();
    g_strAdviceCountry.Empty();
    if (!g_strAdviceAddress1.IsEmpty()) {
        g_strAdviceAddress2 = payee.GetAddressLine2();
        g_strAdviceLocality = payee.GetSuburb() + "  " + payee.GetState() + "  " + payee.GetPostcode();
        g_strAdviceCountry = payee.GetCountry();
    }
    g_strAdviceName = AdvicePayeeName(payee, " ");
    g_strAdviceOriginal = payee.GetOriginal();
    g_strAdviceGross = CString::Formatted("%d", payee.GetGross());
    g_strAdviceGst = CString::Formatted("%d", payee.GetGst());
    g_strAdvicePaymentType = payee.GetPaymentType();
    g_strAdviceGrantName = payee.GetGrantName();
    g_strAdviceYourRef = payee.GetYourRef();
    // The all-payee run sets it afterwards from ComposeAdviceFileName.
    g_strAdviceFileName.Empty();
}

void FormatAdvicePayeeAbn()
{
    // Call this after ComposeAdviceFileName, since the file name takes the ABN as held.
    g_strAdvicePayeeAbn = AbnDisplayForm(g_strAdvicePayeeAbn);
}

namespace {

// Characters that Windows, macOS or Linux refuse in a file name, and control characters.
bool IsBadNameChar(unsigned char c)
{
    return c < 32 || c == 127 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' || c == '|'
           || c == '?' || c == '*';
}

CString FieldValue(const CString& field, const CCards& payee)
{
    if (field == "Payee_ID")
        return g_strAdvicePayeeId;
    if (field == "ABN")
        return g_strAdvicePayeeAbn;
    if (field == "Payee_Name")
        return AdvicePayeeName(payee, "_");
    if (field == "Ref_No")
        return g_strAdviceYourRef;
    if (field == "Year")
        return g_strYearEnded;
    // An unknown field name gives an empty piece; its "_" separators are merged later.
    return CString();
}

}   // namespace

CString ComposeAdviceFileName(const CCards& payee, const CString (&parts)[6])
{
    // The first and last parts go in as literal text; only the middle four are looked up.
    CString pieces[6] = {parts[0],
                         FieldValue(parts[1], payee),
                         FieldValue(parts[2], payee),
                         FieldValue(parts[3], payee),
                         FieldValue(parts[4], payee),
                         parts[5]};
    CString joined;
    for (int i = 0; i < 6; ++i) {
        CString piece = pieces[i];
        piece.Trim();
        // With parts "Adv", "Payee_ID" (id 12) and four empty parts, this joins to "Adv_12____".
        if (i > 0)
            joined += '_';
        joined += piece;
    }

    CString name;
    for (int i = 0; i < joined.GetLength(); ++i) {
        char c = joined[i];
        if (IsBadNameChar(static_cast<unsigned char>(c)))
            c = '_';
        // A "_" from a value also merges with a neighbouring separator, so "Adv_12____" becomes
        // "Adv_12_".
        if (c == '_' && name.Right(1) == "_")
            continue;
        name += c;
    }
    // Runs of "_" are already single here, so one cut at each end is enough.
    if (name.Right(1) == "_")
        name = name.Left(name.GetLength() - 1);
    if (name.Left(1) == "_")
        name = name.Mid(1);
    // names of only dots or blanks say nothing and some systems refuse them
    CString bare = name;
    bare.Trim(" .");
    if (bare.IsEmpty())
        name = "Payee_" + g_strAdvicePayeeId;
    return name;
}
