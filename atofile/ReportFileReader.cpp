#include "atofile/ReportFileReader.h"

#include "atofile/ReportLayout.h"
#include "atofile/YearChooser.h"
#include "model/checks/FieldChecks.h"
#include "model/files/FileOpen.h"
#include "model/files/QuillonDoc.h"
#include "model/operations/ReportOperations.h"
#include "model/operations/ResetReport.h"
#include "model/report/Cards.h"
#include "model/report/FinancialYear.h"
#include "model/report/ReportState.h"
#include "model/report/Tran.h"
#include "platform/DateTime.h"
#include "platform/MappedFile.h"
#include "platform/Services.h"
#include "platform/save/ReadLock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

namespace {

IYearChooser* s_pYearChooser = nullptr;

const char* const kCannotOpen = "ERROR: Cannot open file";
const char* const kNotReportFile =
    "This does not appear to be a valid TPAR.C01 file.\n\r\nQuillon will not be able to load this file.\n\r\n\r"
    "Consult Help regarding invalid TPAR.C01 files.";
const char* const kErrorInFile = "Error in file - this is not a valid TPAR.C01 file";

// The report specification version in the first record.
constexpr size_t kVersionOffset = 40;
constexpr size_t kVersionWidth = 10;

// The file-total record, the last of the file, counts every record of the file
// itself included: a file cut short, or missing a record, says so there.
constexpr int kTotalIdOffset = 3;
constexpr int kTotalCountOffset = 13;
constexpr int kTotalCountWidth = 8;

// Why the records read do not make a whole file, or empty when they do.
CString FileTotalProblem(const CString& text, int recordLength, int recordCount)
{
    const int last = (recordCount - 1) * recordLength;
    if (text.Mid(last + kTotalIdOffset, 10) != "FILE-TOTAL")
        return CString::Formatted("The file holds %d records, but the last of them is not its file-total "
                                  "record.",
                                  recordCount);
    const CString counted = text.Mid(last + kTotalCountOffset, kTotalCountWidth);
    if (counted.GetLength() != kTotalCountWidth || !IsDigitsOnly(counted))
        return "Its file-total record counts \"" + counted
               + CString::Formatted("\" records, but the file holds %d.", recordCount);
    const int count = StrToIntChecked(counted);
    if (count != recordCount)
        return CString::Formatted("Its file-total record counts %d records, but the file holds %d.", count,
                                  recordCount);
    return CString();
}

enum class Treat { AsRead, Trim, NoBlanks };

struct CopyField {
    int slot;
    int record;
    int offset;
    int width;
    Treat treat;
};

const CopyField kSenderCopy[] = {
    {0, 1, 17, 200, Treat::Trim},      {1, 0, 17, 11, Treat::AsRead},     {2, 2, 17, 38, Treat::Trim},
    {3, 2, 55, 38, Treat::Trim},       {4, 2, 93, 27, Treat::Trim},       {5, 2, 120, 3, Treat::Trim},
    {6, 2, 123, 4, Treat::AsRead},     {7, 2, 127, 20, Treat::Trim},      {8, 2, 147, 38, Treat::Trim},
    {9, 2, 185, 38, Treat::Trim},      {10, 2, 223, 27, Treat::Trim},     {11, 2, 250, 3, Treat::Trim},
    {12, 2, 253, 4, Treat::AsRead},    {13, 2, 257, 20, Treat::Trim},     {14, 1, 217, 38, Treat::Trim},
    {15, 1, 255, 15, Treat::NoBlanks}, {16, 1, 270, 15, Treat::NoBlanks}, {17, 2, 277, 76, Treat::Trim},
};

const CopyField kPayerCopy[] = {
    {0, 3, 29, 200, Treat::Trim},      {1, 3, 11, 11, Treat::AsRead}, {2, 3, 229, 200, Treat::Trim},
    {3, 3, 22, 3, Treat::AsRead},      {4, 3, 429, 38, Treat::Trim},  {5, 3, 467, 38, Treat::Trim},
    {6, 3, 505, 27, Treat::Trim},      {7, 3, 532, 3, Treat::Trim},   {8, 3, 535, 4, Treat::AsRead},
    {9, 3, 539, 20, Treat::Trim},      {10, 3, 559, 38, Treat::Trim}, {11, 3, 597, 15, Treat::NoBlanks},
    {12, 3, 612, 15, Treat::NoBlanks}, {17, 3, 627, 76, Treat::Trim},
};

// The field as the report keeps it, taken from the text in place (only what is
// kept is copied): as read, without its trailing white space, or without any blank.
CString Read(const CString& text, int recordLength, int record, int offset, int width, Treat treat)
{
    const std::string_view all(text.GetString(), size_t(text.GetLength()));
    const size_t at = size_t(record) * size_t(recordLength) + size_t(offset);
    std::string_view s = at < all.size() ? all.substr(at, size_t(width)) : std::string_view();
    if (treat != Treat::AsRead)
        while (!s.empty()
               && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r' || s.back() == '\v'
                   || s.back() == '\f'))
            s.remove_suffix(1);
    if (treat == Treat::NoBlanks && s.find(' ') != std::string_view::npos) {
        CString kept(s);
        kept.Remove(' ');
        return kept;
    }
    return CString(s);
}

// Every failure ends the same way: its message, an empty report, and nothing of
// the refused file kept for the sender and payer screens to offer.
void Fail(const CString& message)
{
    AfxMessageBox(message, MB_OK);
    ResetReport();
    ForgetLoadedC01Copies();
}

// A whole number in the manner of the runtime's strtol (leading white space,
// one sign, digits, nothing left over; the empty text is 0), told apart from a
// failure without a sentinel, so that a real 999999 reads as 999999.  A value
// outside the int range is a failure, not a clamped amount.
bool ReadWholeNumber(const CString& s, int& value)
{
    const char* p = s.GetString();
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

void FillLoadedCopies(const CString& text, int recordLength)
{
    for (const CopyField& f : kSenderCopy)
        g_astrSenderC01[f.slot] = Read(text, recordLength, f.record, f.offset, f.width, f.treat);
    g_astrSenderC01[18] = "";
    g_astrSenderC01[19] = "checked";

    for (const CopyField& f : kPayerCopy) {
        const CString value = Read(text, recordLength, f.record, f.offset, f.width, f.treat);
        g_astrPayerReport[f.slot] = value;
        g_astrPayerC01[f.slot] = value;
    }
    for (int slot : {13, 14, 15, 16, 18}) {
        g_astrPayerReport[slot] = "";
        g_astrPayerC01[slot] = "";
    }
    g_astrPayerReport[19] = "checked";
    g_astrPayerC01[19] = "";
    g_astrPayerC01[20] = "";
}

}   // namespace

bool IsTparYearText(const CString& yearText)
{
    return yearText.GetLength() == 4 && ParseYearText(yearText, 100, 9999).has_value();
}

bool TakeTparRecords(std::string_view bytes, CString& text, int& recordLength)
{
    text.Empty();
    recordLength = 0;
    // The text ends at the first line feed or NUL byte.  The file is taken
    // record by record, and each record must begin with the record length, so
    // that a file of another kind is refused at its first bytes, not after all
    // of it has been read.
    const std::string_view lead = bytes.substr(0, 3);
    if (lead == "996")
        recordLength = 996;
    else if (lead == "704")
        recordLength = 704;
    else
        return false;
    const size_t L = size_t(recordLength);
    size_t end = 0;
    for (;;) {
        const std::string_view record = bytes.substr(end, L);
        const size_t stop = record.find_first_of(std::string_view("\n\0", 2));
        if (stop != std::string_view::npos) {
            end += stop;
            break;
        }
        if (record.size() < L) {
            end += record.size();
            break;
        }
        if (record.substr(0, 3) != lead)
            return false;
        end += L;
        if (end > size_t(INT_MAX) - L)   // more than any text can hold
            return false;
    }
    if (end % L != 0)
        return false;
    text = CString(bytes.substr(0, end));
    return true;
}

void SetYearChooser(IYearChooser* chooser)
{
    s_pYearChooser = chooser;
}

IYearChooser* GetYearChooser()
{
    return s_pYearChooser;
}

bool ReadPayeeRecord(const CString& text, int L, int r, int payeeId)
{
    const bool layout996 = L == 996;
    // "FPAIVV03.0" (named in the first record) carries each grant's NANE indicator.
    const bool naneIndicator =
        layout996 && text.View().substr(kVersionOffset, kVersionWidth) == Layout996Nane().version;
    const auto field = [&](int offset, int width, Treat treat) { return Read(text, L, r, offset, width, treat); };

    NotePayeeId(payeeId);

    CCards card;
    card.m_nPayeeId = payeeId;
    card.m_strCardType = "Supplier";
    card.m_strCheckStatus = "1";
    card.m_strInclude = "1";
    card.m_strAbn = field(9, 11, Treat::AsRead);

    card.m_strSurname = field(20, 30, Treat::Trim);
    if (!card.m_strSurname.IsEmpty()) {
        card.m_strIndividual = "yes";
        card.m_strFirstName = field(50, 15, Treat::Trim);
        card.m_strSecondName = field(65, 15, Treat::Trim);
    } else {
        card.m_strIndividual = "no";
        card.m_strEntityName = field(80, 200, Treat::Trim);
    }
    card.m_strTradingName = field(280, 200, Treat::Trim);

    card.m_strAddressLine1 = field(480, 38, Treat::Trim);
    if (card.m_strAddressLine1.IsEmpty()) {
        card.m_nNoAddress = 1;
    } else {
        card.m_strAddressLine2 = field(518, 38, Treat::Trim);
        card.m_strSuburb = field(556, 27, Treat::Trim);
        card.m_strPostcode = field(586, 4, Treat::Trim);
        card.m_strState = field(583, 3, Treat::Trim);
        card.m_strCountry = field(590, 20, Treat::Trim);
    }
    card.m_strPhone = field(610, 15, Treat::NoBlanks);

    int number = 0;
    const CString bsb = field(625, 6, Treat::AsRead);
    if (!ReadWholeNumber(bsb, number))
        return false;
    card.m_strBsb = number == 0 ? CString() : bsb;
    const CString account = field(631, 9, Treat::AsRead);
    if (!ReadWholeNumber(account, number))
        return false;
    card.m_strAccountNumber = number == 0 ? CString() : account;

    CString amendment;
    if (layout996) {
        card.m_strPaymentType = field(673, 1, Treat::AsRead) == "G" ? "GRANT" : "PAYMENT";
        card.m_strGrantDay = field(674, 2, Treat::AsRead);
        card.m_strGrantMonth = field(676, 2, Treat::AsRead);
        card.m_strGrantYear = field(678, 4, Treat::AsRead);
        card.m_strGrantName = field(682, 200, Treat::Trim);
        card.m_strEmail = field(882, 76, Treat::Trim);
        card.m_strStatementBySupplier = field(958, 1, Treat::AsRead);
        amendment = field(959, 1, Treat::AsRead);
        if (naneIndicator) {
            // "Y", "N", "U" or a blank (not stated); anything else is no report file's
            const CString nane = field(960, 1, Treat::AsRead);
            if (nane != " " && !IsNaneIndicator(nane.View()))
                return false;
            card.SetNane(nane == " " ? CString() : nane);
        }
    } else {
        card.m_strPaymentType = "PAYMENT";
        card.m_strStatementBySupplier = "N";
        amendment = field(673, 1, Treat::AsRead);
    }
    card.m_strOriginal = amendment == "O" ? CString("yes") : amendment == "A" ? CString("no") : amendment;

    if (!ReadWholeNumber(field(640, 11, Treat::AsRead), card.m_nGross))
        return false;
    card.m_nHasGross = card.m_nGross > 0 ? 1 : 0;
    if (!ReadWholeNumber(field(662, 11, Treat::AsRead), card.m_nGst))
        return false;
    if (!ReadWholeNumber(field(651, 11, Treat::AsRead), card.m_nTaxWithheld))
        return false;

    // Payee ids come in rising order: each card goes in at the end of the map.
    CCards& stored = g_mapPayees.try_emplace(g_mapPayees.end(), payeeId)->second;
    stored = std::move(card);

    const int june30 = g_nYearHighBound - 1;
    double date = DaySerialToSeconds(june30);
    if (layout996 && stored.m_strPaymentType == "GRANT") {
        const auto serial =
            DaySerialFromDate(StrToIntChecked(stored.m_strGrantYear), StrToIntChecked(stored.m_strGrantMonth),
                              StrToIntChecked(stored.m_strGrantDay));
        if (serial)
            date = DaySerialToSeconds(*serial);
    }

    Ctran tran;
    tran.m_nTransId = NextTransId();
    tran.m_nPayeeId = payeeId;
    tran.m_dDate = date;
    tran.m_nDateSerial = june30;
    tran.m_nTransType = 31;
    tran.m_strChequeId = "0";
    tran.m_strMemo = "0";
    tran.m_dGross = stored.m_nGross;
    tran.m_dGst = stored.m_nGst;
    tran.m_dTaxWithheld = stored.m_nTaxWithheld;
    tran.m_strInclude = "1";
    tran.m_strMethod = "Other";
    tran.m_strSignFlag = "0";
    stored.AddTransaction(tran);
    return true;
}

bool LoadTparFile()
{
    ForgetLoadedC01Copies();

    CString path;
    if (!ChooseSourceFile("TPAR Files (*.C01)|*.C01|TPAR Files (*.C02)|*.C02|TPAR Files (*.C03)|*.C03|"
                          "TPAR Files (*.tpr)|*.tpr;|All Files (*.*)|*.*||",
                          "*.*", true, path))
        return false;

    // The file's shared lock is held until its bytes are taken and checked:
    // another program's save in place cannot start in the middle of the read.
    // A save of the file that did not finish: the file as it is, as it was
    // (the old bytes it keeps), or nothing.
    std::optional<FileOpen> open(std::in_place, path);
    switch (open->Result()) {
    case FileOpen::Outcome::Read:
        break;
    case FileOpen::Outcome::InUse:
        Fail(open->InUseMessage());
        return false;
    case FileOpen::Outcome::Changed:
        Fail(FileOpen::ChangedMessage(path));
        return false;
    case FileOpen::Outcome::Nothing:
        return false;
    case FileOpen::Outcome::CannotOpen:
    case FileOpen::Outcome::NotRegular:   // a device or a pipe is no report file
        Fail(kCannotOpen);
        return false;
    }
    CString text;
    int recordLength = 0;
    try {
        CMappedFile file;
        switch (open->Map(file)) {
        case CMappedFile::Status::Ok:
            break;
        case CMappedFile::Status::CannotOpen:
        case CMappedFile::Status::NotRegular:
        case CMappedFile::Status::NoMemory:
            Fail(kCannotOpen);
            return false;
        }
        const bool taken = TakeTparRecords(file.Bytes(), text, recordLength);
        // A file that another program shortened or changed while it was read:
        // whatever was read from it is not the file, nor is the file damaged.
        if (!file.Intact()) {
            Fail(ReadLock::ChangedMessage(path));
            return false;
        }
        if (!taken) {
            Fail(kNotReportFile);
            return false;
        }
    } catch (const std::bad_alloc&) {
        Fail(kCannotOpen);
        return false;
    }
    // the bytes are all in `text`; a later save of a report file by this name
    // asks first where it is not this file any more
    NoteSourceFileRead(open->Identity());
    open.reset();
    const int recordCount = text.GetLength() / recordLength;

    int loaded = 0;
    if (recordCount != 1) {
        const CString totalProblem = FileTotalProblem(text, recordLength, recordCount);
        if (!totalProblem.IsEmpty()) {
            Fail(CString(kErrorInFile) + "\n\n" + totalProblem);
            return false;
        }
        const int payeeRecords = recordCount - 6;

        // The year ended: four digits of a year that every date of the
        // report can be given in.
        CString yearText = text.Mid(29, 8).Right(4);
        if (!IsTparYearText(yearText)) {
            Fail(kErrorInFile);
            return false;
        }
        g_strC01Loaded = "Yes";
        g_strC01Year = yearText;

        bool useFileYear = true;
        if (AfxMessageBox("This TPAR.C01 file has a Year ended 30 June " + yearText
                              + ". \n\nDo you want to change the Year?",
                          MB_YESNO)
            == IDYES) {
            g_bC01YearChange = 1;
            IYearChooser* chooser = GetYearChooser();
            if (chooser && chooser->RunYearChooser() && !g_strYearEnded.IsEmpty()) {
                yearText = g_strYearEnded;
                useFileYear = false;
            }
        }
        if (useFileYear) {
            g_strYearEnded = yearText;
            if (const std::optional<int> year = ParseYearText(yearText, kFirstReportYear, 2025))
                g_strYearPrevious = CString::Formatted("%d", *year - 1);
        }

        // the file's year (four digits, checked above) or the one chosen
        const std::optional<int> year = ParseYearText(yearText);
        g_nYearEnded = year ? *year : CParsedInt(yearText).GetValue();
        const CFinancialYear fy(g_nYearEnded);
        g_nYearLowBound = fy.m_nLowBound;
        g_nYearHighBound = fy.m_nHighBound;

        FillLoadedCopies(text, recordLength);

        for (int i = 0; i < payeeRecords; ++i) {
            if (!ReadPayeeRecord(text, recordLength, 5 + i, i + 1)) {
                Fail(kErrorInFile);
                return false;
            }
            ++loaded;
        }

        IncludedPayeesChanged();
        RefreshMainViewIfAny();
    }

    if (loaded > 0) {
        GetActiveDocument()->SetModifiedFlag(true);
        g_bPayeesChanged = 1;
        CString message = CString::Formatted("Loaded data for %d payees. \n\n", loaded)
                          + "You can now update Sender, Payer and Payee details as necessary.";
        if (g_bC01YearChange == 1)
            message += "\n\nTransaction dates have been changed. Ensure you change all Payment and Grant details to "
                       "amounts for this year and delete any Payees not required for this year.\n\n"
                       "Dates for any Grant payments will need to be corrected.";
        AfxMessageBox(message, MB_OK | MB_ICONINFORMATION);
    } else {
        AfxMessageBox("No data loaded. See Help for assistance.", MB_OK);
    }
    return loaded > 0;
}
