// Stage 3: cards to payees.
#include "import/MyobCards.h"

#include "MyobTestSupport.h"

#include <gtest/gtest.h>

using namespace myobtest;

TEST(MyobCardNames, CleaningOfTheCardName)
{
    EXPECT_EQ(CleanMyobCardName("Smith & Co. (Pty)"), "Smith & Co  Pty ");
    EXPECT_EQ(CleanMyobCardName("J.R. Smith & Sons"), "J R Smith & Sons");
    EXPECT_EQ(CleanMyobCardName("A//B\\C<D>E:F;G"), "A B C D E F G");
}

TEST(MyobCardNames, IndividualNamesSplitIntoSurnameFirstAndSecond)
{
    struct Case {
        const char* card;
        const char* full;
        const char* entity;
        const char* surname;
        const char* first;
        const char* second;
    };
    // Each row gives the card name, the full name, and the expected entity name, surname, first
    // name and second name; the given names come from the part of the full name after its comma.
    const Case cases[] = {
        {"Brown John", "Brown, Mr John Paul", "Brown John", "Brown", "John", "Paul"},
        {"Brown", "Brown, Mr & Mrs John", "Brown", "Brown", "John", ""},
        {"Brown", "Brown, John & Mary", "Brown", "Brown", "John & Mary", ""},
        // The comma and the blanks after it are skipped, nothing more.
        {"Brown", "Brown,John", "Brown", "Brown", "John", ""},
        {"Brown", "Brown,   John Paul", "Brown", "Brown", "John", "Paul"},
        // Titles go only as whole leading words.
        {"Lee", "Lee, Mrinal", "Lee", "Lee", "Mrinal", ""},
        {"Lee", "Lee, Mrs Drusilla Mr", "Lee", "Lee", "Drusilla", "Mr"},
        {"Ng", "Ng, Dr. Ann", "Ng", "Ng", "Ann", ""},
        {"Ng", "Ng, Mrs", "Ng", "Ng", "", ""},
        {"O'Hara", "O'Hara, Miss Kate", "O'Hara", "OHara", "Kate", ""},
        // No comma, or the full name equal to the card name: surname = cleaned card name.
        {"Jones P.", "Jones Peter", "", "Jones P ", "", ""},
        {"Jones P.", "Jones P.", "", "Jones P ", "", ""},
    };
    for (const Case& c : cases) {
        // The split takes both names because the surname comes from the card name, not from the
        // part of the full name before the comma.
        const MyobNameParts p = SplitMyobIndividualName(c.card, c.full);
        EXPECT_EQ(p.entityName, CString(c.entity)) << c.full;
        EXPECT_EQ(p.surname, CString(c.surname)) << c.full;
        EXPECT_EQ(p.firstName, CString(c.first)) << c.full;
        EXPECT_EQ(p.secondName, CString(c.second)) << c.full;
    }
}

TEST(MyobCardStreets, StreetSplitDropsOnlyACarriageReturn)
{
    struct Case {
        const char* street;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {"12 High St\r\nLevel 2", "12 High St", "Level 2"},
        {"12 High St\nLevel 2", "12 High St", "Level 2"},
        {"Unit 1\r\nBlock 2\r\nRear", "Unit 1", "Block 2  Rear"},
        {"\nLevel 2", "", "Level 2"},
        {"One line", "One line", ""},
        {"A\r\nB\r\n", "A", "B"},
    };
    for (const Case& c : cases) {
        CString l1, l2;
        SplitMyobStreet(c.street, l1, l2);
        EXPECT_EQ(l1, CString(c.line1)) << c.street;
        EXPECT_EQ(l2, CString(c.line2)) << c.street;
    }
}

TEST(MyobCardIdentifiers, LettersFromBits)
{
    struct Case {
        unsigned char b[4];
        const char* letters;
    };
    // Each set bit gives at most one letter, and byte 0's bits map to A to H (0xFF gives
    // "HGFEDCBA", 0x0B gives D, B and A). Byte 1's lowest bit gives I, so 0x03 0x01 gives "BAI".
    // The 4 in the last byte of the last row adds no letter, and all-zero bits give an empty
    // string.
    const Case cases[] = {
        {{0x0B, 0, 0, 0}, "DBA"}, {{0x03, 0x01, 0, 0}, "BAI"}, {{0xFF, 0, 0, 0}, "HGFEDCBA"}, {{0, 0, 0, 3}, "YZ"},
        {{0, 0, 0, 0}, ""},       {{0x01, 0, 0, 0x02}, "AZ"},  {{0, 0x80, 0x81, 4}, "PXQ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdentifierLettersFromBits(c.b), CString(c.letters)) << c.letters;
}

TEST(MyobCardTable, PayeesFromTheSampleCompany)
{
    Loaded l = Load(SampleCompany());
    ASSERT_EQ(l.result, MyobLoadResult::Completed) << l.message.GetString();
    const auto& p = l.data.mapPayees;
    // The sample company holds three cards, ids 11 to 13, and the highest id becomes the last
    // payee id.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(l.data.nLastPayeeId, 13);

    const CCards& s = p.at(11);
    EXPECT_EQ(s.m_nPayeeId, 11);
    EXPECT_EQ(s.m_strCardType, "Supplier");
    EXPECT_EQ(s.m_strEntityName, "Smith & Co  Pty ");
    EXPECT_EQ(s.m_strIndividual, "no");
    EXPECT_TRUE(s.m_strSurname.IsEmpty());
    EXPECT_EQ(s.m_strInclude, "chosen");
    EXPECT_EQ(s.m_strPaymentType, "Payment");
    EXPECT_EQ(s.m_strOriginal, "yes");
    EXPECT_EQ(s.m_strGrantName, "empty");
    EXPECT_EQ(s.m_nNoAddress, 0);
    EXPECT_EQ(s.m_nMyobAddressId, 301);
    EXPECT_EQ(s.m_strAddressLine1, "12 High St");
    EXPECT_EQ(s.m_strAddressLine2, "Level 2");
    EXPECT_EQ(s.m_strSuburb, "ST KILDA");
    EXPECT_EQ(s.m_strState, "VIC");
    EXPECT_EQ(s.m_strPostcode, "3182");
    EXPECT_EQ(s.m_strPhone, "0395551234");
    EXPECT_EQ(s.m_strOtherPhone, "0412345678");
    EXPECT_EQ(s.m_strEmail, "ap@smith.example");
    EXPECT_EQ(s.m_strAbn, "51824753556");
    EXPECT_EQ(s.m_strBsb, "062000");
    EXPECT_EQ(s.m_strAccountNumber, "12345678");
    // These are the bits of the first row of LettersFromBits held as one integer, so the letters
    // match that row.
    EXPECT_EQ(s.m_nMyobIdentifierBits, 0x0B000000);
    EXPECT_EQ(s.m_strIdentifiers, "DBA");
    EXPECT_EQ(s.m_nGross, 0);
    EXPECT_EQ(s.GetNane(), "");   // MYOB has no NANE indicator: it is set on the payee screen

    const CCards& j = p.at(12);
    EXPECT_EQ(j.m_strIndividual, "yes");
    EXPECT_EQ(j.m_strSurname, "Brown");
    EXPECT_EQ(j.m_strFirstName, "John");
    EXPECT_EQ(j.m_strSecondName, "Paul");
    EXPECT_EQ(j.m_strEntityName, "Brown John");
    EXPECT_EQ(j.m_strAddressLine1, "Unit 1");
    EXPECT_EQ(j.m_strAddressLine2, "Block 2  Rear");
    EXPECT_EQ(j.m_strAbn, "51824753556");

    const CCards& c = p.at(13);
    EXPECT_EQ(c.m_strCardType, "Customer");
    // No address or text-store record: empty texts (address 0 is the empty address).
    EXPECT_TRUE(c.m_strAddressLine1.IsEmpty());
    EXPECT_TRUE(c.m_strAbn.IsEmpty());
    EXPECT_TRUE(c.m_strBsb.IsEmpty());
}

TEST(MyobCardTable, TypeIndividualByteAndMissingLinksPerCard)
{
    MyobFileBuilder b;
    std::vector<CardSpec> cards(6);
    // Card types 15, 16, 17 and 18 map to Customer, Supplier, Employee and Personal, and any other
    // value (0, 99) maps to an empty type.
    const unsigned types[] = {17, 99, 18, 15, 16, 0};
    // Only the lowest bit of this byte decides "yes" or "no": 0x13, 0x21, 0x03 and 0x01 are
    // individuals, while 0x02 and 0x10 are not.
    const unsigned ind[] = {0x13, 0x21, 0x02, 0x10, 0x03, 0x01};
    for (int i = 0; i < 6; ++i) {
        cards[size_t(i)].id = 20 + i;
        cards[size_t(i)].type = types[i];
        cards[size_t(i)].name = "Name" + std::to_string(i);
        cards[size_t(i)].fullName = "Sur" + std::to_string(i) + ", Given";
        cards[size_t(i)].individual = ind[i];
        // Links to records that do not exist leave the texts empty rather than refusing the whole
        // file, as the Completed check below requires.
        cards[size_t(i)].addressId = 999;   // no such address
        cards[size_t(i)].alphaId = 998;     // no such text record
        b.cards().records.push_back(CardRecord(cards[size_t(i)]));
    }
    Loaded l = Load(b);
    ASSERT_EQ(l.result, MyobLoadResult::Completed);
    const auto& p = l.data.mapPayees;
    const char* expectedType[] = {"Employee", "", "Personal", "Customer", "Supplier", ""};
    const char* expectedInd[] = {"yes", "yes", "no", "no", "yes", "yes"};
    for (int i = 0; i < 6; ++i) {
        const CCards& c = p.at(20 + i);
        EXPECT_EQ(c.m_strCardType, CString(expectedType[i])) << i;   // never the previous card's
        EXPECT_EQ(c.m_strIndividual, CString(expectedInd[i])) << i;
        EXPECT_TRUE(c.m_strAddressLine1.IsEmpty() && c.m_strEmail.IsEmpty() && c.m_strAbn.IsEmpty());
    }
    // The surname is taken from the full name "Sur0, Given", not from the card name "Name0".
    EXPECT_EQ(p.at(20).m_strSurname, "Sur0");
    EXPECT_EQ(p.at(20).m_strFirstName, "Given");
}

TEST(MyobCardTable, ACardIdOfZeroOrBelowIsDamage)
{
    // A card id of zero or below fails the load, and the message names the Card table.
    for (const int id : {0, -5}) {
        CardSpec c;
        c.id = id;
        c.name = "Ghost";
        MyobFileBuilder b;
        b.cards().records = {CardRecord(c)};
        Loaded l = Load(b);
        EXPECT_EQ(l.result, MyobLoadResult::Failed) << id;
        EXPECT_NE(l.message.Find("Card (cards)"), -1);
    }
}

TEST(MyobCardTable, TheNameFieldIs53BytesAndEndsWhereTheFullNameBegins)
{
    // A name filling all 53 bytes (+34 .. +86) with no 0 byte after it in the
    // field; and a 52-byte name whose 53rd byte is the first of the full name.
    MyobFileBuilder b;
    CardSpec full;
    full.id = 7;
    full.name = std::string(52, 'N') + "X";
    CardSpec shared;
    shared.id = 8;
    shared.name = std::string(52, 'M');
    shared.fullName = "Zed, Ann";
    b.cards().records = {CardRecord(full), CardRecord(shared)};
    std::string bytes = b.Build();
    Loaded l = LoadBytes(bytes);
    ASSERT_EQ(l.result, MyobLoadResult::Completed);
    // All 53 bytes of the field are read even though none of them is a 0 byte.
    EXPECT_EQ(l.data.mapPayees.at(7).m_strEntityName, CString(std::string(52, 'N') + "X"));
    // The 52 M's have no 0 byte after them inside the field, so the 53rd byte read is the Z that
    // starts "Zed, Ann".
    EXPECT_EQ(l.data.mapPayees.at(8).m_strEntityName, CString(std::string(52, 'M') + "Z"));
}
