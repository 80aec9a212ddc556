#include "atofile/SummaryText.h"

#include "model/ReportState.h"
#include "platform/SaveWithDialog.h"
#include "platform/Services.h"

#include <exception>
#include <string_view>

namespace {

const CString& Field(const BuiltRecord& record, int index)
{
    static const CString empty;
    return size_t(index) < record.fields.size() ? record.fields[size_t(index)] : empty;
}

// The field's text without its trailing white space, read in place.
std::string_view Trimmed(const BuiltRecord& record, int index)
{
    const std::string_view s = Field(record, index).View();
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\n' || s[n - 1] == '\r' ||
                     s[n - 1] == '\v' || s[n - 1] == '\f'))
        --n;
    return std::string_view(s.data(), n);
}

void Line(CString& body, std::string_view label, std::string_view value)
{
    body += "\r\n";
    body.Append(label);
    body += " = \t";
    body.Append(value);
}

void Line(CString& body, std::string_view label, const CString& value)
{
    Line(body, label, value.View());
}

const CString kUnderscores('_', 61);

} // namespace

CString SummaryHeading(const CString& path, const LocalDateTime& generated)
{
    CString when;
    when.Format("%02d/%02d/%04d %02d:%02d", generated.day, generated.month, generated.year, generated.hour,
                generated.minute);
    return "Contents of TPAR File.\r\n\r\nTPAR File Name = " + path + "\r\n\r\nFile Generated = " + when +
           "\r\n\r\n";
}

void AppendSenderPayerSummary(CString& body, const BuiltRecord& ident1, const BuiltRecord& ident2,
                              const BuiltRecord& ident3, const BuiltRecord& identity)
{
    body += "Sender Details.\r\n";
    Line(body, "Sender ABN", Field(ident1, Ident1Field::SenderAbn));
    Line(body, "Report end date", Field(ident1, Ident1Field::EndDate));
    Line(body, "Sender name", Trimmed(ident2, Ident2Field::Name));
    Line(body, "Sender contact name", Field(ident2, Ident2Field::Contact));
    Line(body, "Sender contact telephone", Field(ident2, Ident2Field::Phone));
    Line(body, "Sender facsimile", Field(ident2, Ident2Field::Fax));
    Line(body, "Sender file reference", Field(ident2, Ident2Field::FileReference));
    Line(body, "Street address line 1", Field(ident3, Ident3Field::StreetLine1));
    Line(body, "Street address line 2", Field(ident3, Ident3Field::StreetLine2));
    Line(body, "Suburb, town or city", Field(ident3, Ident3Field::StreetSuburb));
    Line(body, "State or territory", Field(ident3, Ident3Field::StreetState));
    Line(body, "Postcode", Field(ident3, Ident3Field::StreetPostcode));
    Line(body, "Country", Field(ident3, Ident3Field::StreetCountry));
    Line(body, "Postal address line 1", Field(ident3, Ident3Field::PostalLine1));
    Line(body, "Postal address line 2", Field(ident3, Ident3Field::PostalLine2));
    Line(body, "Suburb, town or city", Field(ident3, Ident3Field::PostalSuburb));
    Line(body, "State or territory", Field(ident3, Ident3Field::PostalState));
    Line(body, "Postcode", Field(ident3, Ident3Field::PostalPostcode));
    Line(body, "Country", Field(ident3, Ident3Field::PostalCountry));
    Line(body, "Sender E-mail", Trimmed(ident3, Ident3Field::Email));

    body += "\r\n\r\nPayer Details.\r\n";
    Line(body, "Payer ABN", Field(identity, IdentityField::Abn));
    Line(body, "Branch Number", Field(identity, IdentityField::Branch));
    Line(body, "Financial Year", Field(identity, IdentityField::Year));
    Line(body, "Payer business name", Trimmed(identity, IdentityField::Name));
    Line(body, "Payer trading name", Trimmed(identity, IdentityField::TradingName));
    Line(body, "Payer address line 1", Field(identity, IdentityField::Line1));
    Line(body, "Payer address line 2", Field(identity, IdentityField::Line2));
    Line(body, "Suburb, town or city", Field(identity, IdentityField::Suburb));
    Line(body, "State or territory", Field(identity, IdentityField::State));
    Line(body, "Postcode", Field(identity, IdentityField::Postcode));
    Line(body, "Country", Field(identity, IdentityField::Country));
    Line(body, "Payer Contact name", Field(identity, IdentityField::Contact));
    Line(body, "Payer telephone", Field(identity, IdentityField::Phone));
    Line(body, "Payer facsimile", Field(identity, IdentityField::Fax));
    Line(body, "Payer email", Field(identity, IdentityField::Email));

    body += "\r\n\r\nPayee Details.";
}

// The address, bank and amount lines, the same in both layouts' summaries.
static void AppendPayeeAddressAndAmounts(CString& body, const BuiltRecord& payee)
{
    Line(body, "Payee address line 1", Field(payee, PayeeField::Line1));
    Line(body, "Payee address line 2", Field(payee, PayeeField::Line2));
    Line(body, "Suburb, town or city", Field(payee, PayeeField::Suburb));
    Line(body, "State or territory", Field(payee, PayeeField::State));
    Line(body, "Postcode", Field(payee, PayeeField::Postcode));
    Line(body, "Country", Field(payee, PayeeField::Country));
    Line(body, "Payee Telephone", Field(payee, PayeeField::Phone));
    Line(body, "Payee BSB", Field(payee, PayeeField::Bsb));
    Line(body, "Payee Account No.", Field(payee, PayeeField::Account));
    Line(body, "Payee Gross", Field(payee, PayeeField::Gross));
    Line(body, "Payee Tax", Field(payee, PayeeField::Tax));
    Line(body, "Payee GST", Field(payee, PayeeField::Gst));
}

void AppendPayeeSummary996(CString& body, int number, const BuiltRecord& payee)
{
    body += "\r\n";
    body.AppendFormat("\r\nPayee No. %d", number);
    Line(body, "Payee ABN", Field(payee, PayeeField::Abn));
    Line(body, "Payee surname", Field(payee, PayeeField::Surname));
    Line(body, "Payee first name", Field(payee, PayeeField::FirstName));
    Line(body, "Payee second name", Field(payee, PayeeField::SecondName));
    Line(body, "Payee Business Name", Trimmed(payee, PayeeField::BusinessName));
    Line(body, "Payee Trading Name", Trimmed(payee, PayeeField::TradingName));
    AppendPayeeAddressAndAmounts(body, payee);
    Line(body, "Payment Type", Field(payee, PayeeField::PaymentType));
    Line(body, "Date of Grant Payment", Field(payee, PayeeField::GrantDate));
    Line(body, "Grant/Program Name", Trimmed(payee, PayeeField::GrantName));
    Line(body, "Email Address", Field(payee, PayeeField::Email));
    Line(body, "Statement by Supplier", Field(payee, PayeeField::Statement));
    Line(body, "Payee Amend Indicator", Field(payee, PayeeField::Amend996));
    body += "\r\n";
}

void AppendPayeeSummary704(CString& body, int number, const BuiltRecord& payee)
{
    body += "\r\n";
    body.AppendFormat("\r\nPayee No. %d", number);
    Line(body, "Payee ABN", Field(payee, PayeeField::Abn));
    Line(body, "Payee surname", Field(payee, PayeeField::Surname));
    Line(body, "Payee first name", Field(payee, PayeeField::FirstName));
    Line(body, "Payee second name", Field(payee, PayeeField::SecondName));
    Line(body, "Payee Entity Name", Field(payee, PayeeField::BusinessName));
    Line(body, "Payee Trading Name", Field(payee, PayeeField::TradingName));
    AppendPayeeAddressAndAmounts(body, payee);
    Line(body, "Payee Amend Indicator", Field(payee, PayeeField::Amend704));
    body += "\r\n";
}

void AppendTotalsSummary(CString& body, int payeeCount, long long gross, long long gst, long long tax)
{
    body += "\r\n";
    body += kUnderscores;
    body.AppendFormat("\r\n\r\nTotal Number of Payees = \t%d", payeeCount);
    body.AppendFormat("\r\nTotal Gross = \t%lld", gross);
    body.AppendFormat("\r\nTotal GST = \t%lld", gst);
    body.AppendFormat("\r\nTotal Tax = \t%lld", tax);
    body += "\r\n";
    body += kUnderscores;
}

void SaveC01Summary()
{
    if (g_strC01Summary.IsEmpty() || g_bC01Written == 0) {
        AfxMessageBox("No Summary to Print. \n\nPlease generate the TPAR.C01 file first.", MB_OK | MB_ICONWARNING);
        return;
    }

    const FileDialogRequest request = SaveDialogRequest(
        "TPARSummary", "*.txt", "TPAR Summary Files (*.txt)|*.txt|All Files (*.*)|*.*||", g_strPathSavedFiles);
    SaveMessages messages;
    messages.type = MB_OK | MB_ICONWARNING;
    messages.saved = "Summary file saved.";
    messages.accessDenied = "Sorry1 - you do not seem to have write access to this \nfolder, please try a different location.";
    messages.failed = "An unknown error has occurred during \nthe file save process - Ref #1005a.";
    messages.exception = "An unknown error has occurred during \nthe file save process - Ref #1005.";
    SaveWithDialog(request, [](const CString&) { return g_strC01Summary.ToStdString(); }, messages);
}
