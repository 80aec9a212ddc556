/*
 * Builds a payee (CCards) from each card record of the cards table. MakeMyobPayee reads the card
 * type, name, individual flag, address ID, text-store ID and identifier bytes at fixed offsets,
 * and fills address and bank fields from data.mapAddr and data.mapAlpha, so those maps must be
 * loaded before this stage. ReadMyobCardTable hands each record to MakeMyobPayee, stores the payee
 * under its record ID and keeps the highest ID in nLastPayeeId.
 */
#include "import/MyobCards.h"

#include "platform/Services.h"

#include <algorithm>

CString MyobCardTypeText(int type)
{
    switch (type) {
    case 15:
        return "Customer";
    case 16:
        return "Supplier";
    case 17:
        return "Employee";
    case 18:
        return "Personal";
    default:
        return CString();
    }
}

CString CleanMyobCardName(const CString& rawName)
{
    CString s = rawName;
    static const char* const kToBlank[] = {".", "\\", "//", ">", "<", "(", ")", "/", ":", ";"};
    for (const char* from : kToBlank)
        s.Replace(from, " ");
    // A single Replace pass, so "A.(B" becomes "A  B" and then "A B", but three blanks in a row
    // still leave two.
    s.Replace("  ", " ");
    return s;
}

namespace {

// Removes `title` from the start of `rest` when it stands there as a whole
// word (followed by a blank or the end of the text).
bool RemoveLeadingTitle(CString& rest, const char* title)
{
    const int n = int(std::char_traits<char>::length(title));
    if (rest.Left(n) != title)
        return false;
    // A title ending in a blank is already a whole word. Otherwise the next character must be a
    // blank or the end, so "Mr" leaves "Mrs Jane" alone.
    if (title[n - 1] != ' ' && rest.GetLength() > n && rest[n] != ' ')
        return false;
    rest = rest.Mid(n);
    rest.TrimLeft(' ');
    return true;
}

}   // namespace

MyobNameParts SplitMyobIndividualName(const CString& rawName, const CString& fullName)
{
    MyobNameParts parts;
    const CString cleanedCard = CleanMyobCardName(rawName);
    // When the full name equals the card name, it holds nothing to split, and the entity name
    // stays empty.
    if (fullName == rawName) {
        parts.surname = cleanedCard;
        return parts;
    }
    CString full = fullName;
    full.Replace(".", " ");
    full.Remove('\'');
    full.Replace(",,", ", ");
    full.Replace("  ", " ");
    const int comma = full.Find(',');
    if (comma < 0) {
        parts.surname = cleanedCard;
        return parts;
    }
    parts.entityName = cleanedCard;
    parts.surname = full.Left(comma);
    CString rest = full.Mid(comma + 1);
    rest.TrimLeft(' ');
    // Titles are tried in array order, each once, on what the earlier ones left. So "Mr & Mrs " is
    // removed before "Mr " could strip only its start, and "Mr & Mrs Ann" leaves "Ann".
    static const char* const kTitles[] = {"Mr & Mrs ", "Dr & Mrs ", "Dr & Mrs", "Mr & Mrs", "Mr &Mrs ",
                                          "Mr & Mr ",  "Mr & Mr",   "Dr ",      "Mr ",      "Mrs ",
                                          "Mrs",       "Mr",        "Miss ",    "Ms "};
    for (const char* title : kTitles)
        RemoveLeadingTitle(rest, title);
    rest.Replace("  ", " ");
    // "John & Mary" stays whole as the first name, with no second name.
    if (rest.Find('&') >= 0) {
        parts.firstName = rest;
        return parts;
    }
    // "Ann Marie Louise" gives the first name "Ann" and the second name "Marie Louise".
    const int blank = rest.Find(' ');
    if (blank >= 0) {
        parts.firstName = rest.Left(blank);
        parts.secondName = rest.Mid(blank + 1);
    } else {
        parts.firstName = rest;
    }
    return parts;
}

void SplitMyobStreet(const CString& street, CString& line1, CString& line2)
{
    const int lf = street.Find('\n');
    if (lf < 0) {
        line1 = street;
        line2.Empty();
        return;
    }
    line1 = street.Left(lf);
    if (!line1.IsEmpty() && line1[line1.GetLength() - 1] == '\r')
        line1 = line1.Left(line1.GetLength() - 1);
    line2 = street.Mid(lf + 1);
    // "Unit 2\r\nRear\r\n" becomes "Unit 2  Rear". A lone carriage return with no further line
    // feed is kept.
    if (line2.Find('\n') >= 0) {
        line2.Replace('\n', ' ');
        line2.Replace('\r', ' ');
        line2.TrimRight();
    }
}

CString IdentifierLettersFromBits(const unsigned char* bits)
{
    CString letters;
    const char firsts[3] = {'A', 'I', 'Q'};
    for (int group = 0; group < 3; ++group) {
        // The bit number is added to the group's first letter, so a first byte of 0x81 gives "HA".
        for (int bit = 7; bit >= 0; --bit) {
            if (bits[group] & (1u << bit))
                letters += char(firsts[group] + bit);
        }
    }
    // Only the exact values 1, 2 and 3 add letters; any other fourth byte adds none.
    switch (bits[3]) {
    case 1:
        letters += "Y";
        break;
    case 2:
        letters += "Z";
        break;
    case 3:
        letters += "YZ";
        break;
    default:
        break;
    }
    return letters;
}

bool MakeMyobPayee(const MyobRecordView& record, const MyobLoadData& data, CCards& payee, CString& problem)
{
    const unsigned char* b = record.bytes;
    const int id = record.recordId;
    if (id <= 0) {
        problem = CString::Formatted("a card has the record ID %d, which no card can have", id);
        return false;
    }
    const CString cardType = MyobCardTypeText(ReadU16LE(b + 30));
    const CString rawName = FixedText(b + 34, 53);
    const CString cleanedName = CleanMyobCardName(rawName);

    MyobNameParts names;
    names.entityName = cleanedName;
    // The low four bits of byte 194 decide the case. Any other indicator keeps the cleaned card
    // name as the entity name and leaves the surname and given names empty.
    const int indicator = b[194] % 16;
    const bool individual = indicator == 1 || indicator == 3;
    if (individual)
        names = SplitMyobIndividualName(rawName, FixedText(b + 86, 55));

    const int addressId = ReadU32LE(b + 158);
    CString line1, line2, suburb, state, postcode, country, phone, otherPhone, email;
    // If the address ID has no Address record, every address, phone and email field stays empty.
    if (auto it = data.mapAddr.find(addressId); it != data.mapAddr.end()) {
        const Addr& a = it->second;
        SplitMyobStreet(a.m_strStreet, line1, line2);
        suburb = a.m_strSuburb;
        state = a.m_strState;
        postcode = a.m_strPostcode;
        country = a.m_strCountry;
        phone = a.m_strPhone;
        otherPhone = a.m_strOtherPhone;
        email = a.m_strEmail;
    }
    CString abn, bsb, account;
    if (auto it = data.mapAlpha.find(ReadU32LE(b + 178)); it != data.mapAlpha.end()) {
        abn = it->second.m_strAbn;
        bsb = it->second.m_strBsb;
        account = it->second.m_strAccountNumber;
    }
    // The same four bytes are stored twice: as a big-endian number and as letters.
    const int identifierBits = ReadU32BE(b + 198);
    const CString identifiers = IdentifierLettersFromBits(b + 198);

    CCards card(id, names.entityName, "", addressId, 0, identifierBits, "", identifiers, "chosen", abn, "Payment",
                line1, line2, suburb, state, postcode, country, phone, otherPhone, email, "empty", cardType, "yes", "",
                bsb, account, names.surname, names.firstName, names.secondName, individual ? "yes" : "no", 0, 0, 0, "",
                "", "", "", "", 0, 0, 0, 0, 0, 0.0, 0.0, 0.0, 0.0, 0.0, "", "", "");
    // `payee` is replaced only on success; on failure it is left untouched.
    payee = std::move(card);
    return true;
}

MyobStageOutcome ReadMyobCardTable(CMyobFile& file, const std::string& directory, MyobLoadData& data)
{
    return ReadMyobTable(file, directory, MyobTable::Cards, [&](const MyobRecordView& r, CString& problem) {
        CCards card;
        if (!MakeMyobPayee(r, data, card, problem))
            return false;
        // A later card with the same record ID replaces the earlier payee. A false return ends the
        // record walk as damaged.
        data.mapPayees[r.recordId] = std::move(card);
        data.nLastPayeeId = std::max(data.nLastPayeeId, r.recordId);
        return true;
    });
}
