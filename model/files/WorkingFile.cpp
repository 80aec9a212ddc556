/*
 * Reads and writes the whole report state as one archive: Serialize sends a storing archive to
 * Store and a loading one to Load. Two tables, each built once on first use, map every 1-based
 * slot of the integer and string blocks to a report global. Store and Load walk both tables in the
 * same order, and a null entry is a reserved slot. Store writes the mark, the integer block, the
 * string block, each payee followed by its transactions, then the trailing strings. Load reads
 * that order for marks 2, 4 and 5, checks counts against the remaining bytes, and finally raises
 * the last-id counters.
 */
#include "model/files/WorkingFile.h"

#include "model/files/QuillonDoc.h"
#include "model/operations/ReportOperations.h"
#include "model/report/Cards.h"
#include "model/report/ReportState.h"
#include "platform/Archive.h"
#include "platform/Services.h"

#include <algorithm>
#include <array>

namespace {

// --- where each slot of the blocks lives (index 0 is slot 1)

std::array<int*, kWorkingFileIntSlots> BuildIntSlots()
{
    // Value-initialised, so every slot not given a place below stays null and is treated as
    // reserved by Store and Load.
    std::array<int*, kWorkingFileIntSlots> s{};
    // Slot numbers are 1-based and must lie in 1 to kWorkingFileIntSlots; slot 1 lands at index 0.
    auto at = [&s](int slot, int* p) { s[size_t(slot - 1)] = p; };
    at(1, &g_nYearEnded);
    at(2, &g_nYearLowBound);
    at(3, &g_nYearHighBound);
    at(7, &g_nAddPayeesChoice);
    at(11, &g_nTransListPayeeId);
    at(12, &g_bAllTransTicked);
    at(14, &g_nSortColumn);
    at(15, &g_bSortAscending);
    at(16, &g_nCurrentPayeeId);
    at(17, &g_nCurrentTransId);
    at(18, &g_nEditPayeeId);
    at(19, &g_nDataSource);
    at(27, &g_bAllPayeesTicked);
    at(28, &g_nLastPayeeId);
    at(29, &g_nLastTransId);
    at(33, &g_bC01PayerHintShown);
    at(35, &g_bPayerListEditing);
    // The payee field marks are split into two runs around slots 64 and 65: here indices 0 to 13
    // go to slots 48 to 61.
    for (int i = 0; i <= 13; ++i)
        at(48 + i, &g_anPayeeFieldMark[size_t(i)]);
    at(64, &g_bMyobFileRejected);
    at(65, &g_bLoadAborted);
    // Indices 14 to 26 continue at slot 66: index 14 goes to slot 66 and index 26 to slot 78.
    for (int i = 14; i <= 26; ++i)
        at(66 + i - 14, &g_anPayeeFieldMark[size_t(i)]);
    at(86, &g_bDuplicateAbnsAccepted);
    at(99, &g_bPayeesChanged);
    at(100, &g_bLoadCancelled);
    at(101, &g_nPayeesListed);
    at(102, &g_bFolderDialogCancelled);
    at(103, &g_nLatestVersion);
    at(104, &g_bMyobSpendMoneyFlag);
    at(105, &g_nUnlinkedTrans);
    at(106, &g_bIncludedListViewed);
    at(113, &g_bC01YearChange);
    at(114, &g_bImportFromAddPayees);
    at(115, &g_bUpdateCheckFailed);
    at(116, &g_nPayeesIncluded);
    at(117, &g_bAdvicesCancelled);
    at(118, &g_nPayerLookupResult);
    return s;
}

// 177 string slots in all: the 115 of the string block followed by the 62 of the trailing block,
// kept in one table so that a slot number maps straight to its place.
constexpr int kAllStringSlots = kWorkingFileStringSlots + kWorkingFileTrailingSlots;

std::array<CString*, kAllStringSlots> BuildStringSlots()
{
    std::array<CString*, kAllStringSlots> s{};
    auto at = [&s](int slot, CString* p) { s[size_t(slot - 1)] = p; };
    at(1, &g_strSourceFile);
    at(2, &g_strSourceFolder);
    at(3, &g_strSourcePathName);
    at(4, &g_strYearEnded);
    at(7, &g_strCardIdentifier);
    at(8, &g_strSourceFileName);
    at(11, &g_strFileTitle);
    at(12, &g_strStepDuplicateAbn);
    at(13, &g_strStepPayer);
    at(14, &g_strStepPayeeFields);
    at(15, &g_strStepManualCheck);
    at(16, &g_strMyobLoaded);
    at(17, &g_strAdviceDate);
    at(18, &g_strStepNoGst);
    at(19, &g_strStepSender);
    at(20, &g_strYearPrevious);
    // Payer report texts 0 to 26 fill slots 21 to 47; the sender report texts that follow fill
    // slots 48 to 74.
    for (int i = 0; i <= 26; ++i)
        at(21 + i, &g_astrPayerReport[size_t(i)]);
    for (int i = 0; i <= 26; ++i)
        at(48 + i, &g_astrSenderReport[size_t(i)]);
    // The 19 sender fields fill slots 75 to 93 in this order; slot 94 stays reserved.
    CString* const sender[19] = {&g_strSenderName,           &g_strSenderAbn,           &g_strSenderStreetLine1,
                                 &g_strSenderStreetLine2,    &g_strSenderStreetSuburb,  &g_strSenderStreetState,
                                 &g_strSenderStreetPostcode, &g_strSenderStreetCountry, &g_strSenderPostalLine1,
                                 &g_strSenderPostalLine2,    &g_strSenderPostalSuburb,  &g_strSenderPostalState,
                                 &g_strSenderPostalPostcode, &g_strSenderPostalCountry, &g_strSenderContact,
                                 &g_strSenderPhone,          &g_strSenderFax,           &g_strSenderEmail,
                                 &g_strSenderGatewayId};
    for (int i = 0; i < 19; ++i)
        at(75 + i, sender[i]);
    // The 19 payer fields fill slots 95 to 113 in this order; slot 114 stays reserved.
    CString* const payer[19] = {&g_strPayerName,     &g_strPayerAbn,     &g_strPayerTradingName, &g_strPayerBranch,
                                &g_strPayerLine1,    &g_strPayerLine2,   &g_strPayerSuburb,      &g_strPayerState,
                                &g_strPayerPostcode, &g_strPayerCountry, &g_strPayerContact,     &g_strPayerPhone,
                                &g_strPayerFax,      &g_strPayerSpare1,  &g_strPayerSpare2,      &g_strPayerSpare3,
                                &g_strPayerSpare4,   &g_strPayerEmail,   &g_strPayerSpare5};
    for (int i = 0; i < 19; ++i)
        at(95 + i, payer[i]);
    at(115, &g_strPayerRef);
    // trailing block
    at(118, &g_strAdviceSingleDone);
    at(119, &g_strAdviceSingle);
    at(120, &g_strPayeeCheckResult);
    at(123, &g_strAdvicePath);
    at(124, &g_strRunVersion);
    at(126, &g_strPayerListExportPath);
    at(128, &g_strC01Summary);
    at(130, &g_strAdviceTemplate);
    at(131, &g_strPayerEditKey);
    at(132, &g_strPayerKey);
    at(136, &g_strC01Loaded);
    at(137, &g_strC01Year);
    // Only indices 1 to 19 of g_astrSenderC01 have slots, at 138 to 156; its index 0 is never
    // stored or read here.
    for (int i = 1; i <= 19; ++i)
        at(138 + i - 1, &g_astrSenderC01[size_t(i)]);
    // Payer C01 texts 0 to 20 fill slots 157 to 177, which ends the trailing block.
    for (int i = 0; i <= 20; ++i)
        at(157 + i, &g_astrPayerC01[size_t(i)]);
    return s;
}

const std::array<int*, kWorkingFileIntSlots>& IntSlots()
{
    // A function-local static: it is built on the first call and shared afterwards, and the
    // language runs its initialisation once even if threads reach it together.
    static const auto slots = BuildIntSlots();
    return slots;
}

const std::array<CString*, kAllStringSlots>& StringSlots()
{
    // Same once-only construction as IntSlots, so Store, Load and WorkingFileStringSlot all see
    // one table.
    static const auto slots = BuildStringSlots();
    return slots;
}

// Smallest sizes of the records, to check counts against the bytes that remain.
constexpr uint64_t kMinPayeeBytesV5 = 12 * 4 + 5 * 8 + 34 * 1 + 4;   // 126, with its count M
// Version 2 and 4 payees lack the three grant-date strings, so they are 3 bytes smaller.
constexpr uint64_t kMinPayeeBytesV4 = 12 * 4 + 5 * 8 + 31 * 1 + 4;   // 123
// 23 ints (the id among them), 7 doubles and 5 strings of at least one byte each.
constexpr uint64_t kMinTransBytes = 23 * 4 + 7 * 8 + 5 * 1;          // 153

void WritePayee(CArchive& ar, const CCards& p)
{
    // This order is the file format. ReadPayee, ExactFileSize and kMinPayeeBytesV5 all count the
    // same 12 ints, 5 doubles and 34 strings, so adding or moving a field means changing all four.
    ar.WriteInt(p.m_nPayeeId);
    ar.WriteString(p.m_strCardType);
    ar.WriteString(p.m_strEntityName);
    ar.WriteString(p.m_strEntityName2);
    ar.WriteInt(p.m_nMyobAddressId);
    ar.WriteInt(p.m_nNoAddress);
    ar.WriteInt(p.m_nMyobIdentifierBits);
    ar.WriteString(p.m_strCheckStatus);
    ar.WriteString(p.m_strIdentifiers);
    ar.WriteString(p.m_strInclude);
    ar.WriteString(p.m_strAbn);
    ar.WriteString(p.m_strPaymentType);
    ar.WriteString(p.m_strAddressLine1);
    ar.WriteString(p.m_strAddressLine2);
    ar.WriteString(p.m_strSuburb);
    ar.WriteString(p.m_strState);
    ar.WriteString(p.m_strPostcode);
    ar.WriteString(p.m_strCountry);
    ar.WriteString(p.m_strPhone);
    ar.WriteString(p.m_strOtherPhone);
    ar.WriteString(p.m_strEmail);
    ar.WriteString(p.m_strGrantName);
    ar.WriteString(p.m_strOriginal);
    ar.WriteString(p.m_strTradingName);
    ar.WriteString(p.m_strBsb);
    ar.WriteString(p.m_strAccountNumber);
    ar.WriteString(p.m_strSurname);
    ar.WriteString(p.m_strFirstName);
    ar.WriteString(p.m_strSecondName);
    ar.WriteString(p.m_strIndividual);
    ar.WriteInt(p.m_nGross);
    ar.WriteInt(p.m_nGst);
    ar.WriteInt(p.m_nTaxWithheld);
    ar.WriteString(p.m_strDuplicateAbn);
    ar.WriteString(p.m_strYourRef);
    ar.WriteString(p.m_strNoFirstName);
    ar.WriteString(p.m_strStatementBySupplier);
    ar.WriteString(p.m_strSpare);
    ar.WriteInt(p.m_nNoGst);
    ar.WriteInt(p.m_nHasGross);
    ar.WriteInt(p.m_nIncludeZeroGross);
    ar.WriteInt(p.m_nSpare1);
    ar.WriteInt(p.m_nSpare2);
    ar.WriteDouble(p.m_dSpare1);
    ar.WriteDouble(p.m_dSpare2);
    ar.WriteDouble(p.m_dSpare3);
    ar.WriteDouble(p.m_dSpare4);
    ar.WriteDouble(p.m_dSpare5);
    // The grant date closes the record; these are the three strings that ReadPayee reads only when
    // withGrantDate is set.
    ar.WriteString(p.m_strGrantDay);
    ar.WriteString(p.m_strGrantMonth);
    ar.WriteString(p.m_strGrantYear);
}

void ReadPayee(CArchive& ar, CCards& p, bool withGrantDate)
{
    // Must mirror WritePayee field for field; a mismatch shifts every later value in the file.
    p.m_nPayeeId = ar.ReadInt();
    p.m_strCardType = ar.ReadString();
    p.m_strEntityName = ar.ReadString();
    p.m_strEntityName2 = ar.ReadString();
    p.m_nMyobAddressId = ar.ReadInt();
    p.m_nNoAddress = ar.ReadInt();
    p.m_nMyobIdentifierBits = ar.ReadInt();
    p.m_strCheckStatus = ar.ReadString();
    p.m_strIdentifiers = ar.ReadString();
    p.m_strInclude = ar.ReadString();
    p.m_strAbn = ar.ReadString();
    p.m_strPaymentType = ar.ReadString();
    p.m_strAddressLine1 = ar.ReadString();
    p.m_strAddressLine2 = ar.ReadString();
    p.m_strSuburb = ar.ReadString();
    p.m_strState = ar.ReadString();
    p.m_strPostcode = ar.ReadString();
    p.m_strCountry = ar.ReadString();
    p.m_strPhone = ar.ReadString();
    p.m_strOtherPhone = ar.ReadString();
    p.m_strEmail = ar.ReadString();
    p.m_strGrantName = ar.ReadString();
    p.m_strOriginal = ar.ReadString();
    p.m_strTradingName = ar.ReadString();
    p.m_strBsb = ar.ReadString();
    p.m_strAccountNumber = ar.ReadString();
    p.m_strSurname = ar.ReadString();
    p.m_strFirstName = ar.ReadString();
    p.m_strSecondName = ar.ReadString();
    p.m_strIndividual = ar.ReadString();
    p.m_nGross = ar.ReadInt();
    p.m_nGst = ar.ReadInt();
    p.m_nTaxWithheld = ar.ReadInt();
    p.m_strDuplicateAbn = ar.ReadString();
    p.m_strYourRef = ar.ReadString();
    p.m_strNoFirstName = ar.ReadString();
    p.m_strStatementBySupplier = ar.ReadString();
    p.m_strSpare = ar.ReadString();
    p.m_nNoGst = ar.ReadInt();
    p.m_nHasGross = ar.ReadInt();
    p.m_nIncludeZeroGross = ar.ReadInt();
    p.m_nSpare1 = ar.ReadInt();
    p.m_nSpare2 = ar.ReadInt();
    p.m_dSpare1 = ar.ReadDouble();
    p.m_dSpare2 = ar.ReadDouble();
    p.m_dSpare3 = ar.ReadDouble();
    p.m_dSpare4 = ar.ReadDouble();
    p.m_dSpare5 = ar.ReadDouble();
    // Load passes true only for version 5 files.
    if (withGrantDate) {
        p.m_strGrantDay = ar.ReadString();
        p.m_strGrantMonth = ar.ReadString();
        p.m_strGrantYear = ar.ReadString();
    } else {
        // Older files knew only payments.
        p.m_strPaymentType = CString("PAYMENT");
        p.m_strGrantName.Empty();
        p.m_strStatementBySupplier = CString("N");
    }
}

void WriteTran(CArchive& ar, const Ctran& t)
{
    // The id goes first because Load reads it on its own to find the transaction's place in the
    // map; ReadTranAfterId then reads the other 34 values.
    ar.WriteInt(t.m_nTransId);
    ar.WriteDouble(t.m_dMyobAmount);
    ar.WriteDouble(t.m_dMyobAmount2);
    ar.WriteInt(t.m_nPayeeId);
    ar.WriteInt(t.m_nMyobValue66);
    ar.WriteInt(t.m_nMyobInvoiceId);
    ar.WriteInt(t.m_nMyobMemoId);
    ar.WriteInt(t.m_nMyobGroupId);
    ar.WriteInt(t.m_nMyobValue90);
    ar.WriteInt(t.m_nMyobValue94);
    ar.WriteInt(t.m_nMyobLineNo);
    ar.WriteDouble(t.m_dDate);
    ar.WriteInt(t.m_nMyobValue120);
    ar.WriteInt(t.m_nMyobValue122);
    ar.WriteInt(t.m_nTransType);
    ar.WriteInt(t.m_nMyobValue126);
    ar.WriteString(t.m_strChequeId);
    ar.WriteInt(t.m_nReserved1);
    ar.WriteInt(t.m_nReserved2);
    ar.WriteInt(t.m_nReserved3);
    ar.WriteInt(t.m_nReserved4);
    ar.WriteInt(t.m_nReserved5);
    ar.WriteInt(t.m_nReserved6);
    ar.WriteInt(t.m_nReserved7);
    ar.WriteDouble(t.m_dBillTaxShare);
    ar.WriteInt(t.m_nReserved8);
    ar.WriteInt(t.m_nReserved9);
    ar.WriteString(t.m_strMemo);
    ar.WriteDouble(t.m_dGross);
    ar.WriteDouble(t.m_dGst);
    ar.WriteDouble(t.m_dTaxWithheld);
    ar.WriteString(t.m_strInclude);
    ar.WriteInt(t.m_nDateSerial);
    ar.WriteString(t.m_strMethod);
    ar.WriteString(t.m_strSignFlag);
}

// Reads the 34 values after the transaction id.
void ReadTranAfterId(CArchive& ar, Ctran& t)
{
    t.m_dMyobAmount = ar.ReadDouble();
    t.m_dMyobAmount2 = ar.ReadDouble();
    t.m_nPayeeId = ar.ReadInt();
    t.m_nMyobValue66 = ar.ReadInt();
    t.m_nMyobInvoiceId = ar.ReadInt();
    t.m_nMyobMemoId = ar.ReadInt();
    t.m_nMyobGroupId = ar.ReadInt();
    t.m_nMyobValue90 = ar.ReadInt();
    t.m_nMyobValue94 = ar.ReadInt();
    t.m_nMyobLineNo = ar.ReadInt();
    t.m_dDate = ar.ReadDouble();
    t.m_nMyobValue120 = ar.ReadInt();
    t.m_nMyobValue122 = ar.ReadInt();
    t.m_nTransType = ar.ReadInt();
    t.m_nMyobValue126 = ar.ReadInt();
    t.m_strChequeId = ar.ReadString();
    t.m_nReserved1 = ar.ReadInt();
    t.m_nReserved2 = ar.ReadInt();
    t.m_nReserved3 = ar.ReadInt();
    t.m_nReserved4 = ar.ReadInt();
    t.m_nReserved5 = ar.ReadInt();
    t.m_nReserved6 = ar.ReadInt();
    t.m_nReserved7 = ar.ReadInt();
    t.m_dBillTaxShare = ar.ReadDouble();
    t.m_nReserved8 = ar.ReadInt();
    t.m_nReserved9 = ar.ReadInt();
    t.m_strMemo = ar.ReadString();
    t.m_dGross = ar.ReadDouble();
    t.m_dGst = ar.ReadDouble();
    t.m_dTaxWithheld = ar.ReadDouble();
    t.m_strInclude = ar.ReadString();
    t.m_nDateSerial = ar.ReadInt();
    t.m_strMethod = ar.ReadString();
    t.m_strSignFlag = ar.ReadString();
}

// A count read from the file: refused when negative or when the bytes that
// remain cannot hold that many records of at least `minBytes` each (plus `tail`
// bytes that must still follow).
int CheckedCount(CArchive& ar, uint64_t minBytes, uint64_t tail)
{
    // Read as a signed 32-bit value, so a huge unsigned count in the file shows up as negative and
    // is refused.
    const int32_t n = ar.ReadInt();
    if (n < 0)
        throw CArchiveException(CArchiveException::badIndex, "negative count");
    // Example, version 5: n = 10 payees with a tail of 62 requires 10 * 126 + 62 = 1322 bytes to
    // remain. n is at most 2^31 - 1, so the product fits in 64 bits.
    ar.Require(uint64_t(n) * minBytes + tail);
    return n;
}

// The exact size of the file that Store writes, so that a large report is
// written into one buffer of the right size (no growing, copying or unused
// memory to touch).
size_t StrBytes(const CString& s)
{
    // The length prefix plus the characters themselves.
    return ArchiveStringPrefixSize(s.View().size()) + s.View().size();
}

size_t ExactFileSize()
{
    // The version mark, the integer block at 4 bytes per int, and the 4-byte payee count.
    size_t bytes = StrBytes(kWorkingFileMark5) + kWorkingFileIntSlots * 4 + 4;
    // A reserved slot is counted as 1 byte, the size this code takes for an empty string, as the
    // minimum record sizes and the checks in Load also do.
    for (const CString* p : StringSlots())
        bytes += p ? StrBytes(*p) : 1;
    for (const auto& [id, p] : g_mapPayees) {
        // Per payee: 12 ints, 5 doubles and the 4-byte transaction count. All 34 strings are
        // counted, grant date included, because Store always writes version 5.
        bytes += 12 * 4 + 5 * 8 + 4;
        for (const CString* s : {&p.m_strCardType,      &p.m_strEntityName,  &p.m_strEntityName2,
                                 &p.m_strCheckStatus,   &p.m_strIdentifiers, &p.m_strInclude,
                                 &p.m_strAbn,           &p.m_strPaymentType, &p.m_strAddressLine1,
                                 &p.m_strAddressLine2,  &p.m_strSuburb,      &p.m_strState,
                                 &p.m_strPostcode,      &p.m_strCountry,     &p.m_strPhone,
                                 &p.m_strOtherPhone,    &p.m_strEmail,       &p.m_strGrantName,
                                 &p.m_strOriginal,      &p.m_strTradingName, &p.m_strBsb,
                                 &p.m_strAccountNumber, &p.m_strSurname,     &p.m_strFirstName,
                                 &p.m_strSecondName,    &p.m_strIndividual,  &p.m_strDuplicateAbn,
                                 &p.m_strYourRef,       &p.m_strNoFirstName, &p.m_strStatementBySupplier,
                                 &p.m_strSpare,         &p.m_strGrantDay,    &p.m_strGrantMonth,
                                 &p.m_strGrantYear})
            bytes += StrBytes(*s);
        // Per transaction: 23 ints, 7 doubles and the 5 strings, as WriteTran writes them.
        for (const auto& [tid, t] : p.m_mapTrans)
            bytes += 23 * 4 + 7 * 8 + StrBytes(t.m_strChequeId) + StrBytes(t.m_strMemo) + StrBytes(t.m_strInclude)
                     + StrBytes(t.m_strMethod) + StrBytes(t.m_strSignFlag);
    }
    return bytes;
}

void Store(CArchive& ar)
{
    // Reserve is called only for an archive with no sink. ExactFileSize must be kept in step with
    // the write order below, or the reservation will not match what is written.
    if (!ar.HasSink())
        ar.Reserve(ExactFileSize());
    // Always the version 5 layout, whatever mark the file was read with.
    ar.WriteString(kWorkingFileMark5);
    for (int* p : IntSlots())
        ar.WriteInt(p ? *p : 0);
    const auto& strs = StringSlots();
    for (int i = 0; i < kWorkingFileStringSlots; ++i)
        ar.WriteString(strs[size_t(i)] ? *strs[size_t(i)] : CString());
    // The count is taken before the loop, so nothing inside the loop may add or remove payees.
    ar.WriteInt(static_cast<int32_t>(g_mapPayees.size()));
    for (const auto& [id, payee] : g_mapPayees) {
        // A payee's own transactions follow it.  (Looking the payee up again by
        // its m_nPayeeId would, for a payee stored under another key, add an
        // entry to the map in the middle of the save and make the count above wrong.)
        WritePayee(ar, payee);
        ar.WriteInt(static_cast<int32_t>(payee.m_mapTrans.size()));
        for (const auto& [tid, tran] : payee.m_mapTrans)
            WriteTran(ar, tran);
    }
    // The trailing block comes after all payees, not next to the string block; Load reads it there
    // only for versions 4 and 5.
    for (int i = kWorkingFileStringSlots; i < kAllStringSlots; ++i)
        ar.WriteString(strs[size_t(i)] ? *strs[size_t(i)] : CString());
}

void Load(CArchive& ar)
{
    // Cleared first so that a flag left by an earlier open does not survive a good one.
    g_bWrongFormat = 0;
    const CString mark = ar.ReadString();
    int version;
    if (mark == kWorkingFileMark5)
        version = 5;
    else if (mark == kWorkingFileMark4)
        version = 4;
    else if (mark == kWorkingFileMark2)
        version = 2;
    else {
        // The open says so once it knows the file did not change while it
        // was read (CQuillonDoc::LoadFromBytes).
        g_bWrongFormat = 1;
        return;
    }
    // Version 2 files end after the payees, so the trailing slots keep whatever values they held
    // before the load.
    const bool trailing = version >= 4;
    const uint64_t trailingMin = trailing ? kWorkingFileTrailingSlots : 0;

    // The fixed blocks must be there whole before anything is stored.
    ar.Require(uint64_t(kWorkingFileIntSlots) * 4 + kWorkingFileStringSlots + 4 + trailingMin);
    // Values of reserved slots are read and dropped, so that later fields keep their offsets.
    for (int* p : IntSlots()) {
        const int v = ar.ReadInt();
        if (p)
            *p = v;
    }
    // The report year sets every date bound of the report: a year that no
    // calendar date can carry (0 is a report without its year yet) is damage.
    if (g_nYearEnded != 0 && (g_nYearEnded < 100 || g_nYearEnded > 9999))
        throw CArchiveException(CArchiveException::badSchema, "report year out of range");
    const auto& strs = StringSlots();
    for (int i = 0; i < kWorkingFileStringSlots; ++i) {
        CString s = ar.ReadString();
        if (strs[size_t(i)])
            *strs[size_t(i)] = std::move(s);
    }

    // Versions 2 and 4 share the shorter minimum, matching the withGrantDate flag passed to
    // ReadPayee below.
    const uint64_t minPayee = version == 5 ? kMinPayeeBytesV5 : kMinPayeeBytesV4;
    // The tail keeps room for the minimum of the trailing block behind all the payees.
    const int n = CheckedCount(ar, minPayee, trailingMin);
    for (int read = 0; read < n; ++read) {
        CCards payee;
        ReadPayee(ar, payee, version == 5);
        // operator[] creates an entry for a new id, or returns the entry already there when an id
        // repeats in the file. The map key is the record's own id.
        CCards& stored = g_mapPayees[payee.m_nPayeeId];
        stored = std::move(payee);   // keeps the transactions of a payee read earlier
        // The tail is the minimum of the payees still to come plus the trailing block. With n = 3
        // in version 5, after the first payee it is 2 * 126 + 62 = 314 bytes.
        const int m = CheckedCount(ar, kMinTransBytes, uint64_t(n - read - 1) * minPayee + trailingMin);
        // Each transaction is read straight into its place in the payee's map; a
        // transaction id that comes again replaces the earlier one whole, as
        // CCards::AddTransaction does.  Files list the ids in ascending order,
        // so the end of the map is the place to look first.
        for (int t = 0; t < m; ++t) {
            const int transId = ar.ReadInt();
            auto it = stored.m_mapTrans.try_emplace(stored.m_mapTrans.end(), transId);
            Ctran& tran = it->second;
            // A freshly emplaced Ctran is default-constructed, so the id is set here;
            // ReadTranAfterId fills in the rest.
            tran.m_nTransId = transId;
            ReadTranAfterId(ar, tran);
            ar.Passed();
        }
        ar.Passed();
    }

    if (trailing) {
        for (int i = kWorkingFileStringSlots; i < kAllStringSlots; ++i) {
            CString s = ar.ReadString();
            if (strs[size_t(i)])
                *strs[size_t(i)] = std::move(s);
        }
    }
    // Called after every payee and transaction is in place, so the counters reach the ids just
    // loaded.
    RaiseLastIdsToPayees();
}

}   // namespace

int* WorkingFileIntSlot(int slot)
{
    // Returns null both outside 1 to 172 and for a reserved slot, so a caller cannot tell the two
    // cases apart.
    return slot >= 1 && slot <= kWorkingFileIntSlots ? IntSlots()[size_t(slot - 1)] : nullptr;
}

CString* WorkingFileStringSlot(int slot)
{
    // Also covers the trailing block, slots 116 to 177.
    return slot >= 1 && slot <= kAllStringSlots ? StringSlots()[size_t(slot - 1)] : nullptr;
}

void RaiseLastIdsToPayees()
{
    NoteReportIds();
}

void CQuillonDoc::Serialize(CArchive& ar)
{
    // The archive's direction alone picks Store or Load.
    if (ar.IsStoring())
        Store(ar);
    else
        Load(ar);
}
