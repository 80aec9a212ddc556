#include "model/checks/TransactionAmounts.h"
#include "platform/RecordingServices.h"

#include <gtest/gtest.h>

namespace {

struct AmountCase {
    double gross, gst, tax;
    const char* onNew;    // refusal on the new transaction screen, "" = accepted
    const char* onEdit;   // refusal on the edit screen
};

TEST(TransactionAmounts, RulesOfBothScreens)
{
    const AmountCase cases[] = {
        // GST only: 110 <= 110 + 1
        {110, 10, 0, "", ""},
        // 110 > 108.99 + 1 on the new screen; 110 <= 110.99 on the edit screen
        {108.99, 10, 0, kGrossMustIncludeGst, ""},
        // 110 > 109.5 new; 110 <= 110.5 edit
        {108.5, 10, 0, kGrossMustIncludeGst, ""},
        // the edit screen's allowance is 2: 110 > 107.99 + 2
        {107.99, 10, 0, kGrossMustIncludeGst, kGrossMustIncludeGst},
        // tax only: 91.227 <= 102, 102.873 > 102
        {100, 0, 47, "", ""},
        {100, 0, 53, kGrossMustIncludeTax, kGrossMustIncludeTax},
        // both: 55 + 38.82 = 93.82 <= 103
        {100, 5, 20, "", ""},
        // both, refused: 55 + 58.23 > 103, with each screen's spelling
        {100, 5, 30, kGrossMustIncludeBothNew, kGrossMustIncludeBothEdit},
        // gross 0: refused on the new screen only
        {0, 0, 0, kGrossMustBeAboveZero, ""},
        {0, 0, 10, kGrossMustBeAboveZero, kGrossMustIncludeTax},
        // negative GST or tax is not tested by these rules
        {50, -5, 0, "", ""},
        {50, 0, -5, "", ""},
        // negative gross with no GST or tax passes both (a credit)
        {-20, 0, 0, "", ""},
    };
    for (const AmountCase& c : cases) {
        const TransactionAmountValues a{c.gross, c.gst, c.tax};
        EXPECT_EQ(TransactionAmountRefusal(a, TransactionScreen::New), c.onNew)
            << c.gross << "/" << c.gst << "/" << c.tax << " new";
        EXPECT_EQ(TransactionAmountRefusal(a, TransactionScreen::Edit), c.onEdit)
            << c.gross << "/" << c.gst << "/" << c.tax << " edit";
    }
}

TEST(TransactionAmounts, TheTextsAsTheScreensShowThem)
{
    EXPECT_STREQ(kGrossMustIncludeBothEdit, "The Gross amount must include the GSt component and the Tax component");
    EXPECT_STREQ(kGrossMustIncludeBothNew, "The Gross amount must include the GST component and the Tax component");
    EXPECT_STREQ(kGrossMustIncludeGst,
                 "The Gross amount must include the GST component. \r\n\r\n Gross must be >= (GST * 11)");
    EXPECT_STREQ(kGrossMustIncludeTax,
                 "The Gross amount must include the Tax component. \r\n\r\n Gross must be >= (Tax * 1.941)");
}

struct TextCase {
    const char* gross;
    const char* gst;
    const char* tax;
    TransactionScreen screen;
    bool accepted;
    std::vector<const char*> messages;
};

TEST(TransactionAmounts, ReadingTheBoxes)
{
    const TextCase cases[] = {
        {"110", "10", "", TransactionScreen::New, true, {}},
        {"", "", "", TransactionScreen::New, false, {kGrossMustBeAboveZero}},
        {"", "", "", TransactionScreen::Edit, true, {}},
        {"0.00", "", "", TransactionScreen::New, false, {kGrossMustBeAboveZero}},
        // a bad gross stops before anything else is read
        {"1,000", "x", "", TransactionScreen::New, false, {kCheckAmounts}},
        {"100", "x", "y", TransactionScreen::Edit, false, {kCheckAmounts}},
        {"100", "5", "y", TransactionScreen::Edit, false, {kCheckAmounts}},
        {"100 ", "", "", TransactionScreen::New, false, {kCheckAmounts}},
        // the old sentinel is an ordinary amount
        {"0.000000099", "", "", TransactionScreen::New, true, {}},
        {"108.5", "10", "0", TransactionScreen::New, false, {kGrossMustIncludeGst}},
        {"108.5", "10", "0", TransactionScreen::Edit, true, {}},
        {"100", "5", "30", TransactionScreen::Edit, false, {kGrossMustIncludeBothEdit}},
    };
    for (const TextCase& c : cases) {
        ScopedRecordingServices svc;
        const auto read = ReadTransactionAmounts(c.gross, c.gst, c.tax, c.screen);
        EXPECT_EQ(read.has_value(), c.accepted) << c.gross << "/" << c.gst << "/" << c.tax;
        const std::vector<CString> texts = svc.messages.Texts();
        ASSERT_EQ(texts.size(), c.messages.size()) << c.gross;
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], c.messages[i]) << c.gross;
    }
    ScopedRecordingServices svc;
    const auto read = ReadTransactionAmounts("100", "5", "20", TransactionScreen::New);
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->gross, 100);
    EXPECT_DOUBLE_EQ(read->gst, 5);
    EXPECT_DOUBLE_EQ(read->tax, 20);
    ASSERT_TRUE(ReadAmountText("0.000000099"));
    EXPECT_DOUBLE_EQ(*ReadAmountText("0.000000099"), 0.000000099);
}

}   // namespace
