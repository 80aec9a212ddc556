/*
 * Reads the cash-transaction table and ties each transaction to a payee. The record step only
 * parses records into a list, while each Spend Money header records its group's card in
 * mapTransLinks. Only after the whole walk, when every header is known, does the `finish` step
 * give lines their payees, derive gross, GST and tax withheld, and hang in-year transactions on
 * their payees. The stage reads mapPayees, mapMemo, mapInvoices and the year bounds from the
 * MyobLoadData, so the card, memo and purchase stages and the year must be set before it runs.
 */
#include "import/MyobTransactions.h"

#include "import/MyobTables.h"
#include "model/checks/FieldChecks.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>

MyobAmounts DeriveMyobAmounts(int type, int payee, int line, double a, double b, int billId, const CString& signText,
                              const std::map<int, CTest1>& invoices)
{
    MyobAmounts out;
    // Only the exact text "1" negates the signed results; any other sign value leaves them as
    // derived.
    const bool negate = signText == "1";
    if (type == Ctran::kPayBills) {
        // A Pay Bills line without a positive payee, or whose bill is missing or not in status 27,
        // returns `out` unchanged.
        if (payee <= 0)
            return out;
        const auto it = invoices.find(billId);
        if (it == invoices.end() || it->second.GetStatus() != 27)
            return out;
        const CTest1& bill = it->second;
        const double tax = bill.GetTaxAmount();
        double share = 0.0;
        if (tax != 0.0) {
            const double whole = bill.GetAmountExTax() + tax;
            // The line's share of the bill's tax, in proportion to the payment. For a bill of 100
            // ex tax and 10 tax, paying 55 gives 55 / 110 * 10 = 5, which becomes GST 5 with gross
            // 55.
            share = whole != 0.0 ? a / whole * tax : 0.0;
            if (!IsSoundMyobAmount(share)) {
                out.damaged = true;
                return out;
            }
        }
        out.billTaxShare = share;
        // A zero or negative payment, or NaN, keeps the tax share but puts only `a` into gross.
        if (!(a > 0.0)) {
            out.gross = a;
            return out;
        }
        if (share < 0.0) {
            out.taxWithheld = -share;
            // A negative share is tax withheld and is added back: a share of -3 on a payment of 50
            // gives withheld 3 and gross 53.
            out.gross = a + out.taxWithheld;
            if (negate) {
                out.taxWithheld = -out.taxWithheld;
                out.gross = -out.gross;
            }
        } else if (share == 0.0) {
            out.gross = negate ? -a : a;
        } else {
            out.gst = share;
            out.gross = a;
            if (negate) {
                out.gst = -out.gst;
                out.gross = -out.gross;
            }
        }
        return out;
    }
    if (type == Ctran::kSpendMoney && line > 0) {
        const double d = b - a;
        if (!(a > 0.0)) {
            out.gross = a;
            return out;
        }
        // With a = 100 and b = 80, d is -20: withheld 20 and gross 100. With b = 110, d is 10: GST
        // 10 and gross 110.
        if (d < 0.0) {
            out.taxWithheld = -d;
            out.gross = a;
            if (negate) {
                out.taxWithheld = -out.taxWithheld;
                out.gross = -out.gross;
            }
        } else if (d == 0.0) {
            out.gross = negate ? -a : a;
        } else {
            out.gst = d;
            out.gross = a + d;
            if (negate) {
                out.gst = -out.gst;
                out.gross = -out.gross;
            }
        }
    }
    return out;
}

std::vector<int> MyobTransactionOrder(const MyobIndexWalk& walk)
{
    std::vector<std::pair<int, int>> keyed;   // (key, address)
    keyed.reserve(walk.entries.size());
    for (const MyobLeafEntry& e : walk.entries) {
        int key = e.key;
        // Entries with key 1 are re-keyed: to 0 when the next key is also 1, or to the parent's
        // key in a multi-level index when the next key is above 2.
        if (key == 1) {
            if (e.nextKey == 1)
                key = 0;
            else if (walk.levels > 0 && e.nextKey > 2)
                key = e.parentKey;
        }
        keyed.emplace_back(key, e.address);
    }
    // Key order; under one key only the highest address is read.
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> order;
    order.reserve(keyed.size());
    // An entry is skipped when the next one has the same key. Since pairs sort by address under
    // one key, only the highest address is kept: keys (3,100), (3,200), (5,50) give the order 200,
    // 50.
    for (size_t i = 0; i < keyed.size(); ++i) {
        if (i + 1 < keyed.size() && keyed[i + 1].first == keyed[i].first)
            continue;
        order.push_back(keyed[i].second);
    }
    return order;
}

namespace {

// One record as read, before the links are known.
struct ParsedTran {
    int id;
    double a, b;
    int card, value66, billId, memoId, group, value90, value94, line;
    int daySerial;
    int value120, value122, type, value126;
    unsigned char sign;
    char cheque[11];
};

bool ParseTran(const MyobRecordView& r, ParsedTran& t, MyobLoadData& data, CString& problem)
{
    const unsigned char* p = r.bytes;
    t.id = r.recordId;
    t.a = ReadDoubleLE(p + 34);
    t.b = ReadDoubleLE(p + 50);
    if (!IsSoundMyobAmount(t.a) || !IsSoundMyobAmount(t.b)) {
        problem = CString::Formatted("transaction %d holds an amount that is not a valid number", t.id);
        return false;
    }
    // Fails when MyobDaySerial rejects the stored day, so `daySerial` is always a value it
    // accepted.
    if (!MyobDaySerial(std::int64_t(std::uint32_t(ReadU32LE(p + 102))), t.daySerial)) {
        problem = CString::Formatted("transaction %d holds a date out of range", t.id);
        return false;
    }
    t.card = ReadU32LE(p + 62);
    t.value66 = ReadU32LE(p + 66);
    t.billId = ReadU32LE(p + 70);
    t.memoId = ReadU32LE(p + 82);
    t.group = ReadU32LE(p + 86);
    t.value90 = ReadU32LE(p + 90);
    t.value94 = ReadU32LE(p + 94);
    t.line = ReadU32LE(p + 98);
    t.sign = p[115];
    t.value120 = ReadU16LE(p + 120);
    t.value122 = ReadU16LE(p + 122);
    t.type = ReadU16LE(p + 124);
    t.value126 = ReadU16LE(p + 126);
    const CString cheque = FixedText(p + 130, 10);
    // Copies the text with its terminating null into the 11-byte field.
    std::memcpy(t.cheque, cheque.GetString(), size_t(cheque.GetLength()) + 1);

    if (t.type == Ctran::kSpendMoney) {
        if (p[116] == 6 && t.line == 0) {
            data.bMyobSpendMoneyFlag = 1;
            t.line = 1;
        }
        if (t.line == 0)   // a header: its group's card (the latest header wins)
            data.mapTransLinks[t.group] = std::make_pair(t.group, t.card == 0 ? kMyobHeaderWithoutCard : t.card);
    }
    return true;
}

}   // namespace

MyobStageOutcome ReadMyobTransactionTable(CMyobFile& file, const std::string& directory, MyobLoadData& data)
{
    std::vector<ParsedTran> parsed;
    CString damage;   // found while linking: the load is refused
    // Every header is known once the walk is over: resolve the lines, derive
    // the amounts, hang the in-year transactions on their payees.  The stage's
    // window stays open and is pumped, so Cancel is still answered.
    auto link = [&](CProgressWnd& progress) {
        int unlinked = 0;
        size_t done = 0;
        for (const ParsedTran& t : parsed) {
            // The window is pumped and Cancel is checked once every 1024 records, and then only
            // when 50 ms have passed.
            if ((++done & 1023) == 0) {
                progress.PumpIfDue(std::chrono::milliseconds(50));
                if (progress.Cancelled())
                    return false;
            }
            int payee = t.card;
            bool marker = false;
            if (t.type == Ctran::kSpendMoney && t.line > 0) {
                const auto found = data.mapTransLinks.find(t.group);
                // A line whose group has no header gets kMyobLineWithoutHeader. Both markers count
                // as unlinked when the transaction is in the year.
                payee = found != data.mapTransLinks.end() ? found->second.second : kMyobLineWithoutHeader;
                marker = payee == kMyobHeaderWithoutCard || payee == kMyobLineWithoutHeader;
            }
            // Both bounds are exclusive, so a transaction dated exactly on either bound is out of
            // year.
            const bool inYear = t.daySerial > data.nYearLowBound && t.daySerial < data.nYearHighBound;
            const CString signText = IntToStr(t.sign, 10);
            const MyobAmounts amounts =
                DeriveMyobAmounts(t.type, payee, t.line, t.a, t.b, t.billId, signText, data.mapInvoices);
            if (amounts.damaged) {
                damage = CString::Formatted("transaction %d pays a bill whose tax share is out of range", t.id);
                // Returning false makes ReadMyobTable report Cancelled; the non-empty `damage`
                // turns that into Failed after the call.
                return false;
            }
            CString memo;
            if (const auto m = data.mapMemo.find(t.memoId); m != data.mapMemo.end())
                memo = m->second.GetText();
            const char* method = t.type == Ctran::kPayBills     ? "Pay Bills"
                                 : t.type == Ctran::kSpendMoney ? "Spend Money"
                                                                : "";
            Ctran tran(t.id, t.a, t.b, payee, t.value66, t.billId, t.memoId, t.group, t.value90, t.value94, t.line,
                       MyobSecondsSince1970(t.daySerial), t.value120, t.value122, t.type, t.value126, CString(t.cheque),
                       0, 0, 0, 0, 0, 0, 0, amounts.billTaxShare, 0, 0, memo, amounts.gross, amounts.gst,
                       amounts.taxWithheld, inYear ? "1" : "2", t.daySerial, method, signText);

            // Out-of-year transactions, and in-year ones whose payee is 0 or negative without
            // being a marker, are stored but counted nowhere. A positive payee missing from
            // mapPayees counts as unlinked.
            if (inYear) {
                if (marker) {
                    ++unlinked;
                } else if (payee > 0) {
                    const auto p = data.mapPayees.find(payee);
                    if (p != data.mapPayees.end()) {
                        p->second.AddTransaction(tran);
                        // Raised only by transactions hung on a payee, so unlinked IDs never raise
                        // it.
                        data.nLastTransId = std::max(data.nLastTransId, t.id);
                    } else {
                        ++unlinked;
                    }
                }
            }
            // Every parsed transaction is kept here, in year or not.
            data.mapMyobTrans[t.id] = std::move(tran);
        }
        // Set only when the whole list was linked; a cancelled or damaged run leaves the earlier
        // count.
        data.nUnlinkedTrans = unlinked;
        return true;
    };
    MyobStageOutcome out = ReadMyobTable(
        file, directory, MyobTable::Ctran,
        [&](const MyobRecordView& r, CString& problem) {
            ParsedTran t;
            if (!ParseTran(r, t, data, problem))
                return false;
            parsed.push_back(t);
            return true;
        },
        [&parsed, &file](const MyobIndexWalk& walk) {
            // One record read for each address at most: the list is made
            // once at its size, never grown (and copied) as it fills.  (No
            // more than the records the file can hold side by side: a
            // damaged index may name far more, and they are met one by one.)
            std::vector<int> order = MyobTransactionOrder(walk);
            const auto fits = std::uint64_t(file.Size()) / kMyobBillRecordSize;
            parsed.reserve(size_t(std::min<std::uint64_t>(order.size(), fits)));
            return order;
        },
        link);
    // Checked first, because a damaged link also returned false and was reported as Cancelled.
    if (!damage.IsEmpty()) {
        out.result = MyobStageResult::Failed;
        out.message = MyobDamageMessage(MyobTable::Ctran, damage);
    }
    return out;
}
